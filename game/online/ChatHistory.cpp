/*
 * Keeps a bounded list of chat lines and shows a window of it in one text. The window is set by
 * scrollBack_, the number of lines it lies back from the newest, so 0 is the bottom. Adding,
 * clearing, the wheel, dragging and the normalized position all change that state and then call
 * Show, which rebuilds the text.
 */
#include "game/online/ChatHistory.h"

#include "platform/input.h"

#include <algorithm>
#include <cmath>

namespace kv {

void ChatHistory::Awake() {
    if (!text) text = GetComponentInChildren<Text>(true);
    Show();
}

void ChatHistory::Add(std::string line) {
    // Show and All add their own line breaks, so one trailing break is dropped here.
    if (!line.empty() && line.back() == '\n') line.pop_back();
    lines_.push_back(std::move(line));
    while (static_cast<int>(lines_.size()) > kMaxLines) lines_.pop_front();
    // A new line brings the view back to the newest, even if the reader had scrolled up.
    scrollBack_ = 0;
    Show();
}

void ChatHistory::Clear() {
    lines_.clear();
    scrollBack_ = 0;
    Show();
}

// With 50 lines and 8 visible the limit is 42; it is 0 when everything fits.
int ChatHistory::MaxScroll() const { return std::max(0, static_cast<int>(lines_.size()) - std::max(1, visibleLines)); }

void ChatHistory::Scroll(int lines) {
    int next = std::clamp(scrollBack_ + lines, 0, MaxScroll());
    if (next == scrollBack_) return;
    scrollBack_ = next;
    Show();
}

float ChatHistory::verticalNormalizedPosition() const {
    int most = MaxScroll();
    // 0 is the newest end and 1 the oldest; the test avoids dividing by zero.
    return most == 0 ? 0.0f : static_cast<float>(scrollBack_) / static_cast<float>(most);
}

void ChatHistory::SetVerticalNormalizedPosition(float position) {
    // Clamping would let a NaN through to the rounding, so it is refused here.
    if (!std::isfinite(position)) return;
    scrollBack_ = static_cast<int>(std::lround(std::clamp(position, 0.0f, 1.0f) * static_cast<float>(MaxScroll())));
    Show();
}

std::string ChatHistory::All() const {
    std::string all;
    for (const auto& l : lines_) all += l + "\n";
    return all;
}

void ChatHistory::Show() {
    if (!text) return;
    // The end is exclusive: 50 lines scrolled back 5 with 8 visible show indices 37 to 44.
    int end = static_cast<int>(lines_.size()) - scrollBack_;
    int begin = std::max(0, end - std::max(1, visibleLines));
    std::string shown;
    for (int i = begin; i < end; ++i) {
        if (i > begin) shown += '\n';
        shown += lines_[static_cast<std::size_t>(i)];
    }
    text->SetText(shown);
}

bool ChatHistory::PointerOver() const {
    auto* rect = GetComponent<RectTransform>();
    if (!rect) return false;
    Vector3 mouse = Input::mousePosition();
    return rect->ScreenRect().Contains(Vector2(mouse.x, mouse.y));
}

void ChatHistory::Update() {
    // A wheel step up goes back one line, as in any scrolled list.
    float wheel = Input::GetAxis("Mouse ScrollWheel");
    // A small step such as 0.1 would truncate to 0, so at least one line is moved.
    if (wheel != 0.0f && PointerOver()) Scroll(wheel > 0.0f ? std::max(1, static_cast<int>(wheel)) : std::min(-1, static_cast<int>(wheel)));
}

void ChatHistory::OnBeginDrag(PointerEventData&) { dragCarry_ = 0.0f; }

void ChatHistory::OnDrag(PointerEventData& eventData) {
    // Dragging down pulls the text down and shows the older lines above.
    dragCarry_ -= eventData.delta.y;
    int lines = static_cast<int>(dragCarry_ / std::max(1.0f, lineHeight));
    if (lines == 0) return;
    // The part below a whole line is kept for the next event: at line height 20, a drag of -50
    // scrolls 2 lines and carries 10.
    dragCarry_ -= static_cast<float>(lines) * lineHeight;
    Scroll(lines);
}

void ChatHistory::Inspect(Inspector& inspector) {
    inspector.Field("lines", static_cast<int>(lines_.size()));
    InspectFields(inspector, *this, inspected);
    inspector.Field("verticalNormalizedPosition", verticalNormalizedPosition());
    inspector.Bind("Scroll", this, &ChatHistory::Scroll);
    inspector.Bind("SetVerticalNormalizedPosition", this, &ChatHistory::SetVerticalNormalizedPosition);
}

}  // namespace kv
