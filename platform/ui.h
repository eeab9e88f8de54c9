#pragma once
// The user interface the game sees: screen-space canvases of rectangles, images, texts and
// controls, and the routing that turns pointer presses on the screen into events on them.
//
// Nothing here draws. Every widget keeps the whole of its visible state (its rectangle in screen
// pixels, colours, fill, text), so a front end draws Canvas::GraphicsInDrawOrder(), back to front,
// from that state alone.
//
// Screen coordinates are pixels from the bottom-left corner of the screen, y up, as the game logic
// assumes (the steering wheel measures angles from the screen's up direction). A front end whose
// window has y down flips y before it calls the EventSystem.
//
// Layout: each element has a RectTransform beside its Transform, anchored in its parent's
// rectangle. The layout position lives
// in the RectTransform (anchoredPosition); the Transform's localPosition is not used by the
// interface, its localScale and localRotation are.
#include "platform/engine.h"
#include "platform/event.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class Canvas;
class CanvasGroup;
class Graphic;
class RectTransform;
class Toggle;
class ToggleGroup;

// ---------------------------------------------------------------------------------------------
// Screen

/// How the game's window covers the display.
enum class FullScreenMode { ExclusiveFullScreen, FullScreenWindow, MaximizedWindow, Windowed };

/// The size of the screen the interface is laid out on: 1920 x 1080 headless, the window's size
/// once a front end sets it. One value per engine.
class Screen {
public:
    static constexpr int kDefaultWidth = 1920;
    static constexpr int kDefaultHeight = 1080;

    static int width();
    static int height();
    /// Dots per inch of the display; 0 when unknown (headless).
    static float dpi();
    /// A size that is not positive on both axes is refused with a warning.
    static void SetResolution(int width, int height);
    /// A negative or non-finite value is refused with a warning; 0 means unknown.
    static void SetDpi(float dpi);
    /// What the window is: Windowed headless; the front end sets it from its window.
    static FullScreenMode fullScreenMode();
    static void SetFullScreenMode(FullScreenMode mode);
    static const char* FullScreenModeName(FullScreenMode mode);
};

// ---------------------------------------------------------------------------------------------
// Canvas

/// The root of an interface drawn over the whole screen (screen-space overlay). Its content is laid
/// out in canvas units against a reference resolution and scaled to the screen as a canvas scaler
/// with "scale with screen size" does. A canvas nested in another draws with it unless it
/// overrides sorting; it takes its scale from the root canvas.
class Canvas final : public Component {
public:
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    /// Only for a nested canvas: draw at its own sortingOrder instead of its parent canvas's.
    bool overrideSorting() const { return overrideSorting_; }
    void SetOverrideSorting(bool value) { overrideSorting_ = value; }
    /// The order it draws and is hit at: its own for a root canvas or one that overrides
    /// sorting, otherwise the order of the canvas it is nested in.
    int effectiveSortingOrder() const;

    /// Canvas units of a screen at scale 1; default 1920 x 1080. Non-positive sizes are refused.
    Vector2 referenceResolution() const { return referenceResolution_; }
    void SetReferenceResolution(Vector2 resolution);
    /// 0 scales by the width ratio alone, 1 by the height ratio, between blends them in log space.
    /// Default 0.5; kept within 0..1.
    float matchWidthOrHeight() const { return matchWidthOrHeight_; }
    void SetMatchWidthOrHeight(float match);
    /// Screen pixels per canvas unit (the root canvas's for a nested one).
    float scaleFactor() const;

    /// No Canvas on any ancestor.
    bool isRootCanvas() const;
    /// The top-most canvas above (or this one).
    Canvas* rootCanvas() const;

    /// Every graphic that is drawn, back to front: canvases by effectiveSortingOrder, then hierarchy
    /// order. Graphics that are inactive, disabled, or under a disabled canvas are left out.
    static std::vector<Graphic*> GraphicsInDrawOrder();

    void OnEnable() override;
    void OnDisable() override;
    void Inspect(Inspector& inspector) override;

private:
    int sortingOrder_ = 0;
    bool overrideSorting_ = false;
    Vector2 referenceResolution_{1920.0f, 1080.0f};
    float matchWidthOrHeight_ = 0.5f;

    static constexpr auto inspected = InspectList(
        InspectField("sortingOrder", &Canvas::sortingOrder_),
        InspectField("overrideSorting", &Canvas::overrideSorting_),
        InspectField("referenceResolution", &Canvas::referenceResolution_),
        InspectField("matchWidthOrHeight", &Canvas::matchWidthOrHeight_));
};

// ---------------------------------------------------------------------------------------------
// RectTransform

/// The rectangle of an interface element, placed in its parent's rectangle. The parent is the
/// nearest ancestor with a RectTransform or a root Canvas (a root canvas's rectangle is the screen
/// in canvas units, whatever its own RectTransform says); with neither, the screen at scale 1.
///
/// anchorMin/anchorMax are fractions of the parent's rectangle; the element's size is the anchors'
/// span plus sizeDelta; anchoredPosition places the pivot relative to the point between the anchors
/// that the pivot picks. All in canvas units.
class RectTransform final : public Component {
public:
    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 anchoredPosition() const { return anchoredPosition_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(Vector2 v) { anchorMin_ = v; }
    void SetAnchorMax(Vector2 v) { anchorMax_ = v; }
    void SetAnchors(Vector2 min, Vector2 max) { anchorMin_ = min; anchorMax_ = max; }
    void SetPivot(Vector2 v) { pivot_ = v; }
    void SetAnchoredPosition(Vector2 v) { anchoredPosition_ = v; }
    void SetSizeDelta(Vector2 v) { sizeDelta_ = v; }

    /// The lower-left corner relative to the lower-left anchor, and the upper-right corner
    /// relative to the upper-right anchor; setting one keeps the other corner where it is.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);

    /// The rectangle in its own space: the pivot at the origin, canvas units, before scale.
    Rect rect() const;
    /// The rectangle in screen pixels, through the parents' rectangles and the Transforms' local
    /// scales (about each pivot). Rotation is ignored: this is the rectangle hit tests use.
    Rect ScreenRect() const;
    /// The pivot in screen pixels, through the parents' scales and rotations.
    Vector2 screenPosition() const;
    /// The four corners in screen pixels with scale and rotation, for drawing: bottom-left,
    /// top-left, top-right, bottom-right of the unrotated rectangle.
    std::array<Vector2, 4> ScreenCorners() const;

    void Inspect(Inspector& inspector) override;

private:
    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_{0.0f, 0.0f};
    Vector2 sizeDelta_{100.0f, 100.0f};

    static constexpr auto inspected = InspectList(
        InspectField("anchorMin", &RectTransform::anchorMin_),
        InspectField("anchorMax", &RectTransform::anchorMax_),
        InspectField("pivot", &RectTransform::pivot_),
        InspectField("anchoredPosition", &RectTransform::anchoredPosition_),
        InspectField("sizeDelta", &RectTransform::sizeDelta_));
};

// ---------------------------------------------------------------------------------------------
// CanvasGroup

/// Fades, disables or lets taps through a whole branch of the interface. The effective values of
/// an element combine every enabled group on it and its ancestors, up to and including the first
/// that ignores its parent groups: alphas multiply, and the branch is interactable (or blocks
/// raycasts) only if every one of those groups is.
class CanvasGroup final : public Component {
public:
    float alpha() const { return alpha_; }
    /// Kept within 0..1 on every write; NaN is refused with a warning.
    void SetAlpha(float alpha);
    bool interactable() const { return interactable_; }
    void SetInteractable(bool value);
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool value) { blocksRaycasts_ = value; }
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool value);

    static float EffectiveAlpha(const GameObject* go);
    static bool EffectiveInteractable(const GameObject* go);
    static bool EffectiveBlocksRaycasts(const GameObject* go);

    void OnEnable() override;
    void OnDisable() override;
    void Inspect(Inspector& inspector) override;

private:
    void NotifySelectables();  // their disabled look depends on the groups above them

    float alpha_ = 1.0f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;

    static constexpr auto inspected = InspectList(
        InspectField("alpha", &CanvasGroup::alpha_),
        InspectField("interactable", &CanvasGroup::interactable_),
        InspectField("blocksRaycasts", &CanvasGroup::blocksRaycasts_),
        InspectField("ignoreParentGroups", &CanvasGroup::ignoreParentGroups_));
};

// ---------------------------------------------------------------------------------------------
// Graphics

/// Base of everything drawn: a colour, and whether it takes pointer hits. It is drawn in its
/// RectTransform's rectangle (an object without one is neither drawn nor hit).
class Graphic : public Component {
public:
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool value) { raycastTarget_ = value; }

    /// Multiplies color when drawn: the colour transitions of controls and a toggle's check mark
    /// write it, so that the game's own color stays as it set it. White by default.
    Color tintColor() const { return tintColor_; }
    void SetTintColor(Color c) { tintColor_ = c; }
    void SetTintAlpha(float alpha) { tintColor_.a = alpha; }
    /// The colour to draw with: color × tintColor, the alpha also × the canvas groups' alpha.
    Color drawColor() const;

    RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }
    /// The nearest canvas on this object or above it; null when there is none.
    Canvas* canvas() const;
    /// Active and enabled, under canvases that are all enabled: what is drawn and can be hit.
    bool IsShown() const;

    void Inspect(Inspector& inspector) override;

private:
    Color color_ = Color::white;
    Color tintColor_ = Color::white;
    bool raycastTarget_ = true;

    static constexpr auto inspected = InspectList(
        InspectField("color", &Graphic::color_),
        InspectField("raycastTarget", &Graphic::raycastTarget_));
};

class Texture2D;

/// A picture: a rectangle of a texture (in its pixels, bottom-left origin; empty means the whole
/// texture). A sprite without a texture draws as a plain rectangle of its image's colour.
struct Sprite {
    std::string name;
    std::shared_ptr<const Texture2D> texture = {};
    Rect rect = {};
};

class Image final : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
    // fillOrigin by method:
    //   Horizontal: 0 left, 1 right.        Vertical: 0 bottom, 1 top.
    //   Radial90:   0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right.
    //   Radial180:  0 bottom, 1 left, 2 top, 3 right.
    //   Radial360:  0 bottom, 1 right, 2 top, 3 left.

    const std::shared_ptr<const Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<const Sprite> sprite) { sprite_ = std::move(sprite); }
    Type type() const { return type_; }
    void SetType(Type type) { type_ = type; }
    FillMethod fillMethod() const { return fillMethod_; }
    /// Resets fillOrigin to 0, as the origins of one method mean nothing to another.
    void SetFillMethod(FillMethod method);
    int fillOrigin() const { return fillOrigin_; }
    /// An origin the current method does not have is refused with a warning.
    void SetFillOrigin(int origin);
    float fillAmount() const { return fillAmount_; }
    /// Kept within 0..1; NaN is refused with a warning.
    void SetFillAmount(float amount);
    bool fillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool value) { fillClockwise_ = value; }
    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool value) { preserveAspect_ = value; }

    static int FillOriginCount(FillMethod method);

    void Inspect(Inspector& inspector) override;

private:
    std::shared_ptr<const Sprite> sprite_;
    Type type_ = Type::Simple;
    FillMethod fillMethod_ = FillMethod::Radial360;
    int fillOrigin_ = 0;
    float fillAmount_ = 1.0f;
    bool fillClockwise_ = true;
    bool preserveAspect_ = false;

    static constexpr auto inspected = InspectList(
        InspectField("fillOrigin", &Image::fillOrigin_),
        InspectField("fillAmount", &Image::fillAmount_),
        InspectField("fillClockwise", &Image::fillClockwise_),
        InspectField("preserveAspect", &Image::preserveAspect_));
};

/// Where text sits in its rectangle.
enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

class Text final : public Graphic {
public:
    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    /// Pixels at scale 1; default 14. A negative size is refused with a warning.
    int fontSize() const { return fontSize_; }
    void SetFontSize(int size);
    TextAnchor alignment() const { return alignment_; }
    void SetAlignment(TextAnchor alignment) { alignment_ = alignment; }
    /// Whether markup such as <b> and <color=#ff0000> in the text is interpreted when drawn.
    bool richText() const { return richText_; }
    void SetRichText(bool value) { richText_ = value; }
    /// The typeface, by name: "DejaVuSans" (the default, also when empty), "DejaVuSans-Bold" or
    /// "DejaVuSansCondensed-Bold". Another name draws the default face, with a warning.
    const std::string& font() const { return font_; }
    void SetFont(std::string font) { font_ = std::move(font); }

    void Inspect(Inspector& inspector) override;

private:
    std::string text_;
    std::string font_;
    int fontSize_ = 14;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    bool richText_ = true;

    static constexpr auto inspected = InspectList(
        InspectField("text", &Text::text_),
        InspectField("fontSize", &Text::fontSize_),
        InspectField("font", &Text::font_),
        InspectField("richText", &Text::richText_));
};

// ---------------------------------------------------------------------------------------------
// Pointer events

enum class PointerButton { Left, Right, Middle };

/// One hit of a pointer raycast.
struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<Graphic> graphic;
    int sortingOrder = 0;     ///< effective sorting order of the graphic's canvas
    int depth = 0;            ///< position in the draw order; higher is in front
    Vector2 screenPosition;

    bool isValid() const { return gameObject != nullptr; }
};

/// The state of one pointer (a touch, or the mouse as pointer 0), handed to every handler.
/// Handlers may read it during the call; the event system keeps it between events.
struct PointerEventData {
    int pointerId = 0;
    PointerButton button = PointerButton::Left;
    Vector2 position;       ///< screen pixels, now
    Vector2 pressPosition;  ///< where the current press began
    Vector2 delta;          ///< movement since the previous event of this pointer

    Ref<GameObject> pointerEnter;     ///< the object under the pointer (the top-most hit)
    Ref<GameObject> pointerPress;     ///< the object that took the press: its down handler, else its click handler
    Ref<GameObject> rawPointerPress;  ///< the object hit when the press began
    Ref<GameObject> pointerClick;     ///< the click handler found at the press
    Ref<GameObject> pointerDrag;      ///< the drag handler found at the press
    std::vector<Ref<GameObject>> hovered;  ///< objects that received an enter and no exit yet
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;

    bool eligibleForClick = false;
    bool dragging = false;
    /// Whether a drag waits for the event system's threshold; a handler of the potential drag may
    /// clear it (sliders do) so that the drag starts at the first move.
    bool useDragThreshold = true;

    /// Set by a handler that has dealt with the event; cleared before each new pointer event.
    bool used = false;
    void Use() { used = true; }
    bool IsPointerMoving() const { return delta.sqrMagnitude() > 0.0f; }
};

// Handlers: components that implement these receive the events. An event goes to the nearest
// object, from the one hit up through its parents, that has an enabled component handling it, and
// to every such component on that object. Enter and exit go to each object of the hovered chain.
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
/// Told at the press, before any move, that a drag may follow.
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};

/// The scene-side hub of an element's pointer events: other components add listeners here instead
/// of implementing handlers. It handles every pointer event, so it takes presses, clicks and drags
/// that would otherwise bubble to a parent. The data passed in is the event system's: do not keep a
/// reference to it past the call.
class PointerEventHub final : public Component,
                              public IPointerEnterHandler,
                              public IPointerExitHandler,
                              public IPointerDownHandler,
                              public IPointerUpHandler,
                              public IPointerClickHandler,
                              public IBeginDragHandler,
                              public IDragHandler,
                              public IEndDragHandler {
public:
    Event<PointerEventData&> onPointerEnter;
    Event<PointerEventData&> onPointerExit;
    Event<PointerEventData&> onPointerDown;  ///< press
    Event<PointerEventData&> onPointerUp;    ///< release
    Event<PointerEventData&> onPointerClick;
    Event<PointerEventData&> onBeginDrag;
    Event<PointerEventData&> onDrag;
    Event<PointerEventData&> onEndDrag;

    void OnPointerEnter(PointerEventData& e) override { onPointerEnter.Invoke(e); }
    void OnPointerExit(PointerEventData& e) override { onPointerExit.Invoke(e); }
    void OnPointerDown(PointerEventData& e) override { onPointerDown.Invoke(e); }
    void OnPointerUp(PointerEventData& e) override { onPointerUp.Invoke(e); }
    void OnPointerClick(PointerEventData& e) override { onPointerClick.Invoke(e); }
    void OnBeginDrag(PointerEventData& e) override { onBeginDrag.Invoke(e); }
    void OnDrag(PointerEventData& e) override { onDrag.Invoke(e); }
    void OnEndDrag(PointerEventData& e) override { onEndDrag.Invoke(e); }

    void Inspect(Inspector& inspector) override;
};

/// Routes pointers to the interface. One per scene, on an object named "EventSystem".
///
/// Each call dispatches at once: the input backend calls them from its AfterUpdate hook, the
/// automation console between frames. Every call first moves the pointer there (enter and exit
/// events), then:
///  - PointerDown: the press goes to the nearest down handler above the top-most hit;
///  - PointerMove while pressed: once the pointer is pixelDragThreshold pixels from where the
///    press began, BeginDrag and then Drag go to the nearest drag handler found at the press, and
///    Drag again on each later move;
///  - PointerUp: PointerUp to the object that took the press, then Click if the pointer is released
///    over the same click handler that was found at the press, then EndDrag if a drag began. A drag
///    handled by the pressed object itself keeps the click (a button is clicked however far the
///    finger wandered, if it comes back up over it); a drag taken by another object (a parent that
///    scrolls) sends the pressed object its PointerUp when the drag begins and cancels the click.
///  - PointerLeave: the pointer is gone (a lifted touch, the mouse leaving the window): a press
///    still held ends without a click, exits are sent, and the pointer is forgotten.
/// Pointers are independent: several touches may press and drag at once. Disabling the event
/// system forgets every pointer without sending events (it also happens while a scene is torn down).
class EventSystem final : public Component {
public:
    /// The last enabled event system; null when none is.
    static Ref<EventSystem> current();

    /// Default 10 pixels; a negative value is refused with a warning.
    int pixelDragThreshold() const { return pixelDragThreshold_; }
    void SetPixelDragThreshold(int pixels);

    void PointerDown(int pointerId, Vector2 screenPosition, PointerButton button = PointerButton::Left);
    void PointerMove(int pointerId, Vector2 screenPosition);
    void PointerUp(int pointerId, Vector2 screenPosition);
    void PointerLeave(int pointerId);

    /// Whether that pointer's last position is over an element that takes pointer hits (cameras use
    /// it to ignore touches on the interface). False for a pointer never seen or gone.
    bool IsPointerOverGameObject(int pointerId = 0) const;
    /// The pointer's state, or null for a pointer never seen or gone.
    const PointerEventData* pointerData(int pointerId) const;
    bool IsPointerDown(int pointerId) const;

    /// Every element a pointer at this position hits, top-most first: graphics that take hits, are
    /// shown, are under canvas groups that all block raycasts and whose ScreenRect contains it.
    /// Higher canvas sorting order comes first, then later in draw (hierarchy) order.
    static std::vector<RaycastResult> RaycastAll(Vector2 screenPosition);

    /// The control the last press landed on (a Selectable), or null after a press on anything else.
    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    void SetSelectedGameObject(GameObject* go) { selected_ = go; }

    void OnEnable() override;
    void OnDisable() override;
    void Inspect(Inspector& inspector) override;

private:
    struct Pointer {
        PointerEventData data;
        bool pressed = false;
    };
    // Shared, so that a call in progress keeps its pointer's state even if a handler makes the
    // pointer leave.
    std::shared_ptr<Pointer> Find(int pointerId) const;
    std::shared_ptr<Pointer> Acquire(int pointerId, Vector2 position);
    GameObject* MoveTo(Pointer& p, Vector2 position);
    void ProcessDrag(Pointer& p);
    void Release(Pointer& p, GameObject* over, bool allowClick);
    void HandleEnterExit(PointerEventData& data, GameObject* newTarget);
    bool Usable(const char* call) const;

    std::vector<std::shared_ptr<Pointer>> pointers_;
    int pixelDragThreshold_ = 10;
    Ref<GameObject> selected_;

    static constexpr auto inspected = InspectList(
        InspectField("pixelDragThreshold", &EventSystem::pixelDragThreshold_),
        InspectField("currentSelectedGameObject", &EventSystem::selected_));
};

/// Taps interface elements the way a player would, for the automation console and tests.
///
/// The tap lands on the centre of the target's ScreenRect (its own RectTransform, else the first in
/// its children) and goes through the current EventSystem like a real touch, so an element covered
/// by another does not react and the cover does. Each returns whether the top-most element hit
/// there is the target or lies inside its hierarchy. A target that is inactive, whose own Graphic is
/// disabled or that is under a disabled or missing canvas returns false and nothing is dispatched;
/// so does every call when no EventSystem is enabled (with a warning).
class UiPointer {
public:
    /// Pointer down on the target.
    static bool Press(GameObject* target, int pointerId = 0);
    /// Pointer up on the target, then the pointer is gone (as a lifted touch).
    static bool Release(GameObject* target, int pointerId = 0);
    /// Press and Release.
    static bool Click(GameObject* target, int pointerId = 0);
    /// Where a tap on the target lands; empty when it has no RectTransform.
    static std::optional<Vector2> TapPoint(const GameObject* target);
};

// ---------------------------------------------------------------------------------------------
// Controls

/// The colours a control's target graphic takes in each state (multiplied by colorMultiplier).
struct ColorBlock {
    Color normalColor = Color::white;
    Color highlightedColor{245.0f / 255.0f, 245.0f / 255.0f, 245.0f / 255.0f, 1.0f};
    Color pressedColor{200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 1.0f};
    Color disabledColor{200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 128.0f / 255.0f};
    float colorMultiplier = 1.0f;
};

/// Base of the controls: whether the player may use it, and a colour-tint transition that shows
/// its state on a target graphic (the Graphic on its own object unless set). The tint is applied
/// at once, not faded. A control that may not be used still takes the pointer events aimed at it
/// (it blocks what lies below) but does nothing with them.
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    enum class Transition { None, ColorTint };
    enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

    bool interactable() const { return interactable_; }
    void SetInteractable(bool value);
    /// Its own flag, and every canvas group above allows interaction.
    bool IsInteractable() const;

    /// The graphic the tint applies to: the one set, else the first Graphic on this object.
    Graphic* targetGraphic() const;
    /// Null means no graphic at all, not the default.
    void SetTargetGraphic(Graphic* graphic);
    const ColorBlock& colors() const { return colors_; }
    void SetColors(const ColorBlock& colors);
    Transition transition() const { return transition_; }
    void SetTransition(Transition transition);

    SelectionState currentSelectionState() const;
    /// Called by canvas groups above when what they allow changes.
    void OnCanvasGroupChanged() { ApplyTransition(); }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;

    void OnEnable() override;
    void OnDisable() override;
    void Inspect(Inspector& inspector) override;

protected:
    void ApplyTransition();
    bool IsUsable() const { return isActiveAndEnabled() && IsInteractable(); }

private:
    bool interactable_ = true;
    Transition transition_ = Transition::ColorTint;
    ColorBlock colors_;
    Ref<Graphic> targetGraphic_;
    bool targetGraphicSet_ = false;
    std::vector<int> pointersDown_;    // ids of the pointers pressing it
    std::vector<int> pointersInside_;  // ids of the pointers over it

    static constexpr auto inspected = InspectList(
        InspectField("interactable", &Selectable::interactable_));
};

class Button final : public Selectable, public IPointerClickHandler {
public:
    Event<> onClick;

    /// Clicks it as a player's tap would, if it may be used; for the console and for code.
    void Press();
    void OnPointerClick(PointerEventData& eventData) override;
    void Inspect(Inspector& inspector) override;
};

/// An on/off switch; a click flips it. In a ToggleGroup turning one on turns the others off.
class Toggle final : public Selectable, public IPointerClickHandler {
public:
    Event<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    /// Sends onValueChanged when the value changes.
    void SetIsOn(bool value) { Set(value, true); }
    void SetIsOnWithoutNotify(bool value) { Set(value, false); }

    ToggleGroup* group() const { return group_.get(); }
    void SetGroup(ToggleGroup* group);
    /// The check mark: shown (tint alpha 1) while on, hidden (alpha 0) while off.
    Graphic* graphic() const { return graphic_.get(); }
    void SetGraphic(Graphic* graphic);

    void OnPointerClick(PointerEventData& eventData) override;
    void OnEnable() override;
    void OnDisable() override;
    void Inspect(Inspector& inspector) override;

private:
    friend class ToggleGroup;
    void Set(bool value, bool sendCallback);
    void ShowCheckMark();

    bool isOn_ = false;
    Ref<ToggleGroup> group_;
    Ref<Graphic> graphic_;

    static constexpr auto inspected = InspectList(
        InspectField("isOn", &Toggle::isOn_),
        InspectField("group", &Toggle::group_));
};

/// Keeps at most one of its toggles on (exactly one unless allowSwitchOff).
class ToggleGroup final : public Component {
public:
    bool allowSwitchOff() const { return allowSwitchOff_; }
    void SetAllowSwitchOff(bool value) { allowSwitchOff_ = value; }

    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    void SetAllTogglesOff(bool sendCallback = true);
    /// Turns every other toggle of the group off.
    void NotifyToggleOn(Toggle* toggle, bool sendCallback = true);

private:
    friend class Toggle;
    void Register(Toggle* toggle);
    void Unregister(Toggle* toggle);

    bool allowSwitchOff_ = false;
    std::vector<Ref<Toggle>> toggles_;
};

/// A value between minValue and maxValue chosen by pressing or dragging along the slider. A press
/// or drag sets the value from the pointer's position across the handle's parent rectangle (else
/// the fill's parent, else the slider's own); a press on the handle keeps the grip offset so the
/// value does not jump. fillRect and handleRect, when set, are moved to show the value.
class Slider final : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Event<float> onValueChanged;

    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    /// The value is clamped to the new range (and onValueChanged sent if that changes it).
    void SetMinValue(float value);
    void SetMaxValue(float value);
    bool wholeNumbers() const { return wholeNumbers_; }
    /// Rounds the value (halves to even), sending onValueChanged if that changes it.
    void SetWholeNumbers(bool value);

    float value() const { return value_; }
    /// Clamped to the range, then rounded (halves to even) for whole numbers; onValueChanged is sent
    /// only if the value changes. NaN is refused with a warning.
    void SetValue(float value) { Set(value, true); }
    void SetValueWithoutNotify(float value) { Set(value, false); }
    /// 0 at minValue, 1 at maxValue (0 when they are equal).
    float normalizedValue() const;
    void SetNormalizedValue(float value);

    Direction direction() const { return direction_; }
    void SetDirection(Direction direction);
    RectTransform* fillRect() const { return fillRect_.get(); }
    void SetFillRect(RectTransform* rect);
    RectTransform* handleRect() const { return handleRect_.get(); }
    void SetHandleRect(RectTransform* rect);

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnEnable() override;
    void Inspect(Inspector& inspector) override;

private:
    void Set(float value, bool sendCallback);
    float ClampValue(float value) const;
    void UpdateVisuals();
    void UpdateDrag(const PointerEventData& eventData);
    bool MayDrag(const PointerEventData& eventData) const;
    int axis() const;
    bool reverseValue() const;

    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    bool wholeNumbers_ = false;
    float value_ = 0.0f;
    Direction direction_ = Direction::LeftToRight;
    Ref<RectTransform> fillRect_;
    Ref<RectTransform> handleRect_;
    Vector2 offset_;  // grip on the handle, screen pixels

    static constexpr auto inspected = InspectList(
        InspectField("minValue", &Slider::minValue_),
        InspectField("maxValue", &Slider::maxValue_),
        InspectField("wholeNumbers", &Slider::wholeNumbers_),
        InspectField("value", &Slider::value_));
};

}  // namespace kv
