/*
 * Checks scene loading: by name at once, or through an async operation that ticks carry forward.
 * The fixture registers two builders, Menu and Play, and each test looks at which objects can be
 * found before and after a switch. The failure cases expect the current scene to stay as it was.
 */
#include "tests/support/SceneFixture.h"

namespace kv {
namespace {

class Counter : public Component {
public:
    explicit Counter(int* destroyed) : destroyed_(destroyed) {}
    void OnDestroy() override { ++*destroyed_; }

private:
    int* destroyed_;
};

class Scenes : public test::SceneFixture {
protected:
    // Registering just stores the builders. Objects created while one runs belong to the scene
    // being loaded, which stays hidden until it is activated.
    void SetUp() override {
        SceneManager::Register("Menu", [this](Scene&) {
            GameObject::Create("MenuCamera")->AddComponent<Counter>(&menuDestroyed);
        });
        SceneManager::Register("Play", [](Scene&) { GameObject::Create("Spawnpoint"); });
    }
    int menuDestroyed = 0;
};

TEST_F(Scenes, LoadIgnoresCaseAndReplacesTheScene) {
    ASSERT_TRUE(engine->LoadSceneNow("menu"));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Menu");
    EXPECT_NE(GameObject::Find("MenuCamera"), nullptr);

    auto op = SceneManager::LoadSceneAsync("PLAY");
    EXPECT_FALSE(op->isDone());
    ASSERT_TRUE(engine->RunUntil([&] { return op->isDone(); }, 10));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Play");
    EXPECT_EQ(GameObject::Find("MenuCamera"), nullptr);
    // Exactly one: the old scene's objects are destroyed once in the switch.
    EXPECT_EQ(menuDestroyed, 1);
    EXPECT_NE(GameObject::Find("Spawnpoint"), nullptr);
}

TEST_F(Scenes, ProgressHoldsAtNinetyPercentUntilActivation) {
    ASSERT_TRUE(engine->LoadSceneNow("Menu"));
    auto op = SceneManager::LoadSceneAsync("Play");
    // Must be set before the first tick, or the load could finish and activate. After it is
    // released, one tick is enough.
    op->allowSceneActivation = false;
    engine->TickFrames(5);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Menu");
    EXPECT_EQ(GameObject::Find("Spawnpoint"), nullptr) << "a scene being loaded is not visible yet";
    op->allowSceneActivation = true;
    engine->Tick();
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
}

TEST_F(Scenes, SurvivorsOutliveSceneChanges) {
    ASSERT_TRUE(engine->LoadSceneNow("Menu"));
    auto* keeper = GameObject::Create("LoadingManager");
    auto* child = GameObject::Create("Panel", keeper->transform());
    Object::DontDestroyOnLoad(child);  // the root goes, with a warning
    EXPECT_TRUE(Logged("not a root"));
    ASSERT_TRUE(engine->LoadSceneNow("Play"));
    EXPECT_EQ(GameObject::Find("LoadingManager"), keeper);
    // The keeper now belongs to the engine's own lasting scene, and its child goes with it, so the
    // path below still resolves.
    EXPECT_EQ(keeper->scene(), &engine->dontDestroyOnLoadScene());
    EXPECT_EQ(GameObject::Find("LoadingManager/Panel"), child);
}

TEST_F(Scenes, UnknownSceneIsReportedAndNothingChanges) {
    ASSERT_TRUE(engine->LoadSceneNow("Menu"));
    // An unknown name gives an operation that is already done, so code waiting on it does not
    // hang.
    auto op = SceneManager::LoadSceneAsync("Garage");
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(Logged("Scene 'Garage' is not registered"));
    engine->Tick();
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Menu");
}

TEST_F(Scenes, FailingBuilderLeavesTheCurrentScene) {
    SceneManager::Register("Broken", [](Scene&) {
        // Created before the throw, to show that a half-built scene's objects are thrown away with
        // it.
        GameObject::Create("HalfBuilt");
        throw std::runtime_error("map file missing");
    });
    ASSERT_TRUE(engine->LoadSceneNow("Menu"));
    auto op = SceneManager::LoadSceneAsync("Broken");
    engine->RunUntil([&] { return op->isDone(); }, 10);
    EXPECT_TRUE(Logged("map file missing"));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Menu");
    EXPECT_EQ(GameObject::Find("HalfBuilt"), nullptr);
    EXPECT_NE(GameObject::Find("MenuCamera"), nullptr);
}

}  // namespace
}  // namespace kv
