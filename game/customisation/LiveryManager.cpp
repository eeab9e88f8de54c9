/*
 * Takes a picture from the gallery to the truck in two stages. Picking checks the file, shows a
 * scaled preview and holds the accepted bytes in memory; the reward of an ad then writes those
 * bytes to disk, records the path in the preferences and paints the truck from the stored copy.
 * The held bytes link the two stages, so nothing can be kept before a picture has been accepted.
 * Refusals from either stage end in the same markers and problem text.
 */
#include "game/customisation/LiveryManager.h"

#include "game/common/Visibility.h"
#include "game/common/PrefKeys.h"
#include "game/customisation/Reward.h"
#include "game/common/TextureHelper.h"
#include "game/customisation/LiveryImage.h"
#include "game/settings/SoundManager.h"
#include "platform/device.h"
#include "platform/prefs.h"
#include "platform/remote.h"
#include "platform/web.h"

#include <filesystem>

namespace kv {

void LiveryManager::GetLivery() {
    Show(ModalLivery, true);
    // The answer comes through a callback that may outlive this panel, so it holds a Ref and tests
    // it before use.
    Ref<LiveryManager> self = this;
    Gallery::GetImageFromGallery(
        [self](std::optional<std::string> path) {
            if (self) self->OnPicked(std::move(path));
        },
        "Select a PNG image", "image/png");
    SoundManager::playClick();
}

void LiveryManager::OnPicked(std::optional<std::string> path) {
    // No path means nothing was picked; a picture accepted earlier stays as it was.
    if (!path) return;
    LiveryPicture picture = ReadLiveryPicture(*path, /*pickRules=*/true);
    if (!picture.texture) {
        Refuse(picture.problem);
        return;
    }
    // Only the preview is scaled, while the file's own bytes are kept for storing. The picture is
    // known to be square here, so 512 x 512 does not distort it.
    auto preview = TextureHelper::ScaleTexture(*picture.texture, 512, 512);
    if (liveryPreview && preview) liveryPreview->SetSprite(std::make_shared<Sprite>(Sprite{preview->name, preview, {}}));
    liveryPath = *path;
    pickedBytes_ = std::move(picture.bytes);
    Show(tombolGood, true);
    Show(tombolBad, false);
    Log::Info("[LiveryManager] Picture accepted: {} ({} x {})", *path, picture.texture->width(), picture.texture->height());
}

void LiveryManager::Refuse(const std::string& problem) {
    Show(tombolGood, false);
    Show(tombolBad, true);
    if (problemText) problemText->SetText(problem);
    Log::Warning("[LiveryManager] Picture refused: {}", problem);
}

void LiveryManager::TombolRewardedLivery() {
    SoundManager::playClick();
    // Tested before the ad, so that nobody watches one with no picture to keep.
    if (pickedBytes_.empty()) {
        Log::Warning("[LiveryManager] No accepted picture to keep");
        return;
    }
    AfterRewardedAd([self = Ref<LiveryManager>(this)] {
        if (!self) return;
        Show(self->ModalLivery, false);
        if (!self->CopyImageToPersistentDataPath(self->liveryPath)) return;
        // Kept: the ready-made choice gives way only now, so a cancelled ad loses nothing.
        Prefs().DeleteKey(PrefKeys::Indexed(PrefKeys::LiveryReady, self->VehicleID));
        self->LoadLivery();
        SoundManager::playClick();
    });
}

// The path argument only serves the error text; the content comes from pickedBytes_. The
// preference and liveryPath change after the file is in place, so a failed copy leaves the earlier
// entry standing.
bool LiveryManager::CopyImageToPersistentDataPath(const std::string& sourceImagePath) {
    if (pickedBytes_.empty()) {
        Log::Error("Source image file not found: " + sourceImagePath);
        return false;
    }
    std::string error;
    std::string destination = CopyLiveryToData(pickedBytes_, VehicleID, error);
    if (destination.empty()) {
        Log::Error("Failed to copy image: " + error);
        Refuse("The picture could not be saved.");
        return false;
    }
    Prefs().SetString(PrefKeys::Indexed(PrefKeys::Livery, VehicleID), destination);
    Log::Info("Image copied to: " + destination);
    // LoadLivery reads this path, so from here on it loads the copy and no longer the gallery's
    // file.
    liveryPath = destination;
    return true;
}

// An own livery covers body and glass with the same texture. When the file cannot be loaded, both
// materials keep what they show.
void LiveryManager::LoadLivery() {
    auto texture = LoadKeptLivery(liveryPath);
    if (!texture) return;
    if (Material* body = models.Body(VehicleID)) body->SetMainTexture(texture);
    if (Material* glass = models.Glass(VehicleID)) glass->SetMainTexture(texture);
}

// Both keys go, because either one would bring a livery back the next time the stored choice is
// read.
void LiveryManager::ResetLivery() {
    models.ResetToDefault(VehicleID);
    Prefs().DeleteKey(PrefKeys::Indexed(PrefKeys::Livery, VehicleID));
    Prefs().DeleteKey(PrefKeys::Indexed(PrefKeys::LiveryReady, VehicleID));
    SoundManager::playClick();
}

// The remote value wins; the downloadPage field is the fallback when that value is empty. The
// result can still be empty, which DownloadLivery tests.
std::string LiveryManager::DownloadPage() const {
    std::string page = RemoteConfig::GetValue(kDownloadPageKey).StringValue;
    return page.empty() ? downloadPage : page;
}

void LiveryManager::DownloadLivery() {
    std::string page = DownloadPage();
    if (page.empty()) {
        Log::Warning("[LiveryManager] No livery download page is set");
        return;
    }
    Log::Info("[LiveryManager] Livery designs: {}", page);
    WebPages::OpenURL(page);
}

void LiveryManager::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.Field("problem", problemText ? problemText->text() : std::string());
    // Shows the page in effect after the fallback, not the raw field.
    in.Field("downloadPage", DownloadPage());
    in.Field("picked", !pickedBytes_.empty());
    in.Bind("GetLivery", this, &LiveryManager::GetLivery);
    in.Bind("TombolRewardedLivery", this, &LiveryManager::TombolRewardedLivery);
    in.Bind("ResetLivery", this, &LiveryManager::ResetLivery);
    in.Bind("DownloadLivery", this, &LiveryManager::DownloadLivery);
}

}  // namespace kv
