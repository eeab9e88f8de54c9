/*
 * Turns script lines into commands run on the game. Execute splits a line into words, looks up the
 * first in the table and hands the handler a CommandCall with the words, the engine and the output
 * stream. The input tap is told of the lines a replay has to run again. Run stops when Execute
 * returns false, which a command's error does not cause.
 */
#include "app/console/Console.h"

#include "app/console/ConsoleCommands.h"
#include "engine/input/InputTap.h"

#include <algorithm>
#include <istream>
#include <iterator>

namespace kv {

namespace {

// Commands a recording does not keep as lines: they only advance or look at the game, or what
// they do enters through the input tap (keys, text, touches, controllers) and is kept there.
bool KeptAsLine(std::string_view name) {
    static constexpr std::string_view kNotKept[] = {"frames", "wait", "quit", "screenshot", "key", "keydown",
                                                    "keyup", "type", "pad", "touch", "get", "find", "log",
                                                    "sounds", "help", "state-hash"};
    // A command that is not listed is kept, so a new one that only looks at the game belongs in
    // the list.
    return std::find(std::begin(kNotKept), std::end(kNotKept), name) == std::end(kNotKept);
}

GameObject* FirstActiveWithType(std::string_view type) {
    for (GameObject* go : GameObject::FindAll(false))
        if (FindComponent(go, type)) return go;
    return nullptr;
}

}  // namespace

Console::Console(Engine& engine, std::ostream& out) : engine_(engine), out_(out), table_(engine) {
    AddConsoleCommands(table_);
    // Help reads the table when it runs, so it lists itself and whatever was added later through
    // commands().
    table_.Add({"help", "", "lists the commands", [this](CommandCall& c) {
                    nlohmann::json list = nlohmann::json::array();
                    for (const Command* command : table_.All())
                        list.push_back({{"name", command->name}, {"args", command->args}, {"about", command->about}});
                    c.Reply({{"commands", list}});
                }});
}

Console::~Console() = default;

// inWord, not the text in cur, decides whether there is a word, so "" gives an empty one. Quotes
// join what touches them: a"b c"d is the single word ab cd. An unclosed quote runs to the end of
// the line.
std::vector<std::string> Console::Tokenize(const std::string& line) {
    std::vector<std::string> words;
    std::string cur;
    bool quoted = false, inWord = false;
    for (char c : line) {
        if (quoted) {
            if (c == '"') quoted = false;
            else cur += c;
            continue;
        }
        // This holds outside quotes only, but also in mid-word: ab#c gives ab.
        if (c == '#') break;
        if (c == '"') {
            quoted = inWord = true;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (inWord) words.push_back(std::move(cur));
            cur.clear();
            inWord = false;
        } else {
            cur += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(std::move(cur));
    return words;
}

// For A/B/C the root is A and Transform::Find gets B/C; a path with nothing after its first
// segment gives the root itself. Among roots of the same name the first live one in scene order
// wins.
GameObject* Console::Resolve(const std::string& path) {
    std::string_view rest = path;
    auto slash = rest.find('/');
    std::string first(rest.substr(0, slash));
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    GameObject* root = nullptr;
    if (first.rfind("tag:", 0) == 0) {
        root = GameObject::FindWithTag(first.substr(4));
    } else if (first.rfind("type:", 0) == 0) {
        root = FirstActiveWithType(first.substr(5));
    } else {
        for (Scene* scene : Engine::Current().loadedScenes()) {
            for (GameObject* r : scene->GetRootGameObjects())
                if (r->name() == first && r->alive()) {
                    root = r;
                    break;
                }
            if (root) break;
        }
    }
    if (!root || rest.empty()) return root;
    Transform* t = root->transform()->Find(rest);
    return t ? t->gameObject() : nullptr;
}

void Console::Run(std::istream& in) {
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so the number in an error is the line's place in the
        // script.
        ++number;
        if (!Execute(line, number)) return;
    }
}

bool Console::Execute(const std::string& line, int lineNumber) {
    auto words = Tokenize(line);
    if (words.empty()) return true;
    CommandCall call(engine_, out_, std::move(words), lineNumber);
    const Command* command = table_.Find(call[0]);
    if (!command) {
        call.Error("unknown command: " + call[0]);
        return true;
    }
    // A kept line runs again in a replay: what it queues on its way must not be kept twice.
    auto& tap = InputTap::Of(engine_);
    bool kept = KeptAsLine(call[0]) && !tap.muted() && !tap.lineRunning();
    if (kept) {
        // Told before the handler runs, so the line is kept even when the handler then fails.
        tap.Tell(InputEvent::Typed(InputEvent::Kind::Command, line));
        tap.SetLineRunning(true);
    }
    try {
        command->run(call);
    } catch (const MissingReferenceError& e) {
        ReportMissingReference(nullptr, "the console's " + call[0], e);
        call.Error(call[0] + ": " + e.what());
    }
    if (kept) tap.SetLineRunning(false);
    // The game may have asked to quit on its own while the command ran.
    return !call.quit() && !Application::quitRequested();
}

}  // namespace kv
