// The livery stream's components on the real truck templates: another player's picture arriving
// in chunks on this client's copy of their truck, and the default-livery call.
#include "game/online/GameViewDecoder.h"
#include "game/online/SendManager.h"
#include "game/online/TextureEncoder.h"
#include "platform/jobs.h"
#include "tests/game/customisation/GarageFixture.h"

namespace kv::test {
namespace {

// These tests feed livery chunks straight into a truck's SendManager, with no network between, and
// look at the textures on its materials. The chunks go from SendManager to the GameViewDecoder on
// the same truck, which decodes them on a background job and shows the result in a later frame.
// Each check of a picture therefore comes after Settle, while the default-livery call takes effect
// at once. The last test covers the sending side and drives the encoder's queue directly.
class LiveryShareTest : public GarageFixture {
protected:
    void SetUp() override { Boot(); }

    /// A picture of `side` pixels: four coloured quarters, so that a wrong or shifted image shows.
    static ImageCodec::Pixels Quarters(int side) {
        // Four bytes per pixel here, with alpha fixed at 255.
        ImageCodec::Pixels p{side, side, 4, Bytes(static_cast<std::size_t>(side) * side * 4)};
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                uint8_t* px = &p.data[(static_cast<std::size_t>(y) * side + x) * 4];
                bool right = x >= side / 2, top = y >= side / 2;
                px[0] = right ? 230 : 20;
                px[1] = top ? 200 : 30;
                px[2] = right == top ? 40 : 220;
                px[3] = 255;
            }
        return p;
    }
    // The gzip choice goes to both steps: Encode packs the bytes accordingly and Cut marks the
    // chunks, and the receiver needs the two to agree.
    static std::vector<Bytes> ChunksOf(const ImageCodec::Pixels& p, uint16_t id, bool gzip = false) {
        auto e = LiveryStream::Encode(p, 40, ImageCodec::ChromaSubsampling::Chroma420, gzip);
        return LiveryStream::Cut(e.bytes, LiveryStream::kLabel, id, gzip, 1200);
    }
    /// Lets the worker finish what it was given and the next frame pick the result up.
    void Settle() {
        // A tick starts the decoding, the wait lets the job finish, and the following tick takes
        // the result. The closing tick after the loop collects whatever the last wait finished.
        for (int i = 0; i < 3; ++i) {
            engine->Tick();
            BackgroundJob::WaitForAll();
        }
        engine->Tick();
    }
    static std::shared_ptr<Texture> Body(VehicleMod* mod) { return mod->materialBody->mainTexture(); }
};

TEST_F(LiveryShareTest, ACompletedPictureGoesOnBodyAndGlassAndTheDefaultCallTakesItOff) {
    VehicleMod* mod = MakeTruck(1);
    auto* send = mod->GetComponent<SendManager>();
    auto* decoder = mod->GetComponent<GameViewDecoder>();
    ASSERT_TRUE(send && decoder);
    std::shared_ptr<Texture> templateLivery = Body(mod);
    for (bool gzip : {false, true}) {
        SCOPED_TRACE(gzip ? "gzip" : "plain");
        for (const Bytes& chunk : ChunksOf(Quarters(64), gzip ? 6 : 5, gzip)) send->RPC_SendMessage(chunk);
        Settle();
        ASSERT_NE(decoder->ReceivedTexture2D, nullptr);
        EXPECT_EQ(Body(mod), decoder->ReceivedTexture2D);
        EXPECT_EQ(mod->materialGlass->mainTexture(), decoder->ReceivedTexture2D);
        // Both points lie well inside opposite quarters, away from the edges at 32 where JPEG
        // blurs colours. A left-right flip would give the first point red 230, and an upside-down
        // picture would give the second green 30.
        Color bottomLeft = decoder->ReceivedTexture2D->GetPixel(8, 8), topRight = decoder->ReceivedTexture2D->GetPixel(56, 56);
        EXPECT_NEAR(bottomLeft.r, 20 / 255.0f, 0.08f);
        EXPECT_NEAR(topRight.r, 230 / 255.0f, 0.08f);
        EXPECT_NEAR(topRight.g, 200 / 255.0f, 0.08f);
        EXPECT_EQ(decoder->ReceivedTexture2D->wrapMode, TextureWrapMode::Clamp);
        EXPECT_EQ(decoder->GZipMode, gzip);

        send->RPC_Livery_Default();
        EXPECT_EQ(Body(mod), templateLivery);
        EXPECT_EQ(mod->materialGlass->mainTexture(), templateLivery);
    }
    // One count for each of the two pictures; taking a livery off doesn't reset it.
    EXPECT_EQ(decoder->decodedImages, 2);
}

TEST_F(LiveryShareTest, TheDefaultCallWinsOverAPictureStillBeingDecoded) {
    VehicleMod* mod = MakeTruck(2);
    auto* send = mod->GetComponent<SendManager>();
    auto* decoder = mod->GetComponent<GameViewDecoder>();
    std::shared_ptr<Texture> templateLivery = Body(mod);
    auto chunks = ChunksOf(Quarters(256), 1);
    // The second half of this test splits the picture after its first chunk, so a single chunk
    // would leave nothing to send.
    ASSERT_GT(chunks.size(), 1u);
    for (const Bytes& chunk : chunks) send->RPC_SendMessage(chunk);
    engine->Tick();  // the decoding starts
    // False means that the decoder is busy, which proves that the default call below lands in the
    // middle of the job.
    EXPECT_FALSE(decoder->ReadyToGetFrame);
    send->RPC_Livery_Default();
    Settle();
    EXPECT_EQ(Body(mod), templateLivery);
    EXPECT_EQ(decoder->decodedImages, 0);

    // Half a picture, then the default call: the rest of that picture shows nothing either.
    send->RPC_SendMessage(chunks[0]);
    // The call also drops the half-assembled picture. The remaining chunks then arrive with no
    // first chunk before them, which is what the log line reports.
    send->RPC_Livery_Default();
    for (std::size_t i = 1; i < chunks.size(); ++i) send->RPC_SendMessage(chunks[i]);
    Settle();
    EXPECT_EQ(Body(mod), templateLivery);
    EXPECT_TRUE(Logged("without the image's start"));
}

TEST_F(LiveryShareTest, BrokenOrTinyPicturesLeaveTheTruckAsItWas) {
    VehicleMod* mod = MakeTruck(0);
    auto* send = mod->GetComponent<SendManager>();
    auto* decoder = mod->GetComponent<GameViewDecoder>();
    for (const Bytes& chunk : ChunksOf(Quarters(32), 1)) send->RPC_SendMessage(chunk);
    Settle();
    std::shared_ptr<Texture> shown = Body(mod);
    ASSERT_EQ(shown, decoder->ReceivedTexture2D);
    // A copy of the pixels is kept because comparing texture pointers would miss a bad picture
    // written into the same texture.
    Bytes before = decoder->ReceivedTexture2D->data();

    Bytes junk(900, 0x5A);
    // Each row pairs bad chunks with the message they should log. A width of exactly 8 is already
    // refused, and the 900 junk bytes fit into one chunk of 1200.
    struct Case {
        const char* what;
        std::vector<Bytes> chunks;
        const char* logged;
    } cases[] = {
        {"a picture 8 pixels wide", ChunksOf(Quarters(8), 2), "Texture is smaller than 8 x 8, wrong data"},
        {"bytes that are no JPEG", LiveryStream::Cut(junk, LiveryStream::kLabel, 3, false, 1200), "could not be decoded"},
        {"a GZIP flag on plain JPEG bytes", ChunksOf(Quarters(32), 4, false), "could not be decoded"},
        {"a chunk missing", [&] { auto c = ChunksOf(Quarters(1024), 5); c.erase(c.begin() + 1); return c; }(),
         "a chunk missing or out of order"},
    };
    // One chunk has already been erased, so two left means there were at least three, and the gap
    // lies in the middle and not at the end.
    ASSERT_GE(cases[3].chunks.size(), 2u);
    // The GZIP case: the same bytes with the flag set.
    for (auto& chunk : cases[2].chunks) chunk[12] = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const Bytes& chunk : c.chunks) send->RPC_SendMessage(chunk);
        Settle();
        EXPECT_TRUE(Logged(c.logged));
        EXPECT_EQ(Body(mod), shown);
        EXPECT_EQ(decoder->ReceivedTexture2D->data(), before) << "the picture on the truck is untouched";
    }
}

TEST_F(LiveryShareTest, TheEncoderSendsAPictureOncePerStartAndCountsItsIds) {
    VehicleMod* mod = MakeTruck(1);
    auto* encoder = mod->GetComponent<TextureEncoder>();
    ASSERT_NE(encoder, nullptr);
    std::vector<Bytes> delivered;
    encoder->OnDataByteReadyEvent.AddListener([&](const Bytes& b) { delivered.push_back(b); });
    encoder->dataID = 1024;
    LiveryStream::Encoded e;
    // 2801 bytes cut at 1200 make 1200 + 1200 + 401, so three chunks.
    e.bytes = Bytes(2801, 1);
    e.jpegBytes = 2801;
    encoder->QueueChunks(e);
    EXPECT_EQ(encoder->queuedChunks(), 3u);
    EXPECT_EQ(encoder->dataID, 0) << "after 1024 comes 0";
    e.jpegBytes = 2808;  // within 8 bytes: the same picture again
    encoder->QueueChunks(e);
    EXPECT_EQ(encoder->queuedChunks(), 3u);
    // This is 15 more than the 2801 of the queued picture, so it counts as a new one. The bytes
    // themselves haven't changed, so three more chunks join the queue.
    e.jpegBytes = 2816;
    encoder->QueueChunks(e);
    EXPECT_EQ(encoder->queuedChunks(), 6u);
    // The id moved from 0 to 1, so the skipped picture used up no id.
    EXPECT_EQ(encoder->dataID, 1);
    // Offline the encoder stays idle: the chunks wait, nobody is sent anything.
    engine->TickFrames(10);
    EXPECT_TRUE(delivered.empty());
}

}  // namespace
}  // namespace kv::test
