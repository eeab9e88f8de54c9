/*
 * Runs the booted game at three screen sizes and checks that the consent form, and then an
 * interstitial ad, cover the whole screen. The fixture turns object paths into screen rectangles
 * and compares them with the size under test. The order matters: the form must be accepted before
 * the ad is loaded and shown.
 */
#include "tests/support/GameFixture.h"

namespace kv {
namespace {

struct ScreenSize {
    int width, height;
};

class AdOverlays : public test::GameFixture, public testing::WithParamInterface<ScreenSize> {
protected:
    // A missing object gives a default rectangle instead of a crash, and ExpectCovers then fails
    // on it.
    Rect On(const std::string& path) {
        GameObject* go = At(path);
        auto* rt = go ? go->GetComponent<RectTransform>() : nullptr;
        return rt ? rt->ScreenRect() : Rect{};
    }
    // Half a pixel of rounding is allowed at each edge: at a width of 1280 the right edge may end
    // at 1279.5.
    static void ExpectCovers(const Rect& r, ScreenSize s, const char* what) {
        EXPECT_LE(r.x, 0.5f) << what;
        EXPECT_LE(r.y, 0.5f) << what;
        EXPECT_GE(r.x + r.width, static_cast<float>(s.width) - 0.5f) << what;
        EXPECT_GE(r.y + r.height, static_cast<float>(s.height) - 0.5f) << what;
    }
    static void ExpectInside(const Rect& r, ScreenSize s, const char* what) {
        EXPECT_GE(r.x, 0.0f) << what;
        EXPECT_GE(r.y, 0.0f) << what;
        EXPECT_LE(r.x + r.width, static_cast<float>(s.width)) << what;
        EXPECT_LE(r.y + r.height, static_cast<float>(s.height)) << what;
    }
};

// Whatever the screen's shape, the consent form and a shown ad hide the game beneath them, and
// the form's title stands on the screen above its question.
TEST_P(AdOverlays, TheConsentFormAndAShownAdCoverTheWholeScreen) {
    const ScreenSize size = GetParam();
    // This has to come before Boot, or an earlier answer could keep the form from appearing.
    ConsentInformation::Reset();  // a first run: the form is asked
    UseAds();
    Screen::SetResolution(size.width, size.height);
    Boot();
    engine->TickFrames(3);
    ASSERT_TRUE(Active("ConsentOverlay"));
    ExpectCovers(On("ConsentOverlay/Panel"), size, "the form's backdrop");
    Text* title = Get<Text>("ConsentOverlay/Title");
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->text().empty());
    const Rect heading = On("ConsentOverlay/Title"), question = On("ConsentOverlay/Message");
    ExpectInside(heading, size, "the title");
    // Larger y is higher on the screen. A question at y 200 with height 100 needs a title whose
    // lower edge is above 250.
    EXPECT_GT(heading.y, question.y + question.height * 0.5f) << "the title stands above the question";
    EXPECT_EQ(Get<Image>("ConsentOverlay/Panel")->color().a, 1.0f) << "nothing shows through the form";

    ASSERT_TRUE(Tap("ConsentOverlay/ButtonAccept"));
    AdPtr ad;
    MobileAds::Load(AdFormat::Interstitial, "test", [&](AdPtr loaded, std::optional<AdError>) { ad = loaded; });
    // The load callback fills ad while the engine runs, so the pointer is checked afterwards.
    engine->RunFor(1.1);
    ASSERT_NE(ad, nullptr);
    ad->Show();
    ASSERT_TRUE(Active("AdOverlay"));
    ExpectCovers(On("AdOverlay/Backdrop"), size, "the ad's backdrop");
    EXPECT_EQ(Get<Image>("AdOverlay/Backdrop")->color(), Color::black);
}

INSTANTIATE_TEST_SUITE_P(Screens, AdOverlays,
                         testing::Values(ScreenSize{1280, 720}, ScreenSize{1024, 768}, ScreenSize{1920, 1080}),
                         [](const testing::TestParamInfo<ScreenSize>& info) {
                             // Gives names such as 1280x720; test names may hold just letters,
                             // digits and underscores.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace kv
