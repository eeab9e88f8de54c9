/*
 * Grants each permission the moment it is requested and remembers it in a set held by the current
 * engine.
 */
#include "platform/device.h"

#include "engine/core/Engine.h"
#include "platform/log.h"

#include <set>

namespace kv {

namespace {
struct Granted final : EngineService {
    std::set<std::string> permissions;
};
}  // namespace

bool Permission::HasUserAuthorizedPermission(const std::string& permission) {
    return Engine::Current().Service<Granted>().permissions.contains(permission);
}

void Permission::RequestUserPermission(const std::string& permission, const Callbacks& callbacks) {
    Log::Info("[Device] The desktop answers the request for {}: granted", permission);
    // Stored before the callback runs, so a handler that checks the permission again already finds
    // it.
    Engine::Current().Service<Granted>().permissions.insert(permission);
    if (callbacks.PermissionGranted) callbacks.PermissionGranted(permission);
}

}  // namespace kv
