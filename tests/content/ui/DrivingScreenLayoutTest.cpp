// The driving screen keeps its controls apart: nothing the player sees or taps lies over another
// control, and everything stays on the screen, at the window sizes players use.
#include "game/cameras/CameraController.h"
#include "game/common/PrefKeys.h"
#include "game/horns/BasuriControl.h"
#include "game/vehicle/ButtonManager.h"
#include "game/vehicle/Transmission.h"
#include "tests/support/OnlinePlayFixture.h"

#include <sstream>

namespace kv::test {
namespace {

/// One thing on the screen: a direct child of a full-screen layer (a canvas, the controls
/// panel, the walking panel ...) and every graphic drawn under it.
struct Widget {
    std::string path;
    Rect rect;  ///< screen pixels, the union of what it draws
};

bool CoversScreen(const Rect& r) {
    return r.width >= 0.9f * static_cast<float>(Screen::width()) && r.height >= 0.9f * static_cast<float>(Screen::height());
}

/// What the player sees now, grouped into widgets. Full-screen backings and fades are layers, not
/// widgets; a graphic neither drawn nor taking taps (a clear fade) does not count.
std::vector<Widget> DrawnWidgets() {
    std::vector<Widget> widgets;
    for (Graphic* graphic : Canvas::GraphicsInDrawOrder()) {
        const RectTransform* rt = graphic->rectTransform();
        if (!rt) continue;
        const Rect r = rt->ScreenRect();
        if (CoversScreen(r) || r.width <= 0 || r.height <= 0) continue;
        if (graphic->drawColor().a <= 0.0f && !graphic->raycastTarget()) continue;
        // Up to the last ancestor below a full-screen layer.
        const GameObject* root = graphic->gameObject();
        for (const Transform* parent = root->transform()->parent(); parent; parent = parent->parent()) {
            const auto* prt = parent->gameObject()->GetComponent<RectTransform>();
            if (!prt || parent->gameObject()->GetComponent<Canvas>() || CoversScreen(prt->ScreenRect())) break;
            root = parent->gameObject();
        }
        const std::string path = root->Path();
        auto it = std::find_if(widgets.begin(), widgets.end(), [&](const Widget& w) { return w.path == path; });
        if (it == widgets.end()) {
            widgets.push_back({path, r});
            continue;
        }
        const float x0 = std::min(it->rect.xMin(), r.xMin()), y0 = std::min(it->rect.yMin(), r.yMin());
        it->rect = Rect::MinMaxRect(x0, y0, std::max(it->rect.xMax(), r.xMax()), std::max(it->rect.yMax(), r.yMax()));
    }
    return widgets;
}

std::string Describe(const Widget& w) {
    std::ostringstream out;
    out << w.path << " [" << w.rect.xMin() << ".." << w.rect.xMax() << " x " << w.rect.yMin() << ".." << w.rect.yMax()
        << "]";
    return out.str();
}

/// Every pair that shares more than a pixel, and every widget that leaves the screen.
std::vector<std::string> LayoutFaults() {
    std::vector<std::string> faults;
    const std::vector<Widget> widgets = DrawnWidgets();
    const Rect screen{0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        const Rect& a = widgets[i].rect;
        if (a.xMin() < screen.xMin() - 1 || a.yMin() < screen.yMin() - 1 || a.xMax() > screen.xMax() + 1 ||
            a.yMax() > screen.yMax() + 1)
            faults.push_back("off the screen: " + Describe(widgets[i]));
        for (std::size_t j = i + 1; j < widgets.size(); ++j) {
            const Rect& b = widgets[j].rect;
            const float w = std::min(a.xMax(), b.xMax()) - std::max(a.xMin(), b.xMin());
            const float h = std::min(a.yMax(), b.yMax()) - std::max(a.yMin(), b.yMin());
            if (w > 1.0f && h > 1.0f) faults.push_back(Describe(widgets[i]) + " overlaps " + Describe(widgets[j]));
        }
    }
    return faults;
}

struct Size {
    int width, height;
};
constexpr Size kSizes[] = {{1280, 720}, {1920, 1080}, {1024, 768}};

std::string Faults(const char* screen) {
    std::ostringstream out;
    for (Size size : kSizes) {
        Screen::SetResolution(size.width, size.height);
        for (const std::string& fault : LayoutFaults())
            out << screen << " at " << size.width << "x" << size.height << ": " << fault << "\n";
    }
    return out.str();
}

class DrivingScreenLayout : public OnlinePlayFixture {
protected:
    ~DrivingScreenLayout() override { Screen::SetResolution(Screen::kDefaultWidth, Screen::kDefaultHeight); }

    /// Every horn set unlocked, so that the horn panel shows with all its rows.
    void UnlockHorns() {
        for (const char* set : {"Sirene", "TeloletV3", "TeloletV4", "TeloletViral1", "TeloletViral2", "TeloletViral3"})
            Prefs().SetInt(BasuriControl::UnlockKey(set, 0), PrefKeys::kUnlocked);
    }
    /// The offline driving screen with everything it can show at once: the horn panel, the
    /// handbrake warning and the interface billboard.
    void OpenOffline(const char* scheme) {
        UnlockHorns();
        Prefs().SetString(PrefKeys::Controller, scheme);
        OpenPlay("Offline");
        engine->RunFor(3.0);
        ASSERT_TRUE(Active("CanvasOffline/PanelKontrol"));
        Get<Transmission>("CanvasOffline/PanelKontrol")->warningBrake->SetActive(true);
    }
};

TEST_F(DrivingScreenLayout, NoControlOfTheOfflineDrivingScreenLiesOverAnother) {
    OpenOffline("Steer");
    EXPECT_EQ(Faults("chase view"), "");
    FindObjectOfType<CameraController>()->SetModeIndex(0);
    engine->RunFor(0.2);
    ASSERT_TRUE(Active("CanvasOffline/CameraLooks"));
    EXPECT_EQ(Faults("cab view"), "");
}

TEST_F(DrivingScreenLayout, NoControlOfTheArrowSchemeLiesOverAnother) {
    OpenOffline("Arrow");
    ASSERT_TRUE(Active("CanvasOffline/PanelKontrol/Arrows"));
    EXPECT_EQ(Faults("arrows"), "");
}

TEST_F(DrivingScreenLayout, NoControlOfTheWalkingScreenLiesOverAnother) {
    OpenOffline("Steer");
    Get<ButtonManager>("Managers/ButtonManager")->TombolWalk();
    engine->RunFor(1.0);
    ASSERT_TRUE(Active("CanvasOffline/PanelWalk"));
    ASSERT_FALSE(Active("CanvasOffline/PanelKontrol"));
    EXPECT_EQ(Faults("on foot"), "");
}

TEST_F(DrivingScreenLayout, NoControlOfTheOnlineDrivingScreenLiesOverAnother) {
    ASSERT_NE(OpenRoom("Konvoi"), nullptr);
    ASSERT_TRUE(Run([this] { return Active("CanvasOnline/PanelKontrol") && Active("CanvasOnline/RoomPanel"); }));
    engine->RunFor(1.0);
    EXPECT_EQ(Faults("online"), "");
}

}  // namespace
}  // namespace kv::test
