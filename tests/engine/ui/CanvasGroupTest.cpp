// Canvas groups: clamping, and the effective values through the parent chain.
#include "tests/engine/ui/UiFixture.h"

#include <limits>

namespace kv::test {
namespace {

using CanvasGroups = UiFixture;

TEST_F(CanvasGroups, AlphaIsKeptWithinZeroAndOneOnEveryWrite) {
    auto* group = GameObject::Create("Panel", root())->AddComponent<CanvasGroup>();
    const float inf = std::numeric_limits<float>::infinity();
    // Pairs of written and kept value. The infinities clamp like other numbers that are too large
    // or too small.
    const std::pair<float, float> cases[] = {
        {1.7f, 1.0f}, {-0.3f, 0.0f}, {0.25f, 0.25f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {inf, 1.0f}, {-inf, 0.0f},
    };
    for (auto [written, kept] : cases) {
        group->SetAlpha(written);
        EXPECT_EQ(group->alpha(), kept) << "written " << written;
    }
    // NaN has no nearest bound, so the write is dropped. Starting from 0.4 tells that apart from a
    // fallback to 0 or 1.
    group->SetAlpha(0.4f);
    group->SetAlpha(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(group->alpha(), 0.4f);
    EXPECT_TRUE(Logged("alpha NaN refused"));
}

// Outer panel > inner panel > leaf image, each panel with a group.
struct ChainCase {
    // Also becomes the test's name suffix, so it must be unique and hold only characters that
    // GoogleTest allows there.
    const char* name;
    float outerAlpha;
    bool outerInteractable, outerBlocks;
    float innerAlpha;
    bool innerInteractable, innerBlocks, innerIgnoresParents, innerEnabled;
    // From here on the fields are expected results, read at the leaf.
    float alpha;
    bool interactable, blocks;
};
// GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

class CanvasGroupChain : public UiFixture, public testing::WithParamInterface<ChainCase> {};

TEST_P(CanvasGroupChain, CombinesTheGroupsAbove) {
    const ChainCase& c = GetParam();
    auto* outer = GameObject::Create("Outer", root())->AddComponent<CanvasGroup>();
    auto* inner = GameObject::Create("Inner", outer->transform())->AddComponent<CanvasGroup>();
    // The leaf has no group of its own, so its values can come only from the panels above it.
    GameObject* leaf = GameObject::Create("Leaf", inner->transform());
    outer->SetAlpha(c.outerAlpha);
    outer->SetInteractable(c.outerInteractable);
    outer->SetBlocksRaycasts(c.outerBlocks);
    inner->SetAlpha(c.innerAlpha);
    inner->SetInteractable(c.innerInteractable);
    inner->SetBlocksRaycasts(c.innerBlocks);
    inner->SetIgnoreParentGroups(c.innerIgnoresParents);
    inner->SetEnabled(c.innerEnabled);

    // The queries are static and take the object, since what counts is the chain from it upwards
    // rather than one group.
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(leaf), c.alpha);
    EXPECT_EQ(CanvasGroup::EffectiveInteractable(leaf), c.interactable);
    EXPECT_EQ(CanvasGroup::EffectiveBlocksRaycasts(leaf), c.blocks);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CanvasGroupChain,
    testing::Values(
        ChainCase{"AlphasMultiply", 0.5f, true, true, 0.5f, true, true, false, true, 0.25f, true, true},
        ChainCase{"OuterNotInteractable", 1.0f, false, true, 1.0f, true, true, false, true, 1.0f, false, true},
        ChainCase{"OuterLetsTapsThrough", 1.0f, true, false, 1.0f, true, true, false, true, 1.0f, true, false},
        ChainCase{"InnerIgnoresOuter", 0.5f, false, false, 0.8f, true, true, true, true, 0.8f, true, true},
        ChainCase{"IgnoringGroupStillAppliesItself", 1.0f, true, true, 0.3f, false, false, true, true, 0.3f,
                  false, false},
        ChainCase{"DisabledInnerCountsForNothing", 0.5f, true, true, 0.0f, false, false, true, false, 0.5f, true,
                  true}),
    [](const testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

TEST_F(CanvasGroups, DrawColourCombinesColourTintAndGroupAlpha) {
    auto* group = GameObject::Create("Panel", root())->AddComponent<CanvasGroup>();
    Image* image = MakeImage("Icon", group->transform(), {0, 0, 10, 10});
    image->SetColor({1.0f, 0.5f, 0.2f, 0.8f});
    image->SetTintColor({0.5f, 1.0f, 1.0f, 0.5f});
    group->SetAlpha(0.5f);
    // Channels multiply: red 1.0 x 0.5 = 0.5 and green 0.5 x 1.0 = 0.5. Alpha also takes the
    // group's share: 0.8 x 0.5 x 0.5 = 0.2.
    Color c = image->drawColor();
    EXPECT_FLOAT_EQ(c.r, 0.5f);
    EXPECT_FLOAT_EQ(c.g, 0.5f);
    EXPECT_FLOAT_EQ(c.b, 0.2f);
    EXPECT_FLOAT_EQ(c.a, 0.2f);
    // The game's own colour is untouched by the tint.
    EXPECT_EQ(image->color(), (Color{1.0f, 0.5f, 0.2f, 0.8f}));
}

TEST_F(CanvasGroups, ControlsBelowShowTheDisabledTintWhileAGroupForbidsInteraction) {
    auto* group = GameObject::Create("Panel", root())->AddComponent<CanvasGroup>();
    Button* button = MakeButton("Button", group->transform(), {0, 0, 100, 100});
    Graphic* image = button->targetGraphic();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->tintColor(), button->colors().normalColor);

    group->SetInteractable(false);
    // IsInteractable includes the groups above, while interactable is the button's own flag, which
    // the group must not overwrite. Otherwise the button could not recover its setting when the
    // group lets go.
    EXPECT_FALSE(button->IsInteractable());
    EXPECT_TRUE(button->interactable());
    // No tick runs in between: a change in the group must reach the tint of the controls below at
    // once.
    EXPECT_EQ(image->tintColor(), button->colors().disabledColor);

    group->SetEnabled(false);  // a disabled group forbids nothing
    EXPECT_TRUE(button->IsInteractable());
    EXPECT_EQ(image->tintColor(), button->colors().normalColor);
}

}  // namespace
}  // namespace kv::test
