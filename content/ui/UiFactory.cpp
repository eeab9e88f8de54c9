/*
 * Builds interface elements out of game objects: each builder creates or extends an object, puts
 * it on the UI layer where it creates one, and returns a plain pointer for the caller to adjust
 * further. MakeButton shows how they combine: a box, an image that takes the taps, the button with
 * its listener, then a stretched child for the label.
 */
#include "content/ui/UiFactory.h"

#include "game/settings/SoundManager.h"

namespace kv::ui {

GameObject* MakeCanvas(std::string name, int sortingOrder, Transform* parent) {
    auto* go = GameObject::Create(std::move(name), parent);
    go->SetLayer(5);  // "UI"
    auto* canvas = go->AddComponent<Canvas>();
    canvas->SetSortingOrder(sortingOrder);
    // A canvas nested under another ignores its own sorting order unless it overrides the
    // parent's; a root canvas needs no override.
    if (parent) canvas->SetOverrideSorting(true);
    go->AddComponent<RectTransform>();
    return go;
}

GameObject* MakeStretch(std::string name, Transform* parent, float inset) {
    auto* go = GameObject::Create(std::move(name), parent);
    go->SetLayer(5);
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetAnchors({0, 0}, {1, 1});
    // With the anchors on the parent's corners the delta adds to the parent's size: inset 10 gives
    // -20, ten units off each side.
    rt->SetSizeDelta({-2.0f * inset + 0.0f, -2.0f * inset + 0.0f});  // + 0 keeps a zero inset from printing as -0
    return go;
}

GameObject* MakeBox(std::string name, Transform* parent, Vector2 anchor, Vector2 position, Vector2 size) {
    auto* go = GameObject::Create(std::move(name), parent);
    go->SetLayer(5);
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetAnchors(anchor, anchor);
    rt->SetAnchoredPosition(position);
    rt->SetSizeDelta(size);
    return go;
}

Image* AddImage(GameObject* go, Color color, bool takesHits) {
    auto* image = go->AddComponent<Image>();
    image->SetColor(color);
    image->SetRaycastTarget(takesHits);
    return image;
}

Text* AddText(GameObject* go, std::string text, int fontSize, Color color, TextAnchor alignment) {
    auto* t = go->AddComponent<Text>();
    t->SetText(std::move(text));
    t->SetFontSize(fontSize);
    t->SetColor(color);
    t->SetAlignment(alignment);
    // Text lets taps through, so a button's label never covers the image that takes them.
    t->SetRaycastTarget(false);
    return t;
}

Button* MakeButton(std::string name, Transform* parent, std::string label, Vector2 anchor, Vector2 position,
                   Vector2 size, std::function<void()> onClick) {
    auto* go = MakeBox(std::move(name), parent, anchor, position, size);
    AddImage(go, palette::button);
    auto* button = go->AddComponent<Button>();
    button->onClick.AddListener(std::move(onClick));
    auto* labelObject = MakeStretch("Text", go->transform());
    AddText(labelObject, std::move(label), 36, palette::text);
    return button;
}

std::function<void()> WithClickSound(std::function<void()> action) {
    return [action = std::move(action)] {
        // The action must not be empty: calling an empty std::function throws, and the click would
        // not sound.
        action();
        SoundManager::playClick();
    };
}

}  // namespace kv::ui
