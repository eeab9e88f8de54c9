#pragma once
// The source files of the tree and the includes each one writes, resolved the way the compiler
// finds them: a quoted name beside the file first, then from the root (the one include folder);
// a name in angle brackets from the root when its first folder is one of ours.
#include "app/kestrovan-layers/Diagnostics.h"
#include "app/kestrovan-layers/LayerRules.h"

#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace kv::layers {

struct Include {
    Where at;
    std::string written;   ///< as the source writes it, with its quotes or brackets
    std::string path;      ///< the file of the tree it names, from the root; empty for a library header
    std::string library;   ///< the library header, when `path` is empty
    bool outside = false;  ///< it climbs out of the tree
};

class SourceTree {
public:
    SourceTree(std::filesystem::path root, const LayerRules& rules);

    /// Every source file (.h .hpp .inl .cpp) below the root, named from it and sorted; hidden
    /// folders, skipped ones and build trees (a folder with a CMakeCache.txt) are left out.
    std::vector<std::string> Sources(std::error_code& ec) const;
    std::vector<Include> IncludesOf(const std::string& file) const;

private:
    Include Resolve(const std::string& file, int line, char bracket, const std::string& header) const;
    bool IsOurs(const std::string& path) const;

    std::filesystem::path root_;
    std::set<std::string> tops_;  ///< the tree's top-level folders
    std::set<std::string> ours_;  ///< and the ones the rules name: what an include may reach
};

}  // namespace kv::layers
