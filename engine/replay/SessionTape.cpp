/*
 * Records a running session's time steps, outside events and state hashes into a Recording, or
 * plays one back and notes the first hash that differs. Record and Replay both hook the session
 * into the engine as a system and as the filter of frame times; Finish and EndReplay unhook it.
 * Step supplies or stores each frame's time, Feed hands out the events due, and EndFrame makes or
 * checks a hash whenever the summed steps pass a whole second. Both modes count the same summed
 * steps, which is what makes their hashes fall on the same frames.
 */
#include "engine/replay/SessionTape.h"

#include "engine/input/Gamepads.h"
#include "engine/input/Keyboard.h"
#include "engine/input/TouchScreen.h"
#include "engine/replay/StateHash.h"
#include "engine/web/WebSystem.h"
#include "platform/ads.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/ui.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace kv {

// Takes the starting conditions from start but drops the steps, events and hashes it may carry. A
// byteLimit of 0 means no limit.
void SessionTape::Record(Engine& engine, Recording start, std::size_t byteLimit) {
    tape_ = std::move(start);
    tape_.steps.clear();
    tape_.events.clear();
    tape_.hashes.clear();
    mode_ = Mode::Recording;
    byteLimit_ = byteLimit;
    keptBytes_ = 0;
    truncated_ = false;
    // The web system takes its place among the systems now, as in the replay.
    WebSystem::Of(engine).SetReplaying(false);
    engine.SetFrameTimeFilter([this](double dt) { return Step(dt); });
    InputTap::Of(engine).Listen([this](const InputEvent& e) {
        // The text is counted as well, since a dropped file or a web answer can far outweigh the
        // event itself.
        if (mode_ != Mode::Recording || !Keep(sizeof(InputEvent) + e.text.size())) return;
        tape_.events.push_back(e);
    });
    engine.AddSystem(this);
}

Recording SessionTape::Finish(Engine& engine) {
    if (mode_ == Mode::Recording) {
        // The end's own hash: a replay must finish where the session did.
        if (!truncated_ && (tape_.hashes.empty() || tape_.hashes.back().frame != static_cast<uint32_t>(Time::frameCount())))
            tape_.hashes.push_back(HashState(engine, neutral_));
        InputTap::Of(engine).Listen(nullptr);
    }
    engine.SetFrameTimeFilter(nullptr);
    engine.RemoveSystem(this);
    mode_ = Mode::Off;
    return tape_;
}

// BeginFrame gives only the events marked inFrame. The others wait for FeedBetweenFrames, and
// since Feed stops at the first event not yet due, leaving that call out holds up everything
// behind it.
void SessionTape::Replay(Engine& engine, Recording recording, std::function<void(const std::string&)> runCommand) {
    tape_ = std::move(recording);
    mode_ = Mode::Replaying;
    runCommand_ = std::move(runCommand);
    InputTap::Of(engine).SetMuted(true);
    WebSystem::Of(engine).SetReplaying(true);
    engine.SetFrameTimeFilter([this](double dt) { return Step(dt); });
    engine.AddSystem(this);
}

double SessionTape::Step(double dt) {
    if (mode_ == Mode::Replaying) {
        // Past the last recorded step the engine's own dt goes through unchanged.
        if (nextStep_ < tape_.steps.size()) dt = tape_.steps[nextStep_];
        ++nextStep_;
    } else if (mode_ == Mode::Recording && !truncated_) {
        if (Keep(sizeof(double))) tape_.steps.push_back(dt);
    }
    // Summed in both modes, after the recorded step has replaced dt: EndFrame relies on this
    // total.
    stepSeconds_ += dt;
    return dt;
}

// Counts bytes before they are stored and says whether they fit. The first refusal is final and
// logged once, so steps, events and hashes all stop there and the tape is a beginning of the
// session without gaps.
bool SessionTape::Keep(std::size_t bytes) {
    if (truncated_) return false;
    keptBytes_ += bytes;
    if (byteLimit_ == 0 || keptBytes_ <= byteLimit_) return true;
    truncated_ = true;
    Log::Warning("[Replay] The recording is full ({} MB, the first {:.0f} s of the session): the rest of the "
                 "session is not kept",
                 byteLimit_ >> 20, stepSeconds_);
    return false;
}

void SessionTape::BeginFrame() { Feed(true); }

void SessionTape::FeedBetweenFrames() { Feed(false); }

// Hands out events in recorded order until one is not due. At frame 10 the call between frames
// gives the events with inFrame false and stops at the first with true, which BeginFrame then
// gives.
void SessionTape::Feed(bool inFrame) {
    if (mode_ != Mode::Replaying) return;
    const auto frame = static_cast<uint32_t>(Time::frameCount());
    while (nextEvent_ < tape_.events.size()) {
        const InputEvent& e = tape_.events[nextEvent_];
        if (e.frame > frame || (e.frame == frame && e.inFrame != inFrame)) return;
        // Moved on before the event is skipped or applied, so neither path can meet it again.
        ++nextEvent_;
        if (e.frame < frame) {
            Log::Warning("[Replay] An event of frame {} came too late, at frame {}: skipped", e.frame, frame);
            continue;
        }
        Apply(e);
    }
}

namespace {

constexpr std::size_t kDroppedFileMaxBytes = 16u << 20;

void GiveDroppedFile(const InputEvent& e) {
    // The text is the name followed by the file's bytes, and e.a is the name's length: with 8,
    // "horn.wav" is cut off the front. A negative length gives an empty name, which is refused
    // below; one that is too long is cut to the text.
    auto nameSize = static_cast<std::size_t>(std::max(0, e.a));
    std::string name = e.text.substr(0, std::min(nameSize, e.text.size()));
    // The name comes from the recording and is joined to a folder below, so one with a slash or
    // ".." must not get through.
    if (!SafeDataFileName(name)) {
        Log::Warning("[Replay] A dropped file's name is not a plain file's: not given to the game");
        return;
    }
    std::error_code ec;
    std::filesystem::path folder = SessionTape::DroppedFolder();
    // A failure here is not looked at: the file then cannot be opened, and the test after the
    // write reports it.
    std::filesystem::create_directories(folder, ec);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(e.text.data() + name.size(), static_cast<std::streamsize>(e.text.size() - name.size()));
    if (!out.flush()) {
        Log::Warning("[Replay] The dropped file {} could not be written for the game", name);
        return;
    }
    Gallery::Provide((folder / name).string());
}

}  // namespace

std::filesystem::path SessionTape::DroppedFolder() {
    return std::filesystem::path(Application::persistentDataPath()) / "dropped";
}

// Puts the file's content on the tape, because the path means nothing where the replay runs. A
// file that cannot be kept is only logged and the recording goes on.
void SessionTape::NoteDroppedFile(const std::string& path) {
    if (mode_ != Mode::Recording || truncated_) return;
    std::filesystem::path file(path);
    FileResult read = ReadRegularFile(file, kDroppedFileMaxBytes);
    std::string name = file.filename().string();
    if (!read.ok() || !SafeDataFileName(name)) {
        Log::Warning("[Replay] The dropped file {} is not kept in the recording (too big or unreadable): a replay "
                     "gives the game nothing at this frame",
                     path);
        return;
    }
    std::string folder = file.parent_path().string();
    // The folder's path may turn up in the game's state, so it is hashed as a placeholder. It
    // joins neutral_ for this session's hashes and places for the replay's, once per folder.
    if (!folder.empty() && std::none_of(neutral_.begin(), neutral_.end(), [&](const auto& p) { return p.first == folder; })) {
        neutral_.emplace_back(folder, "<dropped>");
        tape_.places.emplace_back(folder, "<dropped>");
    }
    InputEvent e = InputEvent::Typed(InputEvent::Kind::DropFile, name + read.bytes);
    e.a = static_cast<int32_t>(name.size());
    // Sent through the tap, not pushed onto the tape here, so that it takes the same way as other
    // input and its size is counted by the listener.
    InputTap::Of(Engine::Current()).Tell(std::move(e));
}

// Puts a recorded event back where live input of its kind would go. The meaning of a, b and x
// depends on the kind: a mouse button is down when b is not 0, but a pad button when x is not 0,
// as b names the button there.
void SessionTape::Apply(const InputEvent& e) {
    Engine& engine = Engine::Current();
    using K = InputEvent::Kind;
    auto key = static_cast<KeyCode>(e.a);
    switch (e.kind) {
        case K::KeyDown: Keyboard::Of(engine).QueueDown(key); break;
        case K::KeyUp: Keyboard::Of(engine).QueueUp(key); break;
        case K::Text: Keyboard::Of(engine).QueueText(e.text); break;
        case K::Touch: TouchScreen::Of(engine).QueueTouch(e.a, static_cast<TouchPhase>(e.b), {e.x, e.y}); break;
        case K::MouseMove: TouchScreen::Of(engine).QueueMouseMove({e.x, e.y}); break;
        case K::MouseButton: TouchScreen::Of(engine).QueueMouseButton(e.a, e.b != 0, {e.x, e.y}); break;
        case K::MouseWheel: TouchScreen::Of(engine).QueueMouseWheel(e.x); break;
        case K::MouseLeave: TouchScreen::Of(engine).QueueMouseLeave(); break;
        case K::CancelAll: TouchScreen::Of(engine).QueueCancelAll(); break;
        case K::PadConnect: Gamepads::Of(engine).Connect(); break;
        case K::PadDisconnect: Gamepads::Of(engine).Disconnect(e.a); break;
        case K::PadButton: Gamepads::Of(engine).QueueButton(e.a, static_cast<GamepadButton>(e.b), e.x != 0); break;
        case K::PadAxis: Gamepads::Of(engine).SetAxis(e.a, static_cast<GamepadAxis>(e.b), e.x); break;
        case K::PadGyro: Gamepads::Of(engine).SetGyro(e.a, {e.x, e.y, e.z}); break;
        case K::Resize: Screen::SetResolution(e.a, e.b); break;
        case K::Focus: MobileAds::SetAppState(e.a != 0 ? AppState::Foreground : AppState::Background); break;
        case K::WebAnswer: WebSystem::Of(engine).AnswerFrom(e); break;
        case K::DropFile: GiveDroppedFile(e); break;
        case K::Command:
            if (runCommand_) runCommand_(e.text);
            break;
        case K::Count: break;
    }
}

void SessionTape::EndFrame() {
    // A hash at every whole second of the recorded steps.
    auto second = static_cast<long long>(std::floor(stepSeconds_));
    // With steps of 0.4 s the sums are 0.4, 0.8 and 1.2, so the third frame is the one hashed for
    // second 1. A single step over several seconds gives one hash, not one for each.
    if (second <= lastWholeSecond_) return;
    lastWholeSecond_ = second;
    if (mode_ == Mode::Recording && !truncated_) {
        HashMark mark = HashState(Engine::Current(), neutral_, HashDepth::Quick);
        if (Keep(sizeof(HashMark) + mark.parts.size() * sizeof(uint32_t))) tape_.hashes.push_back(std::move(mark));
    }
    else if (mode_ == Mode::Replaying && !divergence_)
        Check(HashState(Engine::Current(), neutral_, HashDepth::Quick));
}

void SessionTape::Check(const HashMark& now) {
    // Marks of frames already passed were missed (a frame the replay did not reach the same way).
    while (nextHash_ < tape_.hashes.size() && tape_.hashes[nextHash_].frame < now.frame) ++nextHash_;
    // A frame without a mark of its own is passed over and does not add to checked_.
    if (nextHash_ >= tape_.hashes.size() || tape_.hashes[nextHash_].frame != now.frame) return;
    const HashMark& want = tape_.hashes[nextHash_++];
    ++checked_;
    if (want.hash == now.hash) return;
    Divergence d;
    d.frame = now.frame;
    d.second = stepSeconds_;
    // Parts are matched by name because objects may have come or gone. With A and B recorded and A
    // and C now, this lists "B (gone)" and "C (new)", and A only if its value differs.
    for (const auto& [name, value] : want.parts) {
        auto it = std::find_if(now.parts.begin(), now.parts.end(), [&](const auto& p) { return p.first == name; });
        if (it == now.parts.end()) d.parts.push_back(name + " (gone)");
        else if (it->second != value) d.parts.push_back(name);
    }
    for (const auto& [name, value] : now.parts) {
        auto it = std::find_if(want.parts.begin(), want.parts.end(), [&](const auto& p) { return p.first == name; });
        if (it == want.parts.end()) d.parts.push_back(name + " (new)");
    }
    divergence_ = std::move(d);
}

// Compares the final state, then treats marks still waiting as a divergence: a replay that ended
// early must not pass for one that matched. If EndFrame already checked this frame, nextHash_ is
// past its mark and Check does nothing.
HashMark SessionTape::EndReplay(Engine& engine) {
    HashMark now = HashState(engine, neutral_);
    if (!divergence_) Check(now);
    if (!divergence_ && nextHash_ < tape_.hashes.size()) {
        Divergence d;
        d.frame = tape_.hashes[nextHash_].frame;
        d.second = stepSeconds_;
        d.parts.push_back("(the replay never reached this frame's hash)");
        divergence_ = std::move(d);
    }
    InputTap::Of(engine).SetMuted(false);
    engine.SetFrameTimeFilter(nullptr);
    engine.RemoveSystem(this);
    mode_ = Mode::Off;
    return now;
}

std::string DescribeDivergence(const SessionTape::Divergence& d) {
    std::string out = fmt::format("frame {} ({:.2f} s):", d.frame, d.second);
    for (const auto& p : d.parts) out += " " + p;
    return out;
}

}  // namespace kv
