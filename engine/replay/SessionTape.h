#pragma once
// Records a session as it runs (its steps, what entered it, a hash of the world every second) or
// plays a recording back into a fresh engine and checks each second's hash.
#include "engine/core/Engine.h"
#include "engine/replay/Recording.h"
#include "engine/replay/StateHash.h"

#include <functional>
#include <optional>

namespace kv {

class SessionTape final : public EngineService, public EngineSystem {
public:
    static SessionTape& Of(Engine& engine) { return engine.Service<SessionTape>(); }

    /// Starts keeping `start` (its header filled in) from the next frame on. A positive
    /// `byteLimit` stops keeping steps, events and hashes once they take about that many bytes
    /// (before compression), with a line in the log.
    void Record(Engine& engine, Recording start, std::size_t byteLimit = 0);
    /// The recording so far, closed with the hash of the world as it is now.
    Recording Finish(Engine& engine);

    /// Plays `recording` back: its steps replace the frames' own, its events are fed back as they
    /// came, and each second's hash is checked. `runCommand` runs a console line.
    void Replay(Engine& engine, Recording recording, std::function<void(const std::string&)> runCommand);
    /// Feeds the events that came between the last frame and the next one (the console's).
    void FeedBetweenFrames();
    /// After the last frame: checks the end's own hash and gives the world's as it is now.
    HashMark EndReplay(Engine& engine);
    /// Every recorded frame has been played.
    bool ended() const { return nextStep_ >= tape_.steps.size(); }
    std::size_t framesPlayed() const { return nextStep_; }

    struct Divergence {
        uint32_t frame = 0;
        double second = 0;  ///< seconds of recorded steps up to that frame
        std::vector<std::string> parts;
    };
    /// The first hash that did not match, if any.
    const std::optional<Divergence>& divergence() const { return divergence_; }
    /// Hashes compared so far.
    int hashesChecked() const { return checked_; }

    bool recording() const { return mode_ == Mode::Recording; }
    bool replaying() const { return mode_ == Mode::Replaying; }
    bool truncated() const { return truncated_; }
    const Recording& tape() const { return tape_; }
    /// The recording's header, to complete while the session starts.
    Recording& header() { return tape_; }
    /// Seconds of steps so far: a recorded windowed game's real time.
    double stepSeconds() const { return stepSeconds_; }

    /// A file the player dropped on the window: its bytes go into the recording (a replay gives
    /// the game a copy in its own folder), its folder is hashed as "<dropped>". Call before the
    /// game sees the path.
    void NoteDroppedFile(const std::string& path);
    /// Where a replay puts the dropped files it gives the game.
    static std::filesystem::path DroppedFolder();

    /// Where this run happens, hashed as placeholders (see HashState).
    void SetNeutralTexts(NeutralTexts texts) { neutral_ = std::move(texts); }
    const NeutralTexts& neutralTexts() const { return neutral_; }

    SystemSlot slot() const override { return SystemSlot::Window; }
    void BeginFrame() override;
    void EndFrame() override;

private:
    enum class Mode { Off, Recording, Replaying };
    double Step(double dt);
    void Feed(bool inFrame);
    void Apply(const InputEvent& e);
    void Check(const HashMark& now);

    Mode mode_ = Mode::Off;
    Recording tape_;
    std::size_t byteLimit_ = 0, keptBytes_ = 0;
    bool Keep(std::size_t bytes);
    bool truncated_ = false;
    std::size_t nextStep_ = 0, nextEvent_ = 0, nextHash_ = 0;
    double stepSeconds_ = 0;
    long long lastWholeSecond_ = 0;
    int checked_ = 0;
    std::optional<Divergence> divergence_;
    std::function<void(const std::string&)> runCommand_;
    NeutralTexts neutral_;
};

/// The divergence as the replay prints it, one part per line of the form "NAME".
std::string DescribeDivergence(const SessionTape::Divergence& d);

}  // namespace kv
