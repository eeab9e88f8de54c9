#pragma once
// A row of buttons that each store one value under a key (the menu's Wheel, Arrows and Tilt):
// the one whose value is stored carries a bright bar and its word in marks, so the player sees
// what is chosen. The buttons keep the theme's colour.
#include "platform/engine.h"
#include "platform/ui.h"

#include <string>
#include <vector>

namespace kv::ui {

class ChoiceMarks final : public Component {
public:
    struct Choice {
        std::string value;  ///< what the button stores
        std::string label;  ///< its word
        Ref<Button> button;
    };
    std::string key;                ///< the stored string
    std::string fallback;           ///< what an absent or unknown value counts as
    std::vector<Choice> choices;
    Color markColor{0.98f, 0.74f, 0.18f, 1.0f};

    /// The value that counts as chosen now.
    std::string Chosen() const;
    void LateUpdate() override;
    void Inspect(Inspector& inspector) override;

private:
    std::string shown_;  // the value last marked
    std::vector<Ref<GameObject>> marks_;  // each button's bar, made on the first frame
};

}  // namespace kv::ui
