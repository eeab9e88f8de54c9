#include "engine/input/VirtualAxes.h"
#include "game/character/CharacterInput.h"
#include "game/common/InputStep.h"
#include "game/online/CharacterNetwork.h"
#include "platform/prefs.h"
#include "tests/support/SceneFixture.h"

#include <string>

namespace kv::test {
namespace {

class InputStepTest : public SceneFixture {};

// Offline the copy reads and applies; online only the local player's copy reads (and sends),
// the others take what the stream brought; every online copy applies; any other mode does nothing.
TEST_F(InputStepTest, WhoReadsWhoSendsAndWhoAppliesByModeAndOwner) {
    struct Case {
        const char* mode;  ///< null: no "GameType" at all
        bool mine;
        const char* steps;
    } cases[] = {
        {"Offline", true, "read apply "},  {"Offline", false, "read apply "},
        {"Online", true, "read send apply "}, {"Online", false, "receive apply "},
        {nullptr, true, ""},                {"online", true, ""},
        {"Sideways", false, ""},
    };
    for (const Case& c : cases) {
        if (c.mode) Prefs().SetString("GameType", c.mode);
        else Prefs().DeleteKey("GameType");
        std::string steps;
        RunInputStep(c.mine, {.read = [&] { steps += "read "; },
                              .send = [&] { steps += "send "; },
                              .receive = [&] { steps += "receive "; },
                              .apply = [&] { steps += "apply "; }});
        EXPECT_EQ(steps, c.steps) << (c.mode ? c.mode : "(none)") << (c.mine ? ", mine" : ", another's");
    }
    Prefs().SetString("GameType", "Online");
    RunInputStep(false, {});  // nothing given, nothing done
}

// The walking driver: the owner's copy puts its stick into the stream, another player's copy
// walks by what the stream brought, and offline the stream is left alone.
TEST_F(InputStepTest, TheWalkingDriversStickGoesThroughItsStream) {
    auto* driver = GameObject::Create("Driver");
    auto* view = driver->AddComponent<NetworkView>();
    auto* stream = driver->AddComponent<CharacterNetwork>();
    auto* input = driver->AddComponent<CharacterInput>();
    VirtualAxes::Of(*engine).Set(this, "HorizontalJoystick", 0.5f);
    VirtualAxes::Of(*engine).Set(this, "VerticalJoystick", -0.25f);

    Prefs().SetString("GameType", "Offline");
    engine->Tick(0.02);
    EXPECT_FLOAT_EQ(input->Steer, 0.5f);
    EXPECT_FLOAT_EQ(stream->characterInput.Steer, 0.0f);

    Prefs().SetString("GameType", "Online");
    view->isMine = true;
    engine->Tick(0.02);
    EXPECT_FLOAT_EQ(stream->characterInput.Steer, 0.5f);
    EXPECT_FLOAT_EQ(stream->characterInput.Accell, -0.25f);

    view->isMine = false;
    stream->characterInput = {-0.75f, 1.0f, true};
    engine->Tick(0.02);
    EXPECT_FLOAT_EQ(input->Steer, -0.75f);
    EXPECT_FLOAT_EQ(input->Accell, 1.0f);
    EXPECT_TRUE(input->Jump);
    VirtualAxes::Of(*engine).Clear(this);
}

}  // namespace
}  // namespace kv::test
