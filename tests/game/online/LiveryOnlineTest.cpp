// Livery sharing through the real room server on loopback: the game's own truck sending its
// custom livery to the other players, another player's truck receiving theirs, and a player who
// joins later receiving only the latest livery of each truck.
#include "app/console/EmbeddedRooms.h"
#include "game/common/TextureHelper.h"
#include "game/customisation/VehicleMod.h"
#include "game/online/GameViewDecoder.h"
#include "game/online/OnlineManager.h"
#include "game/online/RoomListEntry.h"
#include "game/online/SendManager.h"
#include "game/online/TextureEncoder.h"
#include "platform/jobs.h"
#include "protocol/Wire.h"
#include "tests/support/GameFixture.h"
#include "tests/support/OnlinePlayFixture.h"
#include "tests/support/RoomPlayers.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

namespace kv::test {
namespace {

namespace fs = std::filesystem;

// A picture of `side` pixels: four coloured quarters, so that a wrong or shifted image shows.
ImageCodec::Pixels Quarters(int side, uint8_t tint) {
    // Rows are packed without padding, three bytes to a pixel, and the cast makes the whole
    // product a size_t, as it does for the offset below.
    ImageCodec::Pixels p{side, side, 3, Bytes(static_cast<std::size_t>(side) * side * 3)};
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Row first, then column: for side 300, the pixel at x = 2, y = 1 starts at byte (300
            // + 2) * 3 = 906.
            uint8_t* px = &p.data[(static_cast<std::size_t>(y) * side + x) * 3];
            bool right = x >= side / 2, top = y >= side / 2;
            // The tint only reaches the left half's red channel, so two pictures with different
            // tints can be told apart there and nowhere else.
            px[0] = right ? 230 : tint;
            px[1] = top ? 200 : 30;
            // This makes all four quarters differ. With y at or past the middle as top, they are
            // (tint, 30, 40) and (230, 30, 220) below, (tint, 200, 220) and (230, 200, 40) above.
            px[2] = right == top ? 40 : 220;
        }
    return p;
}

// The chunks one player has recorded for one truck's view, in recorded order. The list is built
// afresh on each call, so a wait condition that calls it sees chunks that came in meanwhile.
std::vector<Bytes> LiveryChunks(const RecordingPlayer& p, int view) {
    std::vector<Bytes> out;
    for (const auto& c : p.liveryChunks)
        if (c.viewID == view) out.push_back(c.chunk);
    return out;
}
// The distinct picture ids among the chunks. Bytes 2 and 3 hold the id, low byte first, so 8 and 0
// give 8; each chunk must have at least four bytes.
std::set<int> Ids(const std::vector<Bytes>& chunks) {
    std::set<int> ids;
    for (const auto& c : chunks) ids.insert(c[2] | c[3] << 8);
    return ids;
}

class LiveryOnlineTest : public OnlinePlayFixture {
protected:
    // The process id in the name keeps test processes that run side by side out of each other's
    // folder.
    LiveryOnlineTest() {
        folder = fs::temp_directory_path() / ("kestrovan-livery-online-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    ~LiveryOnlineTest() override {
        // The overload with an error code reports a failed removal there instead of throwing out
        // of the destructor.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    fs::path folder;
};

TEST_F(LiveryOnlineTest, OurCustomLiveryReachesTheOthersAndALateJoinerGetsOnlyItsLatestPicture) {
    auto png = TextureHelper::FromPixels(Quarters(300, 20), "Sunset")->EncodeToPNG();
    fs::path picture = folder / "Sunset.png";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the game opens it.
    std::ofstream(picture, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                   static_cast<std::streamsize>(png.size()));
    // Both preferences are stored before the lobby opens and the truck is spawned, so the picture
    // is already chosen when the encoder starts.
    Prefs().SetInt("VehicleID", 1);
    Prefs().SetString("Livery1", picture.string());

    OnlineManager* manager = OpenLobby();
    ASSERT_NE(manager, nullptr);
    manager->RoomNameInput->SetText("Livery Konvoi");
    manager->ButtonCreateRoom();
    ASSERT_TRUE(Run([&] { return Network::InRoom() && manager->Player; }));
    auto& sari = Other("Sari");
    sari.client->JoinRoom("Livery Konvoi", "");
    ASSERT_TRUE(Run([&] { return sari.inRoom; }));

    auto* encoder = manager->Player->GetComponent<TextureEncoder>();
    auto* send = manager->Player->GetComponent<SendManager>();
    int view = manager->Player->GetComponent<NetworkView>()->viewID;
    ASSERT_TRUE(encoder && send);
    // The drained queue matters as much as the count: only then is chunksSent, read below, the
    // full number of chunks of one picture.
    ASSERT_TRUE(Run([&] { return encoder->imagesSent == 1 && encoder->queuedChunks() == 0; }));
    EXPECT_EQ(encoder->StreamTexture->width(), 1024) << "the picture is scaled to 1024 x 1024";
    std::size_t perPicture = static_cast<std::size_t>(send->chunksSent);
    // With a single chunk the order and reassembly checks below would prove nothing.
    ASSERT_GT(perPicture, 1u);
    ASSERT_TRUE(Run([&] { return LiveryChunks(sari, view).size() == perPicture; }));

    // What Sari got is the whole JPEG of our picture, in order, each call within the wire's limit.
    LiveryStream::ChunkAssembler assembler;
    std::string why;
    LiveryStream::ChunkAssembler::Result last{};
    // Only the last result is kept, so the final chunk has to be the one that completes the
    // picture.
    for (const Bytes& chunk : LiveryChunks(sari, view)) {
        EXPECT_LE(chunk.size(), LiveryStream::kHeaderSize + 1200);
        last = assembler.Take(chunk, why);
    }
    ASSERT_EQ(last, LiveryStream::ChunkAssembler::Result::Complete) << why;
    auto pixels = LiveryStream::Decode(assembler.TakeImage(), false, why);
    ASSERT_TRUE(pixels) << why;
    EXPECT_EQ(pixels->width, 1024);
    EXPECT_TRUE(Logged("📡 Livery data dikirim ke player lain"));

    // The encoder starts again: the same picture goes out as picture 1.
    encoder->SetEnabled(false);
    encoder->SetEnabled(true);
    ASSERT_TRUE(Run([&] { return encoder->imagesSent == 2 && encoder->queuedChunks() == 0; }));
    ASSERT_TRUE(Run([&] { return LiveryChunks(sari, view).size() == 2 * perPicture; }));
    // The id moves on when the encoder is enabled again, which lets a receiver tell the second
    // sending from the first although the picture is the same.
    EXPECT_EQ(Ids(LiveryChunks(sari, view)), (std::set<int>{0, 1}));

    // A player who comes now downloads picture 1 only, once.
    auto& dewi = Other("Dewi");
    dewi.client->JoinRoom("Livery Konvoi", "");
    // At least, not exactly: a surplus would otherwise end in a timeout here instead of in the
    // exact comparison below.
    ASSERT_TRUE(Run([&] { return dewi.inRoom && LiveryChunks(dewi, view).size() >= perPicture; }));
    // The condition is never true, so Run uses up its whole allowance and any extra chunk has time
    // to arrive before the count is checked.
    Run([] { return false; }, 50);
    EXPECT_EQ(LiveryChunks(dewi, view).size(), perPicture);
    EXPECT_EQ(Ids(LiveryChunks(dewi, view)), (std::set<int>{1}));
}

TEST_F(LiveryOnlineTest, AnotherPlayersLiveryAppearsOnOurCopyOfTheirTruckAndTheDefaultCallTakesItBack) {
    OnlineManager* manager = OpenLobby();
    ASSERT_NE(manager, nullptr);
    auto& sari = Other("Sari");
    sari.client->CreateRoom("Sari's convoy", {});
    ASSERT_TRUE(Run([&] { return sari.inRoom; }));
    // Each actor has its own block of view ids, starting at its actor number times the block size;
    // this takes the one after the block's start.
    int view = sari.localActor * wire::kViewsPerActor + 1;
    sari.client->Instantiate(view, manager->Vehicle[2]->name, Vector3(0, 0.5f, 0), Quaternion::identity, 0, 2);
    // Two pictures before we come: we should end up with the second, the only one the room keeps.
    auto chunksOf = [](uint8_t tint, uint16_t id) {
        auto e = LiveryStream::Encode(Quarters(512, tint), 40, ImageCodec::ChromaSubsampling::Chroma420, false);
        return LiveryStream::Cut(e.bytes, LiveryStream::kLabel, id, false, 1200);
    };
    // Picture 7 has tint 20 and picture 8 has tint 120, so both the id and the colour show which
    // one arrived.
    for (uint16_t id : {uint16_t{7}, uint16_t{8}})
        for (const Bytes& chunk : chunksOf(id == 7 ? 20 : 120, id))
            sari.client->LiveryChunk(view, chunk);

    auto row = [] {
        auto rows = FindObjectsOfType<RoomListEntry>();
        return rows.empty() ? nullptr : rows[0];
    };
    ASSERT_TRUE(Run([&] { return row() != nullptr; }));
    row()->TombolJointRoom();
    // Being in the room is not enough: the view is dereferenced next, so its object must exist as
    // well.
    ASSERT_TRUE(Run([&] { return Network::InRoom() && Network::GetView(view) != nullptr; }));
    NetworkView* theirs = Network::GetView(view);
    auto* decoder = theirs->GetComponent<GameViewDecoder>();
    auto* mod = theirs->GetComponent<VehicleMod>();
    ASSERT_TRUE(decoder && mod);
    ASSERT_TRUE(Run([&] { return decoder->decodedImages > 0; }));
    // Leaves time for a second picture to be decoded, which the exact count below would then
    // catch.
    Run([] { return false; }, 20);
    EXPECT_EQ(decoder->decodedImages, 1) << "only the latest picture was downloaded";
    EXPECT_EQ(decoder->dataID, 8);
    EXPECT_EQ(mod->materialBody->mainTexture(), decoder->ReceivedTexture2D);
    // The pixel lies in a tinted quarter. Picture 8 gives 120 / 255, about 0.47, and picture 7
    // would give about 0.08, so the tolerance absorbs the JPEG loss without confusing the two.
    EXPECT_NEAR(decoder->ReceivedTexture2D->GetPixel(40, 40).r, 120 / 255.0f, 0.08f);
    EXPECT_NE(manager->Player->GetComponent<VehicleMod>()->materialBody->mainTexture(), decoder->ReceivedTexture2D)
        << "our own truck keeps its livery";

    sari.client->Rpc(view, "RPC_Livery_Default", RpcTarget::OthersBuffered, 0, {});
    // Comparing with templateLivery shows that the truck's original texture is back, not merely
    // that the received one is gone.
    ASSERT_TRUE(Run([&] { return mod->materialBody->mainTexture() == mod->templateLivery; }));
}

}  // namespace
}  // namespace kv::test
