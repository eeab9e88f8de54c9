/*
 * Checks what the console reports about audio in a running game. Commands are executed against the
 * engine with their output collected in a string, which is then parsed line by line as JSON. The
 * waits are commands as well, so game time moves on between two readings of the same source.
 */
#include "app/console/JsonInspector.h"
#include "platform/audio.h"
#include "tests/support/GameFixture.h"

#include <sstream>

namespace kv {
namespace {

using AudioInGame = test::GameFixture;

TEST_F(AudioInGame, TheConsoleShowsASourcesClipPlayingAndVolume) {
    Boot();
    auto* go = GameObject::Create("Speaker");
    // Kept inactive while it is set up: a source plays on awake, so the clip and the volume must
    // be in place before it is activated.
    go->SetActive(false);
    auto* s = go->AddComponent<AudioSource>();
    // 48000 samples at 48 kHz make exactly one second, so the source is still playing after the
    // first wait and finished after 1.1 s in all.
    s->clip = AudioClip::Create("menuMusic", std::vector<float>(48000, 0.1f), 1, 48000);
    s->SetVolume(0.7f);
    go->SetActive(true);
    std::ostringstream out;
    Console console(*engine, out);
    console.Execute("get Speaker", 1);
    console.Execute("wait 0.5", 2);
    console.Execute("get Speaker", 3);
    console.Execute("wait 0.6", 4);
    console.Execute("get Speaker", 5);
    std::vector<nlohmann::json> fields;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        nlohmann::json object = nlohmann::json::parse(line);
        // Lines without components, such as a wait's answer, add nothing here, so the three
        // readings end up in order.
        for (const auto& c : object["components"])
            if (c["type"] == "AudioSource") fields.push_back(c["fields"]);
    }
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0]["clip"], "menuMusic");
    EXPECT_EQ(fields[0]["playing"], true);  // it plays on awake
    EXPECT_FLOAT_EQ(fields[0]["volume"].get<float>(), 0.7f);
    EXPECT_NEAR(fields[1]["time"].get<float>(), 0.5f, 0.02f);
    EXPECT_EQ(fields[2]["playing"], false);  // the one-second clip is over
}

TEST_F(AudioInGame, TheConsoleListsWhatPlayedSinceItLastAsked) {
    Boot();
    auto* s = GameObject::Create("Horn")->AddComponent<AudioSource>();
    auto clip = AudioClip::Create("bel", std::vector<float>(4800, 0.1f), 1, 48000);
    std::ostringstream out;
    Console console(*engine, out);
    s->PlayOneShot(clip, 0.8f);
    // Changed between the two shots, so the second entry must carry 1.5: each entry records the
    // source as it was when the shot was played.
    s->SetPitch(1.5f);
    s->PlayOneShot(clip);
    console.Execute("sounds", 1);
    // Asking clears the list, so this second answer must be empty.
    console.Execute("sounds", 2);
    std::istringstream lines(out.str());
    std::string first, second;
    std::getline(lines, first);
    std::getline(lines, second);
    auto played = nlohmann::json::parse(first)["sounds"];
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0]["source"], "Horn");
    EXPECT_EQ(played[0]["clip"], "bel");
    EXPECT_EQ(played[0]["kind"], "PlayOneShot");
    EXPECT_FLOAT_EQ(played[0]["volume"].get<float>(), 0.8f);
    EXPECT_FLOAT_EQ(played[1]["pitch"].get<float>(), 1.5f);
    EXPECT_TRUE(nlohmann::json::parse(second)["sounds"].empty());
}

TEST_F(AudioInGame, TheMasterMixerExposesTheThreeVolumes) {
    auto mixer = AudioMixer::Find("MasterMixer");
    ASSERT_NE(mixer, nullptr);
    for (const char* p : {"mainVolume", "fxVolume", "musicVolume"}) {
        // Starts at a value other than the expected 0 dB, so the check below proves that GetFloat
        // wrote it.
        float db = 1.0f;
        EXPECT_TRUE(mixer->GetFloat(p, db)) << p;
        EXPECT_FLOAT_EQ(db, 0.0f);
    }
    EXPECT_EQ(mixer->FindGroup("Music")->parent(), mixer->master());
    EXPECT_EQ(AudioMixer::Find("Nope"), nullptr);
}

}  // namespace
}  // namespace kv
