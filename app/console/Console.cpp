#include "app/console/Console.h"

#include "app/console/JsonInspector.h"
#include "engine/audio/AudioRecorder.h"
#include "engine/input/Gamepads.h"
#include "engine/input/Keyboard.h"
#include "engine/input/TouchScreen.h"
#include "platform/ads.h"
#include "engine/render/RenderBackend.h"
#include "platform/rendering.h"
#include "platform/prefs.h"
#include "platform/ui.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>

namespace kv {

namespace {

constexpr int kSceneLoadFrameLimit = 60 * 120;  // two minutes of game time at 60 fps

bool ParseInt(const std::string& s, long long& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(s.c_str(), &end, 10);
    return !s.empty() && *end == '\0' && errno != ERANGE;
}

bool ParseDouble(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && *end == '\0' && std::isfinite(out);
}

std::string ToLowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

Component* FindComponent(GameObject* go, std::string_view type) {
    for (Component* c : go->components())
        if (c->TypeName() == type) return c;
    return nullptr;
}

GameObject* FirstActiveWithType(std::string_view type) {
    for (GameObject* go : GameObject::FindAll(false))
        if (FindComponent(go, type)) return go;
    return nullptr;
}

std::vector<GameObject*> AllWithType(std::string_view type, bool includeInactive) {
    std::vector<GameObject*> out;
    for (GameObject* go : GameObject::FindAll(includeInactive))
        if (FindComponent(go, type)) out.push_back(go);
    return out;
}

// Through a temporary file and a rename, so a reader never sees half a picture.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    std::filesystem::path target(path), temp(path + ".tmp");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot write " + temp.string();
            return false;
        }
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            error = "cannot write " + temp.string();
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        error = "cannot write " + path;
        return false;
    }
    return true;
}

nlohmann::json Paths(const std::vector<GameObject*>& objects) {
    nlohmann::json paths = nlohmann::json::array();
    for (GameObject* go : objects) paths.push_back(go->Path());
    return {{"paths", paths}};
}

}  // namespace

Console::Console(Engine& engine, std::ostream& out)
    : engine_(engine), out_(out), logCursor_(Log::Capture().Next()), sounds_(std::make_unique<AudioRecorder>(engine)) {}

Console::~Console() = default;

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

void Console::Error(const std::string& message, int line) {
    out_ << nlohmann::json{{"error", message}, {"line", line}}.dump() << std::endl;
}

void Console::Run(std::istream& in) {
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!Execute(line, number)) return;
    }
}

bool Console::Execute(const std::string& line, int n) {
    auto w = Console::Tokenize(line);
    if (w.empty()) return true;
    const std::string& cmd = w[0];
    auto reply = [&](const nlohmann::json& j) { out_ << j.dump() << std::endl; };
    auto need = [&](std::size_t count, const char* usage) {
        if (w.size() >= count) return true;
        Error(std::string("usage: ") + usage, n);
        return false;
    };

    if (cmd == "quit") return false;

    if (cmd == "frames") {
        long long frames = 0;
        if (!need(2, "frames N")) return true;
        if (!ParseInt(w[1], frames) || frames < 0 || frames > 10'000'000) return Error("bad frame count", n), true;
        engine_.TickFrames(static_cast<int>(frames));
        return true;
    }
    if (cmd == "wait") {
        double seconds = 0;
        if (!need(2, "wait SECONDS")) return true;
        if (!ParseDouble(w[1], seconds) || seconds < 0 || seconds > 100'000) return Error("bad seconds", n), true;
        engine_.RunFor(seconds);
        return true;
    }
    if (cmd == "scene") {
        if (!need(2, "scene NAME")) return true;
        if (!SceneManager::Exists(w[1])) return Error("unknown scene: " + w[1], n), true;
        auto op = SceneManager::LoadSceneAsync(w[1]);
        if (!engine_.RunUntil([&] { return op->isDone(); }, kSceneLoadFrameLimit))
            return Error("scene did not become active: " + w[1], n), true;
        if (ToLowerAscii(SceneManager::GetActiveScene().name()) != ToLowerAscii(w[1]))
            return Error("scene failed to load: " + w[1], n), true;
        return true;
    }
    if (cmd == "click" || cmd == "down" || cmd == "up") {
        if (!need(2, "click|down|up PATH")) return true;
        GameObject* target = Resolve(w[1]);
        if (!target) return Error("no object at " + w[1], n), true;
        bool hit = cmd == "click" ? UiPointer::Click(target) : cmd == "down" ? UiPointer::Press(target)
                                                                              : UiPointer::Release(target);
        reply({{"hit", hit}});
        return true;
    }
    if (cmd == "key" || cmd == "keydown" || cmd == "keyup") {
        if (!need(2, "key NAME")) return true;
        auto key = KeyFromName(w[1]);
        if (!key) return Error("unknown key: " + w[1], n), true;
        auto& keyboard = Keyboard::Of(engine_);
        if (cmd != "keyup") keyboard.QueueDown(*key);
        if (cmd != "keydown") keyboard.QueueUp(*key);
        // The press lands on the next frame; a tap also needs the frame after it for the release.
        engine_.TickFrames(cmd == "key" ? 2 : 1);
        return true;
    }
    if (cmd == "pad") {
        if (!need(3, "pad N connect|disconnect|down BUTTON|up BUTTON|axis AXIS VALUE")) return true;
        long long number = 0;
        auto& pads = Gamepads::Of(engine_);
        const std::string& what = w[2];
        if (!ParseInt(w[1], number) || number < 1 || number > 16) return Error("pad: N must be 1 to 16", n), true;
        int pad = static_cast<int>(number);
        if (what == "connect") {
            if (pads.connected(pad)) return Error("pad " + w[1] + " is already connected", n), true;
            // Numbers go in connection order: connect the ones below first.
            int got = pads.Connect();
            if (got != pad) {
                pads.Disconnect(got);
                return Error("pad: the next controller to connect is number " + std::to_string(got), n), true;
            }
            reply({{"pad", pad}});
            return true;
        }
        if (!pads.connected(pad)) return Error("pad " + w[1] + " is not connected", n), true;
        if (what == "disconnect") {
            pads.Disconnect(pad);
            engine_.TickFrames(1);
            return true;
        }
        if (what == "down" || what == "up") {
            if (!need(4, "pad N down|up BUTTON")) return true;
            auto button = GamepadButtonFromName(w[3]);
            if (!button) return Error("unknown controller button: " + w[3], n), true;
            pads.QueueButton(pad, *button, what == "down");
            engine_.TickFrames(1);
            return true;
        }
        if (what == "axis") {
            double value = 0;
            if (!need(5, "pad N axis AXIS VALUE")) return true;
            auto axis = GamepadAxisFromName(w[3]);
            if (!axis) return Error("unknown controller axis: " + w[3], n), true;
            if (!ParseDouble(w[4], value)) return Error("bad axis value: " + w[4], n), true;
            pads.SetAxis(pad, *axis, static_cast<float>(value));
            return true;
        }
        return Error("pad: connect, disconnect, down, up or axis", n), true;
    }
    if (cmd == "sounds") {
        nlohmann::json played = nlohmann::json::array();
        for (const PlayedSound& p : sounds_->played)
            played.push_back({{"source", p.source}, {"clip", p.clip}, {"kind", p.kind}, {"volume", p.volume},
                              {"pitch", p.pitch}, {"time", p.time}});
        sounds_->played.clear();
        reply({{"sounds", played}});
        return true;
    }
    if (cmd == "touch") {
        if (!need(5, "touch ID down|move|up X Y")) return true;
        long long id = 0;
        double x = 0, y = 0;
        if (!ParseInt(w[1], id) || id < 0 || id > 99) return Error("touch: ID must be 0 to 99", n), true;
        const std::string& what = w[2];
        if (what != "down" && what != "move" && what != "up") return Error("touch: down, move or up", n), true;
        if (!ParseDouble(w[3], x) || !ParseDouble(w[4], y) || std::fabs(x) > 1e6 || std::fabs(y) > 1e6)
            return Error("touch: bad position", n), true;
        TouchPhase phase = what == "down" ? TouchPhase::Began : what == "move" ? TouchPhase::Moved : TouchPhase::Ended;
        TouchScreen::Of(engine_).QueueTouch(static_cast<int>(id), phase,
                                            {static_cast<float>(x), static_cast<float>(y)});
        engine_.TickFrames(1);  // the change lands on the next frame
        return true;
    }
    if (cmd == "focus") {
        // What the window does when the app loses or regains the screen.
        if (!need(2, "focus gained|lost")) return true;
        if (w[1] != "gained" && w[1] != "lost") return Error("focus takes gained or lost", n), true;
        MobileAds::SetAppState(w[1] == "gained" ? AppState::Foreground : AppState::Background);
        return true;
    }
    if (cmd == "call") {
        if (!need(4, "call PATH COMPONENT OPERATION [ARG...]")) return true;
        GameObject* target = Resolve(w[1]);
        if (!target) return Error("no object at " + w[1], n), true;
        Component* c = FindComponent(target, w[2]);
        if (!c) return Error("no component " + w[2] + " on " + w[1], n), true;
        JsonInspector inspector;
        c->Inspect(inspector);
        auto it = inspector.operations().find(w[3]);
        if (it == inspector.operations().end()) return Error(w[2] + " has no operation " + w[3], n), true;
        std::vector<std::string> args(w.begin() + 4, w.end());
        std::string error;
        if (!it->second(args, error)) return Error(w[3] + ": " + error, n), true;
        return true;
    }
    if (cmd == "pref") {
        if (!need(2, "pref get|has|set|delete|deleteall ...")) return true;
        auto& prefs = engine_.prefs();
        const std::string& sub = w[1];
        if (sub == "deleteall") {
            prefs.DeleteAll();
            return true;
        }
        if (!need(3, "pref get|has|set|delete KEY ...")) return true;
        const std::string& key = w[2];
        if (sub == "get") {
            nlohmann::json j{{"key", key}, {"type", PrefTypeName(prefs.TypeOf(key))}};
            switch (prefs.TypeOf(key)) {
                case PrefType::Int: j["value"] = prefs.GetInt(key); break;
                case PrefType::Float: j["value"] = prefs.GetFloat(key); break;
                case PrefType::String: j["value"] = prefs.GetString(key); break;
                case PrefType::None: j["value"] = nullptr; break;
            }
            reply(j);
        } else if (sub == "has") {
            reply({{"key", key}, {"has", prefs.HasKey(key)}});
        } else if (sub == "delete") {
            prefs.DeleteKey(key);
        } else if (sub == "set") {
            if (!need(5, "pref set KEY int|float|string VALUE")) return true;
            const std::string& type = w[3];
            // A string value may contain spaces: everything after the type.
            std::string value = w[4];
            for (std::size_t i = 5; i < w.size(); ++i) value += " " + w[i];
            long long iv = 0;
            double fv = 0;
            if (type == "int") {
                if (!ParseInt(value, iv) || iv < INT32_MIN || iv > INT32_MAX) return Error("bad int: " + value, n), true;
                prefs.SetInt(key, static_cast<int32_t>(iv));
            } else if (type == "float") {
                if (!ParseDouble(value, fv)) return Error("bad float: " + value, n), true;
                prefs.SetFloat(key, static_cast<float>(fv));
            } else if (type == "string") {
                prefs.SetString(key, value);
            } else {
                return Error("pref set: type must be int, float or string", n), true;
            }
        } else {
            Error("unknown pref command: " + sub, n);
        }
        return true;
    }
    if (cmd == "place") {
        // Puts an object at a world pose: cameras for screenshots, trucks for a test drive.
        if (!need(5, "place PATH X Y Z [PITCH YAW ROLL]")) return true;
        GameObject* target = Resolve(w[1]);
        if (!target) return Error("no object at " + w[1], n), true;
        double v[6] = {0, 0, 0, 0, 0, 0};
        for (std::size_t i = 2; i < w.size() && i < 8; ++i)
            if (!ParseDouble(w[i], v[i - 2]) || std::fabs(v[i - 2]) > 1e6) return Error("place: bad number " + w[i], n), true;
        target->transform()->SetPosition({static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])});
        if (w.size() > 5)
            target->transform()->SetRotation(
                Quaternion::Euler(static_cast<float>(v[3]), static_cast<float>(v[4]), static_cast<float>(v[5])));
        return true;
    }
    if (cmd == "get") {
        if (!need(2, "get PATH")) return true;
        GameObject* target = Resolve(w[1]);
        if (!target) return Error("no object at " + w[1], n), true;
        reply(DescribeObject(target));
        return true;
    }
    if (cmd == "find") {
        if (!need(3, "find tag|name|type VALUE [all]")) return true;
        bool all = w.size() > 3 && w[3] == "all";
        const std::string& kind = w[1];
        if (kind == "tag") {
            reply(Paths(GameObject::FindGameObjectsWithTag(w[2], all)));
        } else if (kind == "name") {
            std::vector<GameObject*> found;
            for (GameObject* go : GameObject::FindAll(all))
                if (go->name() == w[2]) found.push_back(go);
            reply(Paths(found));
        } else if (kind == "type") {
            reply(Paths(AllWithType(w[2], all)));
        } else {
            Error("find: tag, name or type", n);
        }
        return true;
    }
    if (cmd == "screenshot") {
        if (!need(2, "screenshot FILE")) return true;
        RenderBackend& backend = RenderHost::Of(engine_).backend();
        std::string error;
        if (!backend.RequestCapture(error)) return Error("screenshot: " + error, n), true;
        engine_.Tick();
        auto shot = backend.TakeCapture();
        if (!shot) return Error("screenshot: no frame was drawn", n), true;
        if (!WriteFile(w[1], shot->EncodeToPNG(), error)) return Error("screenshot: " + error, n), true;
        reply({{"screenshot", w[1]}, {"width", shot->width()}, {"height", shot->height()}});
        return true;
    }
    if (cmd == "resize") {
        if (!need(3, "resize W H")) return true;
        long long width = 0, height = 0;
        if (!ParseInt(w[1], width) || !ParseInt(w[2], height) || width < 1 || height < 1 || width > 16384 ||
            height > 16384)
            return Error("resize: W and H are whole pixels, 1 to 16384", n), true;
        std::string error;
        if (!RenderHost::Of(engine_).backend().Resize(static_cast<int>(width), static_cast<int>(height), error))
            return Error("resize: " + error, n), true;
        engine_.Tick();  // the window's new size reaches the Screen at the start of a frame
        reply({{"width", Screen::width()}, {"height", Screen::height()}});
        return true;
    }
    if (cmd == "log") {
        nlohmann::json lines = nlohmann::json::array();
        for (const auto& l : Log::Capture().Since(logCursor_))
            lines.push_back({{"level", LogLevelName(l.level)}, {"text", l.text}});
        logCursor_ = Log::Capture().Next();
        reply({{"lines", lines}});
        return true;
    }
    Error("unknown command: " + cmd, n);
    return true;
}

}  // namespace kv
