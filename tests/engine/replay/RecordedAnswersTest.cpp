// Web answers are outside input: a recording keeps every one, whenever it lands, and a replay
// hands each back to its request on the frame it came.
#include "app/console/Console.h"
#include "engine/core/Engine.h"
#include "engine/replay/SessionTape.h"
#include "platform/web.h"
#include "tests/support/LoopbackHttp.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace kv {
namespace {

namespace fs = std::filesystem;

std::size_t AnswersIn(const Recording& rec) {
    return static_cast<std::size_t>(std::count_if(rec.events.begin(), rec.events.end(), [](const InputEvent& e) {
        return e.kind == InputEvent::Kind::WebAnswer;
    }));
}

class RecordedAnswers : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("kv-answers-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        std::ofstream(dir_ / "note.txt") << "from the disk";
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string FileUrl() const { return "file://" + (dir_ / "note.txt").string(); }
    fs::path dir_;
};

// A console line the recording keeps ("destroy" runs a frame) while a read is answered in that
// frame: the answer came from outside and must be kept, or the replay's request never finishes.
TEST_F(RecordedAnswers, AnAnswerThatLandsInAFrameAConsoleLineRunsIsKeptAndGivenBack) {
    Recording rec;
    {
        Engine engine;
        std::ostringstream out;
        Console console(engine, out);
        auto& tape = SessionTape::Of(engine);
        tape.Record(engine, Recording{});
        GameObject::Create("Thing");
        engine.TickFrames(2);
        auto request = WebRequest::Get(FileUrl());
        console.Execute("destroy Thing", 1);  // the read is answered at this line's frame
        ASSERT_TRUE(request->succeeded());
        engine.TickFrames(2);
        rec = tape.Finish(engine);
    }
    ASSERT_EQ(AnswersIn(rec), 1u);
    auto answer = std::find_if(rec.events.begin(), rec.events.end(),
                               [](const InputEvent& e) { return e.kind == InputEvent::Kind::WebAnswer; });
    EXPECT_TRUE(answer->inFrame);
    // The line itself is kept once; what it queued between frames is not (the replay runs it again).
    EXPECT_EQ(std::count_if(rec.events.begin(), rec.events.end(),
                            [](const InputEvent& e) { return e.kind == InputEvent::Kind::Command; }),
              1);

    Engine engine;
    std::ostringstream out;
    Console console(engine, out);
    auto& tape = SessionTape::Of(engine);
    tape.Replay(engine, rec, [&](const std::string& line) { console.Execute(line, 0); });
    GameObject::Create("Thing");
    engine.TickFrames(2);
    fs::remove(dir_ / "note.txt");  // a replay reads nothing: the answer is the recording's
    auto request = WebRequest::Get(FileUrl());
    tape.FeedBetweenFrames();
    EXPECT_TRUE(request->succeeded()) << WebResultName(request->result());
    EXPECT_EQ(request->text(), "from the disk");
}

// What the window brings during a kept line's frames (here, a key told as the window's pump
// tells it, inside the frame) is kept too; what the line queues between frames is not.
TEST_F(RecordedAnswers, ALineKeepsWhatItsFramesBringAndNotWhatItQueues) {
    Engine engine;
    auto& tape = SessionTape::Of(engine);
    tape.Record(engine, Recording{});
    auto& tap = InputTap::Of(engine);
    struct Pump final : EngineSystem {
        bool press = false;
        SystemSlot slot() const override { return SystemSlot::Window; }
        void BeginFrame() override {
            if (press) InputTap::Note(InputEvent::Of(InputEvent::Kind::KeyDown, 7));
            press = false;
        }
    } pump;
    engine.AddSystem(&pump);
    tap.SetLineRunning(true);
    InputTap::Note(InputEvent::Of(InputEvent::Kind::KeyDown, 5));  // the line's own, between frames
    pump.press = true;
    engine.Tick();
    tap.SetLineRunning(false);
    engine.RemoveSystem(&pump);
    Recording rec = tape.Finish(engine);
    ASSERT_EQ(rec.events.size(), 1u);
    EXPECT_EQ(rec.events[0].a, 7);
    EXPECT_TRUE(rec.events[0].inFrame);
}

// The same over a real socket: the server holds its answer until a kept line runs its frames.
TEST_F(RecordedAnswers, AnHttpAnswerHeldUntilALineRunsItsFramesIsKept) {
    test::LoopbackHttp http;
    std::atomic<bool> asked{false}, release{false};
    http.server.Get("/late", [&](const httplib::Request&, httplib::Response& res) {
        asked = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        res.set_content("late", "text/plain");
    });
    http.Start();
    Engine engine;
    std::ostringstream out;
    Console console(engine, out);
    auto& tape = SessionTape::Of(engine);
    tape.Record(engine, Recording{});
    auto request = WebRequest::Get(http.Url("/late"));
    test::RunUntilReal(engine, [&] { return asked.load(); });
    ASSERT_TRUE(asked);
    release = true;
    // "destroy" runs one frame a line: run lines until the answer has landed in one of them.
    for (int i = 0; i < 20000 && !request->isDone(); ++i) {
        GameObject::Create("Thing");
        console.Execute("destroy Thing", i);
    }
    ASSERT_TRUE(request->succeeded());
    Recording rec = tape.Finish(engine);
    EXPECT_EQ(AnswersIn(rec), 1u);
    http.Stop();
}

}  // namespace
}  // namespace kv
