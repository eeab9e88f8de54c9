/*
 * Keeps the player's answer about ads and privacy and shows the form that asks for it. The answer
 * lives in a small JSON file in the data folder, with a copy in AdsState for when the file cannot
 * be used. Update and Load reply through AdsState::At, so their callbacks run from a frame and not
 * inside the call. Update has to be answered first: until then the status is Unknown and Load
 * hands back an error instead of a form. The form's buttons lead to Answer, which stores the
 * choice, takes the overlay down and reports the dismissal.
 */
#include "services/ads/AdsState.h"

#include "platform/files.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <system_error>

namespace kv {

namespace fs = std::filesystem;

namespace {

// An empty path means there is no data folder; both callers then turn to the answer in memory.
fs::path AnswerFile() {
    const std::string& data = Application::persistentDataPath();
    return data.empty() ? fs::path() : fs::path(data) / "consent.json";
}

// The result has three states: accepted, declined, or no answer at all. Each failure to read gives
// the last one, so a damaged file never counts as consent.
std::optional<bool> StoredAnswer() {
    auto& state = AdsState::Get();
    fs::path file = AnswerFile();
    if (file.empty()) return state.memoryAnswer;
    // An answer this run could not write wins over the file.
    if (state.memoryAnswer) return state.memoryAnswer;
    FileResult read = ReadRegularFile(file, 64 * 1024);
    if (read.status == FileStatus::Missing) return std::nullopt;
    if (!read.ok()) {
        Log::Error("[Consent] {} {}; the player is asked again and the file is left as it is", file.string(),
                   read.error);
        return std::nullopt;
    }
    // With exceptions off, broken JSON parses to a discarded value for which is_object() is false.
    // So a cut-off file and one holding {"accepted":"yes"} both end in the warning below.
    auto j = nlohmann::json::parse(read.bytes, nullptr, /*allow_exceptions=*/false);
    if (j.is_object() && j.contains("accepted") && j["accepted"].is_boolean()) return j["accepted"].get<bool>();
    Log::Warning("[Consent] {} cannot be read; the player is asked again", file.string());
    return std::nullopt;
}

void StoreAnswer(std::optional<bool> answer) {
    auto& state = AdsState::Get();
    fs::path file = AnswerFile();
    if (file.empty()) {
        state.memoryAnswer = answer;
        return;
    }
    std::error_code ec;
    // Cleared before the file is touched: StoredAnswer prefers the answer in memory, so one left
    // from an earlier failed write would hide the new file or undo a reset.
    state.memoryAnswer = std::nullopt;
    if (!answer) {
        // Only a file of ours is removed; a folder or FIFO in its place stays.
        if (ProbeRegularFile(file).ok()) fs::remove(file, ec);
        return;
    }
    FileResult written = WriteFileAtomically(file, nlohmann::json{{"accepted", *answer}}.dump() + "\n");
    if (!written.ok()) {
        Log::Error("[Consent] Cannot write {}: {}; the answer is kept for this run only", file.string(),
                   written.error);
        state.memoryAnswer = answer;
    }
}

}  // namespace

// The switch names each status without a default, so a compiler's switch warning can point at a
// new one; "?" covers a value outside the enumeration.
const char* ConsentStatusName(ConsentStatus status) {
    switch (status) {
        case ConsentStatus::Unknown: return "Unknown";
        case ConsentStatus::Required: return "Required";
        case ConsentStatus::NotRequired: return "NotRequired";
        case ConsentStatus::Obtained: return "Obtained";
    }
    return "?";
}

void ConsentInformation::Update(ConsentRequestParameters parameters,
                                std::function<void(std::optional<FormError>)> onDone) {
    auto& state = AdsState::Get();
    // Due at once, yet run by a BeginFrame, so onDone is not called before Update has returned.
    state.At(AdsState::Now(), [parameters = std::move(parameters), onDone = std::move(onDone)] {
        auto& s = AdsState::Get();
        s.consentUpdated = true;
        s.consentOutsideEEA = parameters.debugSettings.geography == DebugGeography::NotEEA;
        if (onDone) onDone(std::nullopt);
    });
}

ConsentStatus ConsentInformation::consentStatus() {
    auto& state = AdsState::Get();
    if (!state.consentUpdated) return ConsentStatus::Unknown;
    // Tests that an answer exists, not what it is: a stored decline is Obtained as well, and
    // accepted() tells the two apart. An answer also goes before the geography.
    if (StoredAnswer()) return ConsentStatus::Obtained;
    return state.consentOutsideEEA ? ConsentStatus::NotRequired : ConsentStatus::Required;
}

bool ConsentInformation::IsConsentFormAvailable() { return AdsState::Get().consentUpdated; }

// Works without a prior Update, since it goes straight to the stored answer; no answer reads as
// declined.
bool ConsentInformation::accepted() { return StoredAnswer().value_or(false); }

void ConsentInformation::Record(bool accept) { StoreAnswer(accept); }

void ConsentInformation::Reset() { StoreAnswer(std::nullopt); }

void ConsentForm::Load(std::function<void(ConsentFormPtr, std::optional<FormError>)> onLoaded) {
    AdsState::Get().At(AdsState::Now(), [onLoaded = std::move(onLoaded)] {
        if (!onLoaded) return;
        if (!AdsState::Get().consentUpdated) {
            onLoaded(nullptr, FormError{1, "Consent information was not updated."});
            return;
        }
        onLoaded(std::make_shared<ConsentForm>(), std::nullopt);
    });
}

// A form can be answered once and only one can be on screen. A refused call reports its error at
// once through its own callback and leaves the form already showing as it is.
void ConsentForm::Show(std::function<void(std::optional<FormError>)> onDismissed) {
    auto& state = AdsState::Get();
    if (used_ || shown_ || state.consentOverlay) {
        if (onDismissed) onDismissed(FormError{2, used_ ? "The form was already used." : "A form is already shown."});
        return;
    }
    shown_ = true;
    onDismissed_ = std::move(onDismissed);

    auto* root = GameObject::Create("ConsentOverlay");
    root->SetLayer(5);
    // One above the ad overlay's 1000, so the question stays in front of an ad.
    root->AddComponent<Canvas>()->SetSortingOrder(1001);
    root->AddComponent<RectTransform>();
    Object::DontDestroyOnLoad(root);
    auto add = [root](const char* name, Vector2 anchor, Vector2 pos, Vector2 size) {
        auto* go = GameObject::Create(name, root->transform());
        go->SetLayer(5);
        auto* rt = go->AddComponent<RectTransform>();
        rt->SetAnchors(anchor, anchor);
        rt->SetAnchoredPosition(pos);
        rt->SetSizeDelta(size);
        return go;
    };
    // The whole screen, whatever its shape, and opaque: nothing of the screen below shows through.
    auto* panel = GameObject::Create("Panel", root->transform());
    panel->SetLayer(5);
    auto* fill = panel->AddComponent<RectTransform>();
    fill->SetAnchors({0, 0}, {1, 1});
    fill->SetSizeDelta({0, 0});
    panel->AddComponent<Image>()->SetColor({0.05f, 0.06f, 0.08f, 1.0f});
    auto* heading = add("Title", {0.5f, 0.6f}, {0, 160}, {1400, 110});
    auto* title = heading->AddComponent<Text>();
    title->SetText("Ads and your privacy");
    title->SetFontSize(64);
    title->SetColor({0.98f, 0.74f, 0.18f, 1.0f});
    title->SetAlignment(TextAnchor::MiddleCenter);
    title->SetRaycastTarget(false);
    auto* message = add("Message", {0.5f, 0.6f}, {0, 0}, {1400, 300});
    auto* text = message->AddComponent<Text>();
    text->SetText(Application::productName() +
                  " shows ads from its own studio. May we use your device identifier to choose them?");
    text->SetFontSize(40);
    text->SetAlignment(TextAnchor::MiddleCenter);
    text->SetRaycastTarget(false);
    // The buttons hold the form weakly; consentForm in the state is what keeps it alive, even when
    // the caller has dropped its pointer. The form must be owned by a shared_ptr, as Load makes
    // it, or shared_from_this() throws.
    std::weak_ptr<ConsentForm> weak = weak_from_this();
    auto button = [&](const char* name, Vector2 pos, const char* label, bool accept) {
        auto* go = add(name, {0.5f, 0.3f}, pos, {420, 110});
        go->AddComponent<Image>()->SetColor({0.16f, 0.45f, 0.78f, 1.0f});
        go->AddComponent<Button>()->onClick.AddListener([weak, accept] {
            if (auto form = weak.lock()) form->Answer(accept);
        });
        auto* l = GameObject::Create("Text", go->transform());
        auto* rt = l->AddComponent<RectTransform>();
        rt->SetAnchors({0, 0}, {1, 1});
        rt->SetSizeDelta({0, 0});
        auto* t = l->AddComponent<Text>();
        t->SetText(label);
        t->SetFontSize(36);
        t->SetAlignment(TextAnchor::MiddleCenter);
        t->SetRaycastTarget(false);
    };
    button("ButtonAccept", {-250, 0}, "Accept", true);
    button("ButtonDecline", {250, 0}, "Decline", false);
    state.consentOverlay = root;
    state.consentForm = shared_from_this();  // kept while it is on screen
}

// A second click finds shown_ false and is ignored. The answer is stored before the callback runs,
// so a status asked for there already takes it into account.
void ConsentForm::Answer(bool accept) {
    if (!shown_) return;
    shown_ = false;
    used_ = true;
    StoreAnswer(accept);
    auto& state = AdsState::Get();
    if (state.consentOverlay) {
        state.consentOverlay->SetActive(false);
        Object::Destroy(state.consentOverlay.get());
    }
    state.consentOverlay = nullptr;
    // Clearing consentForm may drop the state's last hold on this object while its members are
    // still in use; this copy keeps it until the method returns. The callback goes last, when the
    // overlay is gone and another form may be shown.
    auto keep = shared_from_this();
    state.consentForm = nullptr;
    auto done = std::move(onDismissed_);
    onDismissed_ = nullptr;
    if (done) done(std::nullopt);
}

}  // namespace kv
