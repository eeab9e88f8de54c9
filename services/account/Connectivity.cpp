/*
 * Answers whether the game counts as online: the simulated-offline switch held in AccountState is
 * asked first, then whether the account server's URL points at this machine, and only then the
 * system's network interfaces.
 */
#include "platform/account.h"
#include "services/account/AccountState.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <regex>

namespace kv {

namespace {

bool NonLoopbackInterfaceUp() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    // An entry without an address has nothing to count and is passed over.
    for (ifaddrs* i = list; i && !up; i = i->ifa_next)
        up = i->ifa_addr && (i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_RUNNING) && !(i->ifa_flags & IFF_LOOPBACK);
    freeifaddrs(list);
    return up;
}

// The embedded server answers on this machine: no network is needed to reach it.
bool ServiceOnThisMachine() {
    // A path after the host and port makes the match fail.
    static const std::regex local(R"(^https?://(127\.[0-9.]+|localhost|\[::1\])(:[0-9]+)?/?$)", std::regex::icase);
    const std::string& url = Account::settings().serverUrl;
    return !url.empty() && std::regex_match(url, local);
}

}  // namespace

bool Connectivity::HasNetworkConnection() {
    if (AccountState::Get().simulatedOffline) return false;
    return ServiceOnThisMachine() || NonLoopbackInterfaceUp();
}

void Connectivity::SimulateOffline(bool offline) { AccountState::Get().simulatedOffline = offline; }

}  // namespace kv
