#include "game/remote/BillboardManager.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/web.h"
#include "server/http/DefaultContent.h"
#include "tests/support/GameFixture.h"

#include <unistd.h>

#include <filesystem>

namespace kv {
namespace {

class Billboards : public test::GameFixture {
protected:
    Billboards() {
        data = std::filesystem::temp_directory_path() /
               ("kv-billboard-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        StartEngine(nullptr, data.string());
        NewProcess();
    }
    ~Billboards() override {
        engine.reset();
        std::filesystem::remove_all(data);
    }
    std::filesystem::path data;
};

// Until a banner has been downloaded the boards show their own poster; a cached banner replaces it.
TEST_F(Billboards, TheBoardsShowThePosterUntilACachedBannerReplacesIt) {
    for (bool cached : {false, true}) {
        SCOPED_TRACE(cached ? "a banner is cached" : "no banner yet");
        std::string error;
        if (cached) {
            ASSERT_TRUE(Files::WriteAllBytes((data / "banner_cache.png").string(),
                                             server::MakeDefaultContent("banner_1.png"), error))
                << error;
        }
        OpenPlay("Offline");
        engine->RunFor(0.6);  // a billboard looks for the banner half a second after it starts
        auto poster = Resources::Load<Texture2D>("ads");
        ASSERT_NE(poster, nullptr);
        GameObject* boards = At("World/Billboards");
        ASSERT_NE(boards, nullptr);
        ASSERT_FALSE(boards->transform()->children().empty());
        for (Transform* billboard : boards->transform()->children()) {
            SCOPED_TRACE(billboard->name());
            auto* board = Get<MeshRenderer>("World/Billboards/" + billboard->name() + "/Board");
            ASSERT_NE(board, nullptr);
            auto shown = board->sharedMaterial()->mainTexture();
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown == poster, !cached);
            EXPECT_EQ(billboard->gameObject()->GetComponent<BillboardManager>()->shown, cached);

            // The legs stand in the way; a ray at bumper height toward the left leg hits it.
            engine->Tick();
            Vector3 leg = billboard->TransformPoint({-2.6f, 1.0f, -0.35f});
            Vector3 from = leg + billboard->forward() * 5.0f;
            RaycastHit hit;
            ASSERT_TRUE(Physics::Raycast(from, -billboard->forward(), hit, 10.0f));
            EXPECT_EQ(hit.collider->gameObject()->name(), "Structure");
        }
    }
}

}  // namespace
}  // namespace kv
