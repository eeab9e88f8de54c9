#pragma once
// Device services: the photo-gallery picker and runtime permissions.
//
// On the desktop the picker is an in-game screen listing the pictures of the player's
// pictures folder ($XDG_PICTURES_DIR, else ~/Pictures) as thumbnails; a file dropped on the
// window answers it too. Headless, the console's `gallery FILE` answers the open pick, or the
// next one when none is open. Answers arrive on the main thread.
#include <functional>
#include <optional>
#include <string>

namespace kv {

class Gallery {
public:
    /// The picked file's path, or nothing when the player cancelled.
    using Answer = std::function<void(std::optional<std::string> path)>;

    /// Opens the picker with a title and the MIME type of the files it offers ("image/png").
    /// A pick still open is cancelled first.
    static void GetImageFromGallery(Answer answer, std::string title, std::string mimeType);
    static bool isPicking();
    /// Answers the open pick with `path`, or keeps it for the next pick.
    static void Provide(std::string path);
    /// Ends the open pick with no file.
    static void Cancel();
    /// Whether picks show the in-game picker screen (the desktop game) or wait for Provide.
    static void SetInGamePicker(bool enabled);
    /// The folder the in-game picker lists.
    static std::string PicturesFolder();
};

/// Runtime permissions as a phone asks for them. The desktop has nothing to ask: it answers
/// every request at once as granted and says so in the log.
class Permission {
public:
    static bool HasUserAuthorizedPermission(const std::string& permission);
    struct Callbacks {
        std::function<void(const std::string&)> PermissionGranted;
        std::function<void(const std::string&)> PermissionDenied;
        std::function<void(const std::string&)> PermissionDeniedAndDontAskAgain;
    };
    static void RequestUserPermission(const std::string& permission, const Callbacks& callbacks);
};

}  // namespace kv
