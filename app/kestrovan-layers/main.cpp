// kestrovan-layers: checks that every source file includes only what its folder may use, as the
// rules in rules.txt beside this file say: an allow-list for every folder (a folder without one is
// refused), the edges between the game's subsystems, and no include loop between folders beyond
// the ones the rules name. Prints each break as FILE:LINE: error: ... and exits 1 when there is
// one; the build runs it whenever a source or the rules change.
#include "app/kestrovan-layers/Diagnostics.h"
#include "app/kestrovan-layers/LayerCheck.h"
#include "app/kestrovan-layers/LayerRules.h"
#include "app/kestrovan-layers/SourceTree.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using namespace kv::layers;

namespace {
constexpr const char* kRulesInTree = "app/kestrovan-layers/rules.txt";
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--rules") == 0)) {
        std::fprintf(stderr, "usage: kestrovan-layers SOURCE_ROOT [--rules FILE]   (default FILE: SOURCE_ROOT/%s)\n",
                     kRulesInTree);
        return 2;
    }
    const fs::path root = argv[1];
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        std::fprintf(stderr, "kestrovan-layers: %s is not a folder\n", root.string().c_str());
        return 2;
    }
    const fs::path rulesPath = argc == 4 ? fs::path(argv[3]) : root / kRulesInTree;
    std::ifstream rulesFile(rulesPath);
    if (!rulesFile) {
        std::fprintf(stderr, "kestrovan-layers: cannot read the rules %s\n", rulesPath.string().c_str());
        return 2;
    }
    // Named from the root when it lies in the tree, as every other place is.
    std::string rulesName = rulesPath.lexically_relative(root).generic_string();
    if (rulesName.empty() || rulesName.starts_with("..")) rulesName = rulesPath.generic_string();

    Diagnostics out;
    const LayerRules rules = LayerRules::Parse(rulesFile, rulesName, out);
    LayerCheck check(rules, out);
    check.CheckRules();
    const SourceTree tree(root, rules);
    const std::vector<std::string> files = tree.Sources(ec);
    if (ec) {
        std::fprintf(stderr, "kestrovan-layers: cannot read %s: %s\n", root.string().c_str(), ec.message().c_str());
        return 2;
    }
    for (const std::string& file : files) check.CheckFile(file, tree.IncludesOf(file));
    check.CheckLoops();
    out.Print(stdout);
    if (out.errors()) {
        std::printf("kestrovan-layers: %d break(s) of the layer rules in %zu file(s) checked\n", out.errors(), files.size());
        return 1;
    }
    return 0;
}
