#pragma once
// The automation console: drives and inspects the running game one command per line, applied
// at frame boundaries. Every query prints one line of JSON; a bad command prints
// {"error": ..., "line": N} and the script goes on. The commands live in a CommandTable;
// `help` lists them.
#include "app/console/CommandTable.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace kv {

class Console {
public:
    Console(Engine& engine, std::ostream& out);
    ~Console();

    /// Runs one line. False once the script asked to quit.
    bool Execute(const std::string& line, int lineNumber);
    /// Runs every line of a stream until it ends or asks to quit.
    void Run(std::istream& in);

    CommandTable& commands() { return table_; }

    /// Splits a command line into words; "double quotes" keep spaces, # starts a comment.
    static std::vector<std::string> Tokenize(const std::string& line);
    /// The object at a '/'-separated path from a root of any loaded scene; the first segment
    /// may be tag:NAME or type:NAME. Inactive objects are found too.
    static GameObject* Resolve(const std::string& path);

private:
    Engine& engine_;
    std::ostream& out_;
    CommandTable table_;
};

}  // namespace kv
