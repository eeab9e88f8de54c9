#pragma once
// Runtime permissions as a phone asks for them. The desktop has nothing to ask: it answers
// every request at once as granted and says so in the log.
#include <functional>
#include <string>

namespace kv {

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
