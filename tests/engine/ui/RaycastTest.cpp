// Which element a pointer hits: sorting order, hierarchy order, and what lets taps through.
#include "tests/engine/ui/UiFixture.h"

#include <functional>

namespace kv::test {
namespace {

// Every scene puts two or more images over the point (500, 500); the case names the one on top.
struct RaycastCase {
    const char* name;
    // Adds its objects to the scene of the running test. The fixture comes in as a parameter
    // because the table is built before any fixture exists.
    std::function<void(UiFixture&)> build;
    // Compared by name, so the expected image needs a name that no other image in its scene has.
    const char* top;  // empty: nothing is hit
};
// Lets GoogleTest print the case's name in failures instead of the bytes of the struct.
void PrintTo(const RaycastCase& c, std::ostream* os) { *os << c.name; }

// Spans 400 to 600 on both axes, so (500, 500) is its centre and lies well away from the edges.
Rect Over() { return {400, 400, 200, 200}; }

class Raycast : public UiFixture, public testing::WithParamInterface<RaycastCase> {};

// Each case builds its scene, casts once and checks the front of the list, then the order of all
// neighbours in it.
TEST_P(Raycast, TopMostElementWins) {
    GetParam().build(*this);
    auto hits = EventSystem::RaycastAll({500, 500});
    // An empty list must not be asked for its front, so it maps to the empty name that
    // NothingThere expects.
    std::string top = hits.empty() ? "" : hits.front().gameObject->name();
    EXPECT_EQ(top, GetParam().top);
    // The list is front to back.
    for (std::size_t i = 1; i < hits.size(); ++i) {
        EXPECT_GE(hits[i - 1].sortingOrder, hits[i].sortingOrder);
        if (hits[i - 1].sortingOrder == hits[i].sortingOrder) {
            // Strictly greater: within one sorting order no two hits may share a depth, or which
            // one is on top would be undecided.
            EXPECT_GT(hits[i - 1].depth, hits[i].depth);
        }
    }
}

// Creates the object without a parent, so it is a root canvas of its own and not nested in the
// fixture's canvas.
Canvas* MakeCanvas(const std::string& name, int order) {
    GameObject* go = GameObject::Create(name);
    go->AddComponent<RectTransform>();
    auto* c = go->AddComponent<Canvas>();
    c->SetSortingOrder(order);
    return c;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Raycast,
    testing::Values(
        RaycastCase{"LaterSiblingCoversEarlier",
                    [](UiFixture& f) {
                        f.MakeImage("Earlier", f.root(), Over());
                        f.MakeImage("Later", f.root(), Over());
                    },
                    "Later"},
        RaycastCase{"ChildCoversItsParent",
                    [](UiFixture& f) {
                        Image* parent = f.MakeImage("Parent", f.root(), Over());
                        // Positions are relative to the parent's corner, so this covers the same
                        // 400 to 600 on the screen as the parent.
                        f.MakeImage("Child", parent->transform(), {0, 0, 200, 200});
                        // Later in the hierarchy than the child, but a rectangle that misses the
                        // point must not count.
                        f.MakeImage("Uncle", f.root(), {0, 0, 10, 10});  // elsewhere
                    },
                    "Child"},
        RaycastCase{"ParentsLaterSiblingCoversTheChild",
                    [](UiFixture& f) {
                        Image* parent = f.MakeImage("Parent", f.root(), Over());
                        f.MakeImage("Child", parent->transform(), {0, 0, 200, 200});
                        // Later siblings cover a whole branch, so it beats the child even though
                        // the child is deeper in the tree.
                        f.MakeImage("NextPanel", f.root(), Over());
                    },
                    "NextPanel"},
        RaycastCase{"HigherSortingOrderBeatsHierarchy",
                    [](UiFixture& f) {
                        // Created before the low canvas, so hierarchy order alone would pick the
                        // wrong image.
                        Canvas* high = MakeCanvas("High", 5);
                        f.MakeImage("OnHigh", high->transform(), Over());
                        f.MakeImage("OnLowCreatedLater", MakeCanvas("Low", 0)->transform(), Over());
                    },
                    "OnHigh"},
        RaycastCase{"EqualSortingOrderFallsBackToHierarchy",
                    [](UiFixture& f) {
                        f.MakeImage("First", MakeCanvas("A", 2)->transform(), Over());
                        // With both orders at 2 the root created later is in front.
                        f.MakeImage("Second", MakeCanvas("B", 2)->transform(), Over());
                    },
                    "Second"},
        RaycastCase{"NestedCanvasDrawsWithItsParent",
                    [](UiFixture& f) {
                        RectTransform* holder = f.MakeRect("Holder", f.root(), Over());
                        // An order of 50 would win easily if it counted. Without overriding, the
                        // nested canvas keeps its place among its siblings, and the image after it
                        // covers it.
                        holder->gameObject()->AddComponent<Canvas>()->SetSortingOrder(50);  // not overriding
                        f.MakeImage("InNested", holder->transform(), {0, 0, 200, 200});
                        f.MakeImage("AfterNested", f.root(), Over());
                    },
                    "AfterNested"},
        RaycastCase{"NestedCanvasOverridingSortingComesFirst",
                    [](UiFixture& f) {
                        RectTransform* holder = f.MakeRect("Holder", f.root(), Over());
                        auto* nested = holder->gameObject()->AddComponent<Canvas>();
                        nested->SetOverrideSorting(true);
                        // Being 1 above is enough once it overrides, although the other image
                        // comes later in the hierarchy.
                        nested->SetSortingOrder(1);
                        f.MakeImage("InNested", holder->transform(), {0, 0, 200, 200});
                        f.MakeImage("AfterNested", f.root(), Over());
                    },
                    "InNested"},
        RaycastCase{"NonBlockingGroupLetsTheTapThrough",
                    [](UiFixture& f) {
                        f.MakeImage("Below", f.root(), Over());
                        Image* overlay = f.MakeImage("Overlay", f.root(), Over());
                        // The group sits on the image's own object, and it affects that image as
                        // well as any children.
                        overlay->gameObject()->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
                    },
                    "Below"},
        RaycastCase{"TransparentGroupStillBlocks",
                    [](UiFixture& f) {
                        f.MakeImage("Below", f.root(), Over());
                        Image* overlay = f.MakeImage("Overlay", f.root(), Over());
                        // An alpha of 0 makes the image invisible but does not change what takes
                        // the tap; only blocksRaycasts does that for a group.
                        overlay->gameObject()->AddComponent<CanvasGroup>()->SetAlpha(0.0f);
                    },
                    "Overlay"},
        RaycastCase{"NoRaycastTargetIsSkipped",
                    [](UiFixture& f) {
                        f.MakeImage("Below", f.root(), Over());
                        f.MakeImage("Label", f.root(), Over())->SetRaycastTarget(false);
                    },
                    "Below"},
        RaycastCase{"DisabledGraphicIsSkipped",
                    [](UiFixture& f) {
                        f.MakeImage("Below", f.root(), Over());
                        f.MakeImage("Hidden", f.root(), Over())->SetEnabled(false);
                    },
                    "Below"},
        RaycastCase{"InactiveBranchIsSkipped",
                    [](UiFixture& f) {
                        f.MakeImage("Below", f.root(), Over());
                        Image* panel = f.MakeImage("Panel", f.root(), Over());
                        f.MakeImage("InPanel", panel->transform(), {0, 0, 200, 200});
                        // Only the parent is switched off, yet its child is skipped with it.
                        panel->gameObject()->SetActive(false);
                    },
                    "Below"},
        RaycastCase{"DisabledCanvasHidesEverythingOnIt",
                    [](UiFixture& f) {
                        f.MakeImage("Below", f.root(), Over());
                        // With an order of 10 its image would be on top, so the result depends on
                        // the canvas being disabled.
                        Canvas* top = MakeCanvas("Popup", 10);
                        f.MakeImage("OnPopup", top->transform(), Over());
                        top->SetEnabled(false);
                    },
                    "Below"},
        RaycastCase{"DisabledNestedCanvasHidesItsBranch",
                    [](UiFixture& f) {
                        f.MakeImage("Below", f.root(), Over());
                        RectTransform* holder = f.MakeRect("Holder", f.root(), Over());
                        f.MakeImage("InNested", holder->transform(), {0, 0, 200, 200});
                        // Added after the image, so the image has to respect a canvas that
                        // appeared above it later. The root canvas stays enabled and the image
                        // below is still hit.
                        holder->gameObject()->AddComponent<Canvas>()->SetEnabled(false);
                    },
                    "Below"},
        RaycastCase{"EdgesFollowRectContainment",
                    [](UiFixture& f) {
                        // Covers 400 up to but not including 500, while the next one starts
                        // exactly at 500 and includes it.
                        f.MakeImage("EndsAtThePoint", f.root(), {400, 400, 100, 100});  // max edge outside
                        f.MakeImage("StartsAtThePoint", f.root(), {500, 500, 100, 100});
                        // Contains the point well inside, and is sent to the back so that it wins
                        // only if neither of the others is hit.
                        f.MakeImage("Bottom", f.root(), Over())->transform()->SetAsFirstSibling();
                    },
                    "StartsAtThePoint"},
        RaycastCase{"NothingThere",
                    [](UiFixture& f) { f.MakeImage("Elsewhere", f.root(), {0, 0, 100, 100}); }, ""}),
    [](const testing::TestParamInfo<RaycastCase>& info) { return std::string(info.param.name); });

using DrawOrder = UiFixture;

// Draw order runs opposite to the hit list: what is drawn last is in front. A parent comes before
// its children, and a branch is finished before the next sibling starts.
TEST_F(DrawOrder, ListsWhatIsShownBackToFront) {
    // Created before the images on the root canvas but listed after them, because its order of 3
    // is higher.
    Canvas* popup = MakeCanvas("Popup", 3);
    Image* onPopup = MakeImage("OnPopup", popup->transform(), Over());
    Image* a = MakeImage("A", root(), Over());
    Image* b = MakeImage("B", a->transform(), Over());
    Image* hidden = MakeImage("Hidden", root(), Over());
    hidden->SetEnabled(false);
    Image* c = MakeImage("C", root(), Over());
    c->SetRaycastTarget(false);  // drawn, just not hit
    // Compares the whole list, so the disabled image must be absent and no other graphic may
    // appear.
    EXPECT_EQ(Canvas::GraphicsInDrawOrder(), (std::vector<Graphic*>{a, b, c, onPopup}));
}

}  // namespace
}  // namespace kv::test
