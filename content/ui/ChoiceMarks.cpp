/*
 * Shows which of a row of buttons holds the stored value. Each LateUpdate reads the preference
 * again, so a change made anywhere shows up without a callback, and the buttons are touched only
 * when the value or the number of choices differs from last time.
 */
#include "content/ui/ChoiceMarks.h"

#include "content/ui/UiFactory.h"
#include "platform/prefs.h"

namespace kv::ui {

std::string ChoiceMarks::Chosen() const {
    const std::string stored = Prefs().GetString(key);
    for (const Choice& c : choices)
        if (c.value == stored) return stored;
    return fallback;
}

void ChoiceMarks::LateUpdate() {
    const std::string now = Chosen();
    if (now == shown_ && marks_.size() == choices.size()) return;
    if (marks_.size() != choices.size()) {
        marks_.clear();
        for (const Choice& c : choices) {
            GameObject* mark = nullptr;
            if (c.button) {
                mark = MakeBox("ChosenMark", c.button->transform(), {0, 0.5f}, {18, 0}, {14, 56});
                AddImage(mark, markColor, false);
            }
            // A choice without a button still gets a null entry, which keeps marks_ in step with
            // choices by index and stops the size test rebuilding every frame.
            marks_.emplace_back(mark);
        }
    }
    shown_ = now;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        const Choice& c = choices[i];
        if (!c.button) continue;
        const bool chosen = c.value == now;
        if (marks_[i]) marks_[i]->SetActive(chosen);
        if (auto* text = c.button->GetComponentInChildren<Text>(true))
            text->SetText(chosen ? "\u00BB " + c.label + " \u00AB" : c.label);
    }
}

void ChoiceMarks::Inspect(Inspector& inspector) { inspector.Field("chosen", Chosen()); }

}  // namespace kv::ui
