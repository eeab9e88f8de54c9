#pragma once
// The chat history view: the newest lines that fit, scrolled back by the mouse wheel or by a drag
// over it. It keeps the last kMaxLines lines; older ones are dropped, so a long evening in a room
// does not grow without end.
#include "platform/engine.h"
#include "platform/ui.h"

#include <deque>
#include <string>

namespace kv {

class ChatHistory : public Component, public IBeginDragHandler, public IDragHandler {
public:
    static constexpr int kMaxLines = 100;  ///< lines kept

    Ref<Text> text;            ///< shows the visible lines
    int visibleLines = 8;      ///< lines shown at once
    float lineHeight = 30.0f;  ///< pixels of drag per line

    /// Adds a line (its trailing newline is dropped) and scrolls to the newest.
    void Add(std::string line);
    void Clear();
    /// Moves `lines` back in time (negative: towards the newest), within the history.
    void Scroll(int lines);
    /// 0 shows the newest lines, 1 the oldest, as a scroll view's vertical position.
    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float position);
    int scrollBack() const { return scrollBack_; }  ///< lines between the newest and the last one shown
    const std::deque<std::string>& lines() const { return lines_; }
    /// Every kept line, each ended by a newline.
    std::string All() const;

    void Awake() override;
    void Update() override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void Inspect(Inspector& inspector) override;

private:
    int MaxScroll() const;
    void Show();
    bool PointerOver() const;
    std::deque<std::string> lines_;
    int scrollBack_ = 0;
    float dragCarry_ = 0.0f;  // pixels dragged not yet worth a line

    static constexpr auto inspected = InspectList(
        InspectField("visibleLines", &ChatHistory::visibleLines),
        InspectField("scrollBack", &ChatHistory::scrollBack_),
        InspectField("text", &ChatHistory::text),
        InspectField("lineHeight", &ChatHistory::lineHeight));
};

}  // namespace kv
