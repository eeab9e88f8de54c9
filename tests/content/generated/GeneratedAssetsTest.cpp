/*
 * Checks the sounds and pictures that the program generates for itself, through the same Resources
 * lookups that serve any other asset. The fixture registers both sets before each test, and the
 * tests then load them by folder or name and look at counts, sample values and pixel data.
 * Registration adds to what is already there rather than replacing it, which the repeatability
 * test uses to compare two runs side by side.
 */
#include "content/generated/GeneratedAssets.h"
#include "tests/support/SceneFixture.h"

#include <cmath>

namespace kv::test {
namespace {

class GeneratedAssetsTest : public SceneFixture {
protected:
    GeneratedAssetsTest() {
        RegisterGeneratedSounds();
        RegisterGeneratedPictures();
    }
    // Takes the largest absolute sample, so negative swings count too. A clip with no samples
    // gives 0 and fails the audibility limit.
    static float Peak(const AudioClip& clip) {
        float peak = 0.0f;
        for (float s : clip.data()) peak = std::max(peak, std::fabs(s));
        return peak;
    }
};

TEST_F(GeneratedAssetsTest, EveryFolderTheGameLoadsHoldsItsKindOfAsset) {
    struct Folder {
        const char* path;
        std::size_t sounds, textures, templates;
    };
    const Folder folders[] = {
        {"Sirene", 3, 0, 0},   {"V3", 3, 0, 0},       {"V4", 3, 0, 0},
        {"Strobo/StroboAtas", 0, 8, 0}, {"Strobo/StroboDepan", 0, 6, 0}, {"Strobo/StroboBelakang", 0, 6, 0},
        {"Kanan", 0, 10, 0},   {"Livery", 0, 6, 0},   {"LiveryBus", 0, 3, 0}, {"Rims", 0, 0, 4},
    };
    // The counts are exact, and each folder is asked for all three kinds, so the zeros also prove
    // that LoadAll filters by type. An asset added to a folder needs its row changed here.
    for (const auto& f : folders) {
        EXPECT_EQ(Resources::LoadAll<AudioClip>(f.path).size(), f.sounds) << f.path;
        EXPECT_EQ(Resources::LoadAll<Texture2D>(f.path).size(), f.textures) << f.path;
        EXPECT_EQ(Resources::LoadAll<Template>(f.path).size(), f.templates) << f.path;
    }
    for (const char* sound : {"Sounds/Click", "Sounds/EngineInterior", "Sounds/EngineExterior", "Sounds/TurnSignal",
                              "Sounds/ReverseBeep", "Sounds/Brake", "Sounds/Wiper"})
        EXPECT_NE(Resources::Load<AudioClip>(sound), nullptr) << sound;

    auto ads = Resources::Load<Material>("ads");
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(ads->name, "ads");
    // Both sides are shared pointers, so this asks for the very same texture object, not an equal
    // picture. The cast only brings the loaded pointer to the const type the material returns.
    EXPECT_EQ(ads->mainTexture(), std::static_pointer_cast<const Texture2D>(Resources::Load<Texture2D>("ads")));

    auto words = Resources::Load<TextAsset>("badword");
    ASSERT_NE(words, nullptr);
    // With a newline on both sides the match is a whole line, not part of a longer word. A
    // carriage return would stay attached to each word when the text is split at newlines.
    EXPECT_NE(words->text.find("\nidiot\n"), std::string::npos);
    EXPECT_EQ(words->text.find('\r'), std::string::npos);

    GameObject* rim = Instantiate(*Resources::LoadAll<Template>("Rims").front());
    ASSERT_NE(rim->GetComponent<MeshFilter>(), nullptr);
    EXPECT_NEAR(rim->GetComponent<MeshFilter>()->sharedMesh()->bounds().extents.y, 0.32f, 0.02f) << "fits the trucks' tyres";
}

TEST_F(GeneratedAssetsTest, ClipsAreAudibleWithinFullScaleAndStartAndEndQuiet) {
    for (const char* folder : {"Sirene", "V3", "V4", "Sounds"})
        for (const auto& clip : Resources::LoadAll<AudioClip>(folder)) {
            SCOPED_TRACE(clip->name());
            EXPECT_EQ(clip->frequency(), kGeneratedRate);
            EXPECT_GT(clip->length(), 0.02f);
            EXPECT_LT(clip->length(), 5.0f) << "small";
            float peak = Peak(*clip);
            EXPECT_GT(peak, 0.3f);
            EXPECT_LE(peak, 1.0f);
            // Matches the prefix only at position 0. The engine clips skip just the two edge
            // checks below, and their seam is tested separately.
            if (clip->name().rfind("Engine", 0) == 0) continue;  // loops run on without a fade
            EXPECT_LT(std::fabs(clip->data().front()), 0.05f);
            EXPECT_LT(std::fabs(clip->data().back()), 0.05f);
        }
}

TEST_F(GeneratedAssetsTest, EngineLoopsJoinWithoutAStepAndTheHornsDiffer) {
    for (const char* name : {"Sounds/EngineInterior", "Sounds/EngineExterior"}) {
        auto clip = Resources::Load<AudioClip>(name);
        auto d = clip->data();
        // Ends up as the largest difference between neighbouring samples. The seam from last
        // sample to first may exceed it by half: with a largest step of 0.04, a seam of 0.06 still
        // passes.
        float typicalStep = 0.0f;
        for (std::size_t i = 1; i < d.size(); ++i) typicalStep = std::max(typicalStep, std::fabs(d[i] - d[i - 1]));
        EXPECT_LE(std::fabs(d.front() - d.back()), typicalStep * 1.5f) << name;
    }
    auto v3 = Resources::LoadAll<AudioClip>("V3");
    auto v4 = Resources::LoadAll<AudioClip>("V4");
    // The horns are compared by samples() and not by their data, so two horns with equal samples()
    // fail here even if they sound different.
    EXPECT_NE(v3[0]->samples(), v3[1]->samples());
    EXPECT_NE(v4[0]->samples(), v4[2]->samples());
}

TEST_F(GeneratedAssetsTest, PicturesComeOutTheSameOnEveryRunAndFlipbookFramesDiffer) {
    auto first = Resources::LoadAll<Texture2D>("Livery");
    // Loaded before the second registration, so it holds one run's frames only and the neighbour
    // comparison below never crosses from one run into the next.
    auto atas = Resources::LoadAll<Texture2D>("Strobo/StroboAtas");
    RegisterGeneratedPictures();  // a second run's pictures, beside the first
    auto both = Resources::LoadAll<Texture2D>("Livery");
    ASSERT_EQ(both.size(), 2 * first.size());
    // Relies on LoadAll listing the earlier registration first. With 6 liveries per run, both[6]
    // is the second run's copy of first[0]. The size assertion above keeps the index in range.
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(both[i + first.size()]->data(), first[i]->data()) << first[i]->name;
    for (std::size_t i = 1; i < atas.size(); ++i) EXPECT_NE(atas[i]->data(), atas[i - 1]->data()) << i;
    for (const auto& frame : Resources::LoadAll<Texture2D>("Kanan")) EXPECT_TRUE(frame->isReadable());
}

}  // namespace
}  // namespace kv::test
