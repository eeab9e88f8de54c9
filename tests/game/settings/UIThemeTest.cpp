/*
 * Checks how a theme record is painted onto buttons and headers, along with the small panel
 * components that share the menu. The manager paints the button lists it is given, while a header
 * paints itself when it starts, using the manager's record if there is one. The scene tests
 * compare against a distinctive authored look, so anything the theme should leave alone shows up
 * as unchanged. The last fixture boots the real menu and compares its widgets with the registered
 * record.
 */
#include "tests/support/GameFixture.h"

#include "engine/render/Font.h"
#include "game/settings/OnGameobjectDisabled.h"
#include "game/settings/TogglePanel.h"
#include "game/settings/UIHeader.h"
#include "game/settings/UIThemeManager.h"

namespace kv {
namespace {

// Matches no colour the themes in these tests paint with, so finding it afterwards proves that
// nothing was painted.
const Color kAuthored{0.3f, 0.6f, 0.1f, 1.0f};

class UITheme : public test::SceneFixture {
protected:
    // Builds a button the way the painters expect to find it: the image on the same object and the
    // label on a child. The label's size of 40 differs from the theme's sizes, so a change of size
    // is visible.
    static Button* MakeButton(const char* name, std::shared_ptr<const Sprite> sprite = nullptr) {
        auto* go = GameObject::Create(name);
        go->AddComponent<RectTransform>();
        auto* image = go->AddComponent<Image>();
        image->SetColor(kAuthored);
        image->SetSprite(std::move(sprite));
        auto* label = GameObject::Create("Text", go->transform())->AddComponent<Text>();
        label->SetFontSize(40);
        return go->AddComponent<Button>();
    }
    // Only the navigation bar and the modal buttons get a sprite here. The other sprites and the
    // colour of the "no" button stay at the record's defaults, and tests below rely on that.
    static std::shared_ptr<UIThemeConfig> Theme() {
        auto theme = std::make_shared<UIThemeConfig>();
        theme->NavbarColor = {1, 0, 0, 1};
        theme->MainColor = {0, 1, 0, 1};
        theme->buttonFontSize = 20;
        theme->buttonFont = "DejaVuSans-Bold";
        theme->headerFontSize = 30;
        theme->headerFont = "DejaVuSansCondensed-Bold";
        theme->NavbarButtonImage = std::make_shared<const Sprite>(Sprite{"Navbar"});
        theme->modalButtonImage = std::make_shared<const Sprite>(Sprite{"Modal"});
        return theme;
    }
    static Color ColorOf(Button* b) { return b->GetComponent<Image>()->color(); }
    // Returns the bare pointer so that tests can check for the very same sprite object, not just
    // an equal name. The image keeps the ownership.
    static const Sprite* SpriteOf(Button* b) { return b->GetComponent<Image>()->sprite().get(); }
};

TEST_F(UITheme, PaintersColourEachListAndSetOnlyTheSpritesTheThemeHas) {
    auto authoredSprite = std::make_shared<const Sprite>(Sprite{"Authored"});
    Button* nav = MakeButton("Nav");
    Button* side = MakeButton("Side", authoredSprite);
    Button* main = MakeButton("Main", authoredSprite);
    Button* arrow = MakeButton("Arrow", authoredSprite);
    Button* gone = MakeButton("Gone");
    Object::DestroyImmediate(gone->gameObject());

    auto* manager = GameObject::Create("UIThemeManager")->AddComponent<UIThemeManager>();
    manager->themeConfig = Theme();
    // A destroyed button and an empty slot share the list with a live one; painting has to step
    // over both without touching them.
    manager->navbarButtons = {nav, Ref<Button>(gone), nullptr};
    manager->sidebarButtons = {side};
    manager->mainButtons = {main};
    manager->ArrowButtons = {arrow};
    // Called directly, so the painting is checked without waiting for the manager to start.
    manager->ApplyThemeInEditor();

    EXPECT_EQ(ColorOf(nav), (Color{1, 0, 0, 1}));
    EXPECT_EQ(SpriteOf(nav)->name, "Navbar");
    EXPECT_EQ(nav->GetComponentInChildren<Text>()->fontSize(), 20);
    EXPECT_EQ(nav->GetComponentInChildren<Text>()->font(), "DejaVuSans-Bold");
    EXPECT_EQ(side->GetComponentInChildren<Text>()->font(), "") << "only the navigation bar's labels take the face";
    EXPECT_EQ(ColorOf(side), (Color{0, 1, 0, 1}));
    EXPECT_EQ(SpriteOf(side), authoredSprite.get()) << "a theme without a side-bar sprite changes only the colour";
    EXPECT_EQ(SpriteOf(main), authoredSprite.get());
    EXPECT_EQ(ColorOf(arrow), (Color{0, 1, 0, 1}));
    EXPECT_EQ(SpriteOf(arrow), authoredSprite.get()) << "arrows take the colour alone";
}

TEST_F(UITheme, AHeaderWithoutAThemeManagerKeepsItsAuthoredLook) {
    auto* go = GameObject::Create("Header");
    auto* header = go->AddComponent<UIHeader>();
    header->headerImage = go->AddComponent<Image>();
    header->headerImage->SetColor(kAuthored);
    header->buttonNo = MakeButton("No");
    // The header does its painting when it starts, which happens in this tick. Without it the
    // colours would be unchanged for the wrong reason.
    engine->Tick();
    EXPECT_EQ(header->headerImage->color(), kAuthored);
    EXPECT_EQ(ColorOf(header->buttonNo), kAuthored);
}

TEST_F(UITheme, AHeaderPaintsItselfFromTheThemeWhenItStarts) {
    // The manager and its record are in place before the tick that starts the header, because the
    // header looks for them at that moment.
    auto* manager = GameObject::Create("UIThemeManager")->AddComponent<UIThemeManager>();
    manager->themeConfig = Theme();
    auto* go = GameObject::Create("Header");
    go->AddComponent<RectTransform>();
    auto* header = go->AddComponent<UIHeader>();
    header->headerImage = go->AddComponent<Image>();
    header->headerText = GameObject::Create("Title", go->transform())->AddComponent<Text>();
    header->buttonYes = MakeButton("Yes");
    header->buttonNo = MakeButton("No");
    engine->Tick();
    EXPECT_EQ(header->headerImage->color(), (Color{0, 1, 0, 1}));
    EXPECT_EQ(header->headerText->fontSize(), 30);
    EXPECT_EQ(header->headerText->font(), "DejaVuSansCondensed-Bold");
    EXPECT_EQ(ColorOf(header->buttonYes), (Color{0, 1, 0, 1}));
    // The theme built above sets no colour for this button, so the grey is the record's own
    // default.
    EXPECT_EQ(ColorOf(header->buttonNo), (Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(SpriteOf(header->buttonNo)->name, "Modal");
}

TEST_F(UITheme, AThemeWithoutFacesKeepsTheAuthoredOnes) {
    Button* nav = MakeButton("Nav");
    nav->GetComponentInChildren<Text>()->SetFont("DejaVuSansCondensed-Bold");
    auto* manager = GameObject::Create("UIThemeManager")->AddComponent<UIThemeManager>();
    auto theme = Theme();
    // An empty face name means "leave the font alone", not "clear it". The sizes stay set, which
    // shows that face and size are applied independently.
    theme->buttonFont.clear();
    theme->headerFont.clear();
    manager->themeConfig = theme;
    manager->navbarButtons = {nav};
    manager->ApplyThemeInEditor();
    EXPECT_EQ(nav->GetComponentInChildren<Text>()->font(), "DejaVuSansCondensed-Bold");
    EXPECT_EQ(nav->GetComponentInChildren<Text>()->fontSize(), 20) << "the size applies all the same";

    auto* go = GameObject::Create("Header");
    go->AddComponent<RectTransform>();
    auto* header = go->AddComponent<UIHeader>();
    header->headerText = GameObject::Create("Title", go->transform())->AddComponent<Text>();
    header->headerText->SetFont("DejaVuSans-Bold");
    engine->Tick();
    EXPECT_EQ(header->headerText->font(), "DejaVuSans-Bold");
}

TEST_F(UITheme, OneInstanceAndAMissingRecordIsReported) {
    auto* first = GameObject::Create("First")->AddComponent<UIThemeManager>();
    // Held through a Ref because the object is going to be destroyed: a Ref then compares equal to
    // null, where a plain pointer would dangle.
    Ref<GameObject> second = GameObject::Create("Second");
    second->AddComponent<UIThemeManager>();
    // The duplicate is resolved during this tick; until then both objects exist.
    engine->Tick();
    EXPECT_EQ(UIThemeManager::Instance.get(), first);
    EXPECT_EQ(second, nullptr) << "the later copy destroyed itself";

    // This bare scene has no theme record to find, so the search must leave the field null and log
    // the failure.
    first->AutoDetectTheme();
    EXPECT_EQ(first->themeConfig, nullptr);
    // The message is Indonesian for "UIThemeConfig.asset was not found in Resources!" and must
    // match the logged text exactly.
    EXPECT_TRUE(Logged("UIThemeConfig.asset tidak ditemukan di Resources!"));
    first->ApplyThemeInEditor();  // nothing to paint with: nothing happens
}

TEST_F(UITheme, TogglePanelFlipsItsPanelAndHidingRaisesTheEvent) {
    auto* panel = GameObject::Create("DropDown");
    auto raised = std::make_shared<int>(0);  // the listener outlives this body: teardown disables too
    panel->AddComponent<OnGameobjectDisabled>()->OnDisabledEvent.AddListener([raised] { ++*raised; });
    auto* toggle = GameObject::Create("Toggle")->AddComponent<TogglePanel>();
    toggle->dropDownPanelObj = panel;
    toggle->Button_ToggleDropDownPanel();
    EXPECT_FALSE(panel->activeSelf());
    // The event fires as the panel goes from shown to hidden. The second toggle shows it again,
    // and the count staying at 1 proves that enabling raises nothing.
    EXPECT_EQ(*raised, 1);
    toggle->Button_ToggleDropDownPanel();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(*raised, 1);
}

class MenuTheme : public test::GameFixture {};

TEST_F(MenuTheme, TheMenuButtonsAndHeadersWearTheRegisteredTheme) {
    Boot();
    engine->Tick();
    // The expected values are read from the same record the menu uses, so restyling the theme does
    // not break this test.
    auto theme = Resources::Load<UIThemeConfig>("UIThemeConfig");
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(Get<Image>("CanvasMenu/HomePanel/ButtonDriver")->color(), theme->NavbarColor);
    EXPECT_EQ(Get<Image>("CanvasMenu/HomePanel/ControlPanel/ButtonSteer")->color(), theme->MainColor);
    EXPECT_EQ(Get<Image>("CanvasMenu/HomePanel/ButtonPlay")->color(), theme->MainColor);
    // The label's size is an integer, so the theme's value is converted before the comparison.
    EXPECT_EQ(Get<Text>("CanvasMenu/HomePanel/ButtonDriver/Text")->fontSize(), static_cast<int>(theme->buttonFontSize));
    EXPECT_FALSE(theme->buttonFont.empty());
    EXPECT_EQ(Get<Text>("CanvasMenu/HomePanel/ButtonDriver/Text")->font(), theme->buttonFont);

    Get<MenuManager>("MenuManager")->TombolSetting();
    // The settings header paints itself on starting, so the panel must be opened and given a tick
    // before its colours can be checked.
    engine->Tick();
    EXPECT_EQ(Get<Image>("CanvasMenu/SettingPanel/Header/ButtonClose")->color(), theme->buttonColorNo);
    EXPECT_EQ(Get<Image>("CanvasMenu/SettingPanel/Header")->color(), theme->MainColor);
    EXPECT_FALSE(theme->headerFont.empty());
    EXPECT_EQ(Get<Text>("CanvasMenu/SettingPanel/Header/Title")->font(), theme->headerFont);
    // A face name the engine does not know would still pass the comparisons above, since they only
    // match strings.
    EXPECT_TRUE(Font::IsKnown(theme->buttonFont) && Font::IsKnown(theme->headerFont)) << "faces the engine has";
}

}  // namespace
}  // namespace kv
