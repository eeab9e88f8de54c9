#include "app/console/CommandTable.h"

#include <ostream>

namespace kv {

CommandCall::CommandCall(Engine& engine, std::ostream& out, std::vector<std::string> words, int line)
    : engine_(engine), out_(out), words_(std::move(words)), line_(line) {}

// Text from outside (object names, log lines, stored strings) may be any bytes: what is not
// UTF-8 is printed as U+FFFD, so a reply is always valid JSON and never ends the game.
void CommandCall::Reply(const nlohmann::json& j) {
    out_ << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
}

void CommandCall::Error(const std::string& message) { Reply({{"error", message}, {"line", line_}}); }

bool CommandCall::Need(std::size_t count, const std::string& usage) {
    if (words_.size() >= count) return true;
    Error("usage: " + usage);
    return false;
}

void CommandTable::Add(Command command) {
    std::string name = command.name;
    commands_.insert_or_assign(std::move(name), std::move(command));
}

const Command* CommandTable::Find(const std::string& name) const {
    auto it = commands_.find(name);
    return it == commands_.end() ? nullptr : &it->second;
}

std::vector<const Command*> CommandTable::All() const {
    std::vector<const Command*> all;
    for (const auto& [name, command] : commands_) all.push_back(&command);
    return all;
}

Component* FindComponent(GameObject* go, std::string_view type) {
    for (Component* c : go->components())
        if (c->TypeName() == type) return c;
    return nullptr;
}

}  // namespace kv
