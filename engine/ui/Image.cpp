// Images: sprite, type and fill.
#include "platform/ui.h"

#include <cmath>

namespace kv {

namespace {
// Checks and stores how an image is filled, and turns its settings into names for the log and the
// inspector. The fill method decides how many origins exist, so changing it resets the origin, and
// a new origin is checked against the method in force. Callers that change both must set the
// method first.
const char* ImageTypeName(Image::Type type) {
    switch (type) {
        case Image::Type::Simple: return "Simple";
        case Image::Type::Sliced: return "Sliced";
        case Image::Type::Filled: return "Filled";
    }
    return "?";
}

const char* FillMethodName(Image::FillMethod method) {
    switch (method) {
        case Image::FillMethod::Horizontal: return "Horizontal";
        case Image::FillMethod::Vertical: return "Vertical";
        case Image::FillMethod::Radial90: return "Radial90";
        case Image::FillMethod::Radial180: return "Radial180";
        case Image::FillMethod::Radial360: return "Radial360";
    }
    return "?";
}
}  // namespace

int Image::FillOriginCount(FillMethod method) {
    return method == FillMethod::Horizontal || method == FillMethod::Vertical ? 2 : 4;
}

void Image::SetFillMethod(FillMethod method) {
    if (fillMethod_ == method) return;
    fillMethod_ = method;
    // An origin of the old method may not exist in the new one: 3 is valid for the radial fills
    // but not for Horizontal, which has only 0 and 1.
    fillOrigin_ = 0;
}

void Image::SetFillOrigin(int origin) {
    int count = FillOriginCount(fillMethod_);
    if (origin < 0 || origin >= count) {
        Log::Warning("[Image] '{}': fill origin {} does not exist for {} fill (0..{}); kept {}", name(), origin,
                     FillMethodName(fillMethod_), count - 1, fillOrigin_);
        return;
    }
    fillOrigin_ = origin;
}

void Image::SetFillAmount(float amount) {
    if (std::isnan(amount)) {
        Log::Warning("[Image] '{}': fill amount NaN refused; kept {}", name(), fillAmount_);
        return;
    }
    // Amounts outside 0..1, infinities included, are clamped without a warning. NaN is turned away
    // above because it has no place in the range.
    fillAmount_ = Mathf::Clamp01(amount);
}

void Image::Inspect(Inspector& inspector) {
    Graphic::Inspect(inspector);
    inspector.Field("sprite", sprite_ ? std::string_view(sprite_->name) : std::string_view());
    inspector.Field("type", ImageTypeName(type_));
    inspector.Field("fillMethod", FillMethodName(fillMethod_));
    InspectFields(inspector, *this, inspected);
}

}  // namespace kv
