// The gallery picker's state (one per engine) and the desktop's in-game picker screen: a
// canvas of thumbnails of the pictures folder, built over the active scene while a pick is open.
#include "platform/device.h"

#include "engine/core/Engine.h"
#include "engine/ui/UiInternal.h"
#include "platform/rendering.h"
#include "platform/ui.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace kv {

namespace {

constexpr int kMaxThumbnails = 24;
constexpr int kThumbPixels = 96;
// 16 MiB; Thumbnail does not read a larger file.
constexpr std::uintmax_t kMaxThumbnailFile = 16u * 1024u * 1024u;

struct GalleryState : EngineService {
    // Set exactly while a pick is open, which is what isPicking reports.
    Gallery::Answer pending;
    // A picture provided while no pick was open, kept for the next one. It holds a single path, so
    // a later one replaces it.
    std::optional<std::string> queued;
    bool inGame = false;
    Ref<GameObject> screen;
};

GalleryState& State() { return Engine::Current().Service<GalleryState>(); }

void CloseScreen(GalleryState& s) {
    if (s.screen) Object::Destroy(s.screen.get());
    s.screen = nullptr;
}

// Every pick ends here, with no path meaning that nothing was chosen. The state is cleared before
// the answer runs, so the answer may open a new pick without this one wiping it. The explicit null
// is needed because a moved-from callable need not be empty.
void Deliver(std::optional<std::string> path) {
    GalleryState& s = State();
    CloseScreen(s);
    auto answer = std::move(s.pending);
    s.pending = nullptr;
    if (answer) answer(std::move(path));
}

using uicore::MakeBox;

Text* Label(GameObject* go, std::string text, int size) {
    auto* t = go->AddComponent<Text>();
    t->SetText(std::move(text));
    t->SetFontSize(size);
    t->SetAlignment(TextAnchor::MiddleCenter);
    // Labels let pointer hits through; the one on the cancel button covers it completely and would
    // otherwise be in the way.
    t->SetRaycastTarget(false);
    return t;
}

// A small copy by nearest sampling: thumbnails only need to be recognisable.
std::shared_ptr<Texture2D> Thumbnail(const fs::path& file) {
    std::error_code ec;
    // The error code covers a file that vanished or cannot be examined; the caller then shows a
    // grey cell.
    if (fs::file_size(file, ec) > kMaxThumbnailFile || ec) return nullptr;
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Texture2D full(2, 2);
    if (!full.LoadImage(bytes)) return nullptr;
    auto thumb = std::make_shared<Texture2D>(kThumbPixels, kThumbPixels, TextureFormat::RGBA32);
    // Multiplying before dividing keeps the integer maths exact enough: for a picture 960 wide, x
    // = 95 reads column 95 * 960 / 96 = 950, still inside. Both axes scale on their own, so the
    // picture is stretched to a square.
    for (int y = 0; y < kThumbPixels; ++y)
        for (int x = 0; x < kThumbPixels; ++x)
            thumb->SetPixel(x, y, full.GetPixel(x * full.width() / kThumbPixels, y * full.height() / kThumbPixels));
    thumb->Apply();
    thumb->name = file.filename().string();
    return thumb;
}

// A folder that is missing or cannot be opened gives an empty list, since the iterator then starts
// at its end.
std::vector<fs::path> Pictures(const std::string& mimeType) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(Gallery::PicturesFolder(), ec)) {
        if (!entry.is_regular_file(ec)) continue;
        std::string ext = entry.path().extension().string();
        // The unsigned parameter matters: tolower is undefined for negative values, which a plain
        // char can hold for non-ASCII bytes.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        bool png = ext == ".png";
        bool jpeg = ext == ".jpg" || ext == ".jpeg";
        // Only the exact type "image/png" shuts out JPEG files; other types, "image/jpeg"
        // included, list both kinds.
        if (png || (jpeg && mimeType != "image/png")) out.push_back(entry.path());
    }
    // Sorting comes before the cut, so the pictures kept are the first by path, not whichever the
    // folder listed first.
    std::sort(out.begin(), out.end());
    if (out.size() > kMaxThumbnails) out.resize(kMaxThumbnails);
    return out;
}

void BuildScreen(GalleryState& s, const std::string& title, const std::string& mimeType) {
    auto* root = GameObject::Create("GalleryPicker");
    root->AddComponent<RectTransform>();
    auto* canvas = root->AddComponent<Canvas>();
    canvas->SetSortingOrder(90);
    auto* back = MakeBox("Background", root->transform(), {0.5f, 0.5f}, {0, 0}, {1920, 1080});
    back->AddComponent<Image>()->SetColor({0.05f, 0.06f, 0.08f, 0.96f});
    Label(MakeBox("Title", root->transform(), {0.5f, 1}, {0, -70}, {1400, 80}), title, 48);
    Label(MakeBox("Hint", root->transform(), {0.5f, 1}, {0, -140}, {1600, 50}),
          "From " + Gallery::PicturesFolder() + ", or drop a picture on the window", 26);
    auto files = Pictures(mimeType);
    if (files.empty()) Label(MakeBox("Empty", root->transform(), {0.5f, 0.5f}, {0, 0}, {1400, 60}), "No pictures found", 36);
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Seven cells to a row, centred on x = 0. Picture 9 falls in column 2 of row 1: x = -780 +
        // 520 = -260 and y = 280 - 250 = 30.
        float x = -780.0f + 260.0f * static_cast<float>(i % 7);
        float y = 280.0f - 250.0f * static_cast<float>(i / 7);
        auto* cell = MakeBox("Picture_" + std::to_string(i), root->transform(), {0.5f, 0.5f}, {x, y}, {220, 220});
        auto* image = cell->AddComponent<Image>();
        image->SetColor(Color::white);
        // A picture without a thumbnail still gets its button and can be chosen.
        if (auto thumb = Thumbnail(files[i])) image->SetSprite(std::make_shared<Sprite>(Sprite{thumb->name, thumb, {}}));
        else image->SetColor({0.3f, 0.3f, 0.3f, 1});
        std::string path = files[i].string();
        cell->AddComponent<Button>()->onClick.AddListener([path] { Deliver(path); });
        Label(MakeBox("Name", cell->transform(), {0.5f, 0}, {0, -22}, {240, 36}), files[i].filename().string(), 20);
    }
    auto* cancel = MakeBox("ButtonCancel", root->transform(), {0.5f, 0}, {0, 90}, {360, 100});
    cancel->AddComponent<Image>()->SetColor({0.16f, 0.45f, 0.78f, 1});
    cancel->AddComponent<Button>()->onClick.AddListener([] { Gallery::Cancel(); });
    Label(MakeBox("Text", cancel->transform(), {0.5f, 0.5f}, {0, 0}, {360, 100}), "Cancel", 36);
    // Kept so that Deliver can remove the screen however the pick ends.
    s.screen = root;
}

}  // namespace

// Only one pick is open at a time: an earlier one is first answered with no path. A queued picture
// answers the new one before this call returns. Without the in-game screen, the pick simply waits
// for Provide or Cancel.
void Gallery::GetImageFromGallery(Answer answer, std::string title, std::string mimeType) {
    GalleryState& s = State();
    if (s.pending) Deliver(std::nullopt);
    s.pending = std::move(answer);
    if (s.queued) {
        auto path = std::move(s.queued);
        // Moving from an optional leaves it engaged, so without the reset the next pick would be
        // answered from an emptied string.
        s.queued.reset();
        Deliver(std::move(path));
        return;
    }
    if (s.inGame) BuildScreen(s, title, mimeType);
}

bool Gallery::isPicking() { return static_cast<bool>(State().pending); }

void Gallery::Provide(std::string path) {
    GalleryState& s = State();
    if (s.pending) Deliver(std::move(path));
    else s.queued = std::move(path);
}

// Without an open pick this does nothing, and a queued picture stays queued.
void Gallery::Cancel() {
    if (State().pending) Deliver(std::nullopt);
}

void Gallery::SetInGamePicker(bool enabled) { State().inGame = enabled; }

// An empty variable counts as unset; with neither set, the result is "./Pictures".
std::string Gallery::PicturesFolder() {
    if (const char* xdg = std::getenv("XDG_PICTURES_DIR"); xdg && *xdg) return xdg;
    const char* home = std::getenv("HOME");
    return (fs::path(home && *home ? home : ".") / "Pictures").string();
}

}  // namespace kv
