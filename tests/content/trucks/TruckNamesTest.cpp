// The names a truck carries: the stored name on its plates offline; online each player's name
// over their truck and walking driver and on their plates, on every client. The plates and tags
// are world texts, checked through what the main camera would draw of them.
#include "content/characters/NameTag.h"
#include "engine/render/WorldTextGeometry.h"
#include "game/character/CharacterManager.h"
#include "game/customisation/VehicleMod.h"
#include "game/online/VehicleNetwork.h"
#include "protocol/Wire.h"
#include "tests/support/OnlinePlayFixture.h"

#include <algorithm>

namespace kv::test {
namespace {

Vector3 Facing(const WorldText& text, const Camera& camera) {
    auto glyphs = WorldTextGeometry::Glyphs(text, camera);
    if (glyphs.empty()) return Vector3::zero;
    const auto& c = glyphs.front().corners;
    return Vector3::Cross(c[1].position - c[0].position, c[3].position - c[0].position).normalized();
}

bool Draws(const Camera& camera, const Text* text) {
    WorldTextGeometry geometry;
    geometry.Build(camera);
    const auto& drawn = geometry.drawn();
    return text && std::find(drawn.begin(), drawn.end(), text->GetComponent<WorldText>()) != drawn.end();
}

class TruckNames : public GameFixture {};

TEST_F(TruckNames, OfflineThePlatesCarryTheStoredNameReadFromOutsideTheTruck) {
    Prefs().SetString("Username", "Budi Santoso");
    OpenPlay("Offline");
    GameObject* truck = GameObject::FindWithTag("Player");
    ASSERT_NE(truck, nullptr);
    auto* mod = truck->GetComponent<VehicleMod>();
    ASSERT_TRUE(mod->plateFront && mod->plateRear);
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    struct Case {
        const Text* plate;
        Vector3 readFrom;  // the side of the truck a reader stands on
    } cases[] = {{mod->plateFront.get(), truck->transform()->forward()}, {mod->plateRear.get(), -truck->transform()->forward()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plate->gameObject()->transform()->parent()->name());
        EXPECT_EQ(c.plate->text(), "Budi Santoso");
        auto* world = c.plate->GetComponent<WorldText>();
        ASSERT_NE(world, nullptr);
        EXPECT_EQ(world->facing, WorldText::Facing::Object) << "a plate lies flat on the truck";
        EXPECT_GT(Vector3::Dot(Facing(*world, *camera), c.readFrom), 0.999f);
        EXPECT_TRUE(Draws(*camera, c.plate));
    }
    // Offline there is no tag over the truck or the driver.
    auto* network = truck->GetComponent<VehicleNetwork>();
    EXPECT_FALSE(Draws(*camera, network->nama.get()));
    EXPECT_EQ(network->nama->text(), "");
    auto* driver = truck->transform()->Find("Driver")->gameObject()->GetComponent<CharacterManager>();
    EXPECT_FALSE(Draws(*camera, driver->namePlayer.get()));
}

TEST_F(TruckNames, WithoutAStoredNameThePlatesStayBlank) {
    OpenPlay("Offline");
    auto* mod = GameObject::FindWithTag("Player")->GetComponent<VehicleMod>();
    EXPECT_EQ(mod->plateFront->text(), "");
    EXPECT_FALSE(Draws(*Camera::main(), mod->plateFront.get()));
}

class OnlineNames : public OnlinePlayFixture {};

TEST_F(OnlineNames, EachPlayerSeesTheOthersNameOverTheTruckOnThePlatesAndOverTheWalkingDriver) {
    OnlineManager* online = OpenRoom("Konvoi Malam");
    ASSERT_NE(online, nullptr);
    auto& other = Other("Sari");
    other.client->JoinRoom("Konvoi Malam", "");
    ASSERT_TRUE(Run([&] { return other.inRoom; }));
    // Sari's truck and driver (two views), 25 m ahead of ours, where our chase camera looks.
    const int view = other.localActor * wire::kViewsPerActor + 1;
    Transform* mine = online->Player->transform();
    other.client->Instantiate(view, online->Vehicle[0]->name, mine->position() + mine->forward() * 25.0f + Vector3(0, 0.5f, 0),
                              mine->rotation(), 0, 2);
    ASSERT_TRUE(Run([&] { return Network::GetView(view) != nullptr; }));
    engine->Tick();
    GameObject* theirs = Network::GetView(view)->gameObject();
    auto* network = theirs->GetComponent<VehicleNetwork>();
    auto* myNetwork = online->Player->GetComponent<VehicleNetwork>();
    for (const Text* t : {network->nama.get(), network->FrontPlate.get(), network->RearPlate.get()})
        EXPECT_EQ(t->text(), "Sari");
    for (const Text* t : {myNetwork->nama.get(), myNetwork->FrontPlate.get(), myNetwork->RearPlate.get()})
        EXPECT_EQ(t->text(), "Budi") << "the owner's own truck shows its owner's name too";

    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(Draws(*camera, network->nama.get()));
    EXPECT_TRUE(Draws(*camera, network->RearPlate.get()));
    auto* tag = network->nama->GetComponent<WorldText>();
    EXPECT_EQ(tag->facing, WorldText::Facing::Camera);
    EXPECT_GT(Vector3::Dot(Facing(*tag, *camera), -camera->transform()->forward()), 0.999f) << "the tag faces the camera";

    // Seated, the driver's tag stays hidden; out of the truck it shows her name over her head.
    auto* driver = theirs->transform()->Find("Driver")->gameObject()->GetComponent<CharacterManager>();
    EXPECT_EQ(driver->namePlayer->text(), "Sari");
    EXPECT_FALSE(Draws(*camera, driver->namePlayer.get()));
    other.client->Rpc(view + 1, "RPC_turunKendaraan", RpcTarget::OthersBuffered, 0, {});
    ASSERT_TRUE(Run([&] { return !driver->Driving; }));
    EXPECT_TRUE(Draws(*camera, driver->namePlayer.get()));
    EXPECT_GT(driver->namePlayer->transform()->position().y, driver->transform()->position().y + 2.0f) << "over the head";

    // Beyond 160 m the tags are gone, the plates too small to matter but still there.
    theirs->transform()->SetPosition(camera->transform()->position() + camera->transform()->forward() * 200.0f);
    EXPECT_FALSE(Draws(*camera, network->nama.get()));
    EXPECT_EQ(tag->AlphaAt(155.0f), 0.5f);
}

}  // namespace
}  // namespace kv::test
