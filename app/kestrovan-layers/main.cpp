// kestrovan-layers: checks that every source file includes only what its layer may use: the game
// logic sees the platform API only, the platform API sees nothing below it, lower layers never
// reach up, no backend header reaches the logic. Prints each break as FILE:LINE: error: ... and
// exits 1 when there is one; the build runs it whenever a source changes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Rule {
    std::string_view folder;                 ///< files under this folder of the source tree
    std::vector<std::string_view> only;      ///< project includes they may use (empty: any but `never`)
    std::vector<std::string_view> never;     ///< project includes they may not use
    std::vector<std::string_view> noSystem;  ///< library headers they may not include (prefixes)
};

// The backends stay behind the platform API: none of their headers in the logic or the API.
const std::vector<std::string_view> kBackendHeaders = {"SDL", "bullet/", "btBullet", "BulletCollision/",
                                                       "BulletDynamics/", "LinearMath/", "sqlite3", "enet/",
                                                       "curl/", "GL/", "epoxy/", "httplib"};

const std::vector<Rule> kRules = {
    {"platform/", {"platform/"}, {}, kBackendHeaders},
    {"game/", {"game/", "platform/"}, {}, kBackendHeaders},
    {"engine/", {}, {"game/", "content/", "services/", "app/", "server/", "tests/", "bench/"}, {}},
    // A service client may start our own server in-process: the embedded default.
    {"services/", {}, {"game/", "content/", "app/", "tests/", "bench/"}, {}},
    {"protocol/", {}, {"engine/", "game/", "services/", "content/", "app/", "server/", "tests/", "bench/"}, {}},
    {"server/", {}, {"game/", "content/", "app/", "tests/", "bench/"}, {}},
    {"tools/world/", {}, {"game/", "content/", "app/", "server/", "tests/", "bench/"}, {}},
    {"content/", {}, {"app/", "server/", "tests/", "bench/"}, {}},
    {"app/", {}, {"tests/", "bench/"}, {}},
    {"testing/", {}, {"tests/", "bench/"}, {}},
    {"bench/", {}, {"tests/"}, {}},
};

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

std::string Join(const std::vector<std::string_view>& parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? (i + 1 == parts.size() ? " and " : ", ") : "") + std::string(parts[i]);
    return out;
}

// The reason an include breaks the rule, or empty when it is allowed.
std::string Break(const Rule& rule, bool quoted, std::string_view header) {
    if (!quoted) {
        for (std::string_view lib : rule.noSystem)
            if (StartsWith(header, lib))
                return std::string(rule.folder) + " includes no backend header (<" + std::string(header) +
                       ">): backends stay behind platform/";
        return {};
    }
    // A bare name ("Foo.h") is the file's own folder.
    if (header.find('/') == std::string_view::npos) return {};
    if (!rule.only.empty()) {
        for (std::string_view allowed : rule.only)
            if (StartsWith(header, allowed)) return {};
        return std::string(rule.folder) + " includes only " + Join(rule.only) + ", not \"" + std::string(header) + "\"";
    }
    for (std::string_view banned : rule.never)
        if (StartsWith(header, banned))
            return std::string(rule.folder) + " never includes " + std::string(banned) + " (\"" + std::string(header) +
                   "\")";
    return {};
}

int CheckFile(const fs::path& root, const fs::path& file, const Rule& rule) {
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::ifstream in(file);
    std::string line, relative = fs::relative(file, root).generic_string();
    int number = 0, breaks = 0;
    std::smatch m;
    while (std::getline(in, line)) {
        ++number;
        if (!std::regex_search(line, m, include)) continue;
        std::string header = m[2].str();
        // A relative path ("../engine/x.h") is named from the source root like every other include.
        if (StartsWith(header, "./") || StartsWith(header, "../"))
            header = fs::relative((file.parent_path() / header).lexically_normal(), root).generic_string();
        std::string why = Break(rule, m[1] == "\"", header);
        if (why.empty()) continue;
        std::printf("%s:%d: error: %s\n", relative.c_str(), number, why.c_str());
        ++breaks;
    }
    return breaks;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kestrovan-layers SOURCE_ROOT\n");
        return 2;
    }
    const fs::path root = argv[1];
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        std::fprintf(stderr, "kestrovan-layers: %s is not a folder\n", root.string().c_str());
        return 2;
    }
    int breaks = 0, files = 0;
    for (const Rule& rule : kRules) {
        const fs::path folder = root / rule.folder;
        if (!fs::is_directory(folder, ec)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".hpp" && ext != ".inl")) continue;
            ++files;
            breaks += CheckFile(root, entry.path(), rule);
        }
        if (ec) {
            std::fprintf(stderr, "kestrovan-layers: cannot read %s: %s\n", folder.string().c_str(),
                         ec.message().c_str());
            return 2;
        }
    }
    if (breaks) {
        std::printf("kestrovan-layers: %d include(s) break the layer rules in %d file(s) checked\n", breaks, files);
        return 1;
    }
    return 0;
}
