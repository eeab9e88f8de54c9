#pragma once
// What the layer check found, each as FILE:LINE: error|note: TEXT, the way a compiler says it, so
// that an editor or the build log jumps to the line.
#include <cstdio>
#include <string>
#include <vector>

namespace kv::layers {

/// A place in a file of the source tree, named from the tree's root.
struct Where {
    std::string file;
    int line = 1;
};

class Diagnostics {
public:
    void Error(const Where& at, std::string text) { Add(at, "error", std::move(text)); ++errors_; }
    /// Says more about the error before it (another end of a loop, say).
    void Note(const Where& at, std::string text) { Add(at, "note", std::move(text)); }

    int errors() const { return errors_; }
    void Print(std::FILE* out) const {
        for (const std::string& line : lines_) std::fprintf(out, "%s\n", line.c_str());
    }

private:
    void Add(const Where& at, const char* kind, std::string text) {
        lines_.push_back(at.file + ":" + std::to_string(at.line) + ": " + kind + ": " + text);
    }
    std::vector<std::string> lines_;
    int errors_ = 0;
};

}  // namespace kv::layers
