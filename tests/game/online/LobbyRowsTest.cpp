// The word filter and the lobby's rows, without a connection.
#include "game/online/Censor.h"
#include "game/online/RoomListEntry.h"
#include "tests/support/SceneFixture.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

TEST(CensorTest, ListedWordsBecomeStarsInAnyCaseAndTheRestStays) {
    // All three line endings split the list, and "\r\n" counts as one break, with no empty word
    // between its two halves.
    EXPECT_EQ(Censor::SplitLines("badword\r\nanjing\rkampret\nlast"),
              (std::vector<std::string>{"badword", "anjing", "kampret", "last"}));
    Censor censor;
    censor.CensoredWords = Censor::SplitLines("badword\r\nanjing\n\n[bad\nUPPER");
    // A match gets one star per character and needs no word boundary: "BADWORDbadword" is two
    // matches side by side and becomes 14 stars.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Room BadWord here", "Room ******* here"},
        {"BADWORDbadword", "**************"},
        {"Anjing dan ANJING", "****** dan ******"},
        {"clean room", "clean room"},
        {"[bad pattern", "[bad pattern"},   // not a valid pattern: skipped, not thrown
        {"UPPER stays", "UPPER stays"},     // a word stored in capitals never matches
    };
    for (const auto& c : cases) EXPECT_EQ(censor.checkThisText(c.in), c.out) << c.in;
}

class RoomRowTest : public SceneFixture {};

TEST_F(RoomRowTest, TheRowShowsFullOrTheCountAndTheLockOnlyForProtectedRooms) {
    // A full room offers neither button. Otherwise exactly one of the two join buttons shows, and
    // the lock goes with the password button. The password argument acts as a marker here:
    // "protected" locks the row, while a single character does not.
    struct Case {
        uint8_t players;
        const char* password;
        const char* shown;
        bool join, joinPassword, lock;
    } cases[] = {
        {16, "", "full", false, false, false},
        {15, "", "15 / 16", true, false, false},
        {3, "protected", "3 / 16", false, true, true},
        {3, "x", "3 / 16", true, false, false},  // one character: shown open, as the list always did
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // The row is put together by hand. Its text fields and child objects must be assigned
        // before Initialize, which writes the texts and switches the children.
        auto* go = GameObject::Create("Row");
        auto* row = go->AddComponent<RoomListEntry>();
        row->RoomNameText = GameObject::Create("Name", go->transform())->AddComponent<Text>();
        row->RoomPlayersText = GameObject::Create("Players", go->transform())->AddComponent<Text>();
        row->JoinRoomButton = GameObject::Create("Join", go->transform());
        row->JoinRoomPasswordButton = GameObject::Create("JoinPassword", go->transform());
        row->LockIcon = GameObject::Create("Lock", go->transform());
        // Everything starts hidden, so whatever is active afterwards was switched on by
        // Initialize.
        for (GameObject* g : {row->JoinRoomButton.get(), row->JoinRoomPasswordButton.get(), row->LockIcon.get()})
            g->SetActive(false);
        row->Initialize("Konvoi", c.password, c.players, 16);
        EXPECT_EQ(row->RoomPlayersText->text(), c.shown);
        EXPECT_EQ(row->RoomNameText->text(), "Konvoi");
        EXPECT_EQ(row->JoinRoomButton->activeSelf(), c.join);
        EXPECT_EQ(row->JoinRoomPasswordButton->activeSelf(), c.joinPassword);
        EXPECT_EQ(row->LockIcon->activeSelf(), c.lock);
    }
}

}  // namespace
}  // namespace kv::test
