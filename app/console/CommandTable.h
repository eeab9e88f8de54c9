#pragma once
// The console's commands: one entry per command, its argument help and its handler. A group of
// commands is added by one function of its own (AddPrefCommands, AddInputCommands, ...), listed
// in ConsoleCommands.cpp.
#include "engine/core/Engine.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace kv {

/// One run of one command: its words, where its replies go, and the line it came from.
class CommandCall {
public:
    CommandCall(Engine& engine, std::ostream& out, std::vector<std::string> words, int line);

    Engine& engine() { return engine_; }
    const std::vector<std::string>& words() const { return words_; }
    const std::string& operator[](std::size_t i) const { return words_[i]; }
    std::size_t size() const { return words_.size(); }
    int line() const { return line_; }

    /// Prints one line of JSON.
    void Reply(const nlohmann::json& j);
    /// Prints {"error": message, "line": N}; the script goes on.
    void Error(const std::string& message);
    /// True when the call has at least `count` words (the command's name included); otherwise
    /// prints "usage: " + usage as the error.
    bool Need(std::size_t count, const std::string& usage);
    /// Ends the script after this command.
    void Quit() { quit_ = true; }
    bool quit() const { return quit_; }

private:
    Engine& engine_;
    std::ostream& out_;
    std::vector<std::string> words_;
    int line_;
    bool quit_ = false;
};

struct Command {
    std::string name;
    std::string args;   ///< the arguments as `help` shows them, e.g. "PATH COMPONENT OPERATION [ARG...]"
    std::string about;  ///< one line on what it does
    std::function<void(CommandCall&)> run;
};

class CommandTable {
public:
    explicit CommandTable(Engine& engine) : engine_(engine) {}
    CommandTable(const CommandTable&) = delete;
    CommandTable& operator=(const CommandTable&) = delete;

    /// The engine the commands drive; state a command keeps between calls starts from it.
    Engine& engine() { return engine_; }
    /// Adds a command; a second entry of the same name replaces the first.
    void Add(Command command);
    const Command* Find(const std::string& name) const;
    /// Every command, by name.
    std::vector<const Command*> All() const;

private:
    Engine& engine_;
    std::map<std::string, Command, std::less<>> commands_;
};

/// The object of a component type, or null.
Component* FindComponent(GameObject* go, std::string_view type);

}  // namespace kv
