#pragma once
// What any account store must do with names that pass for each other: one account holds them,
// whichever spelling it took, and a file or database from before keeps its older account's name.
// Run against the SQLite file and against PostgreSQL alike.
#include "server/accounts/AccountStore.h"
#include "server/accounts/DisplayNameRules.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace kv::server {

inline void PrintTo(NameChange change, std::ostream* out) {
    static constexpr const char* kNames[] = {"Done", "Taken", "NoAccount", "Failed"};
    *out << kNames[static_cast<int>(change)];
}

struct NamePair {
    const char* a;
    const char* b;
    bool oneOwner;  ///< whoever holds one, the other is taken
};

inline constexpr NamePair kNamePairs[] = {
    {"Ivan", "ivan", true},
    {"Ivan", "IVAN", true},
    {"ivan", "IVAN", true},
    {"Ivan", "lvan", true},  // a small L, what the skeleton reads a capital I as
    {"ivan", "lvan", true},
    {"IVAN", "lvan", true},
    {"BUDI SANTOSO", "Budi Santoso", true},
    {"Ivan Petrov", "ivan petrov", true},
    {"Budi Santoso", "budi sant\xd0\xbeso", true},                                   // a Cyrillic o
    {"Budi Santoso", "\xce\x92udi Santoso", true},                                   // a Greek capital beta
    {"\xc3\xbc" "ber fahrer", "\xc3\xbc\xd0\xb2" "er fahrer", true},                 // a Cyrillic small ve
    {"road runner", "\xd0\xb3oad runner", true},                                     // a Cyrillic small ge
    {"Budi Santoso", "\xef\xbc\xa2\xef\xbd\x95\xef\xbd\x84\xef\xbd\x89 Santoso", true},  // full-width letters
    {"\xc3\x9c" "BER Fahrer", "\xc3\xbc" "ber fahrer", true},
    {"Budi Santoso", "Budi Santosa", false},
    {"Budi Santoso", "Sari Dewi", false},
    {"Andre Dupont", "Andr\xc3\xa9 Dupont", false},
    {"Ivan Petrov", "Ivan Petrova", false},
};

// Each pair both ways round, on accounts of their own: the first takes one name, the second asks
// for the other. Unlinking their devices gives the names up again for the next pair.
inline void ExpectOneOwnerPerLookAlike(const std::shared_ptr<ServerStorage>& storage) {
    AccountStore accounts(storage);
    int round = 0;
    for (const auto& pair : kNamePairs) {
        for (bool swapped : {false, true}) {
            std::string first = swapped ? pair.b : pair.a, second = swapped ? pair.a : pair.b;
            SCOPED_TRACE(first + " then " + second);
            ASSERT_EQ(NamesLookAlike(first, second), pair.oneOwner) << "the rooms' rule agrees with the table";
            std::string holderDevice = "pair-holder-" + std::to_string(round), askerDevice = "pair-asker-" + std::to_string(round);
            ++round;
            auto holder = accounts.LoginWithDevice(holderDevice, true);
            auto asker = accounts.LoginWithDevice(askerDevice, true);
            ASSERT_TRUE(holder && asker);
            ASSERT_EQ(accounts.SetDisplayName(holder->playerId, first), NameChange::Done);
            EXPECT_EQ(accounts.SetDisplayName(asker->playerId, second), pair.oneOwner ? NameChange::Taken : NameChange::Done);
            EXPECT_EQ(accounts.SetDisplayName(holder->playerId, second), pair.oneOwner ? NameChange::Done : NameChange::Taken)
                << "the holder may spell its own name another way";
            EXPECT_TRUE(accounts.UnlinkDevice(holder->playerId, holderDevice));
            EXPECT_TRUE(accounts.UnlinkDevice(asker->playerId, askerDevice));
        }
    }
}

// Accounts as a store kept them before names had their look-alike keys in three forms: each pair
// held two keys then, the later account's claim ends now. B0 sorts first but was made later.
inline constexpr const char* kAccountsOfBefore =
    "INSERT INTO accounts(id, display_name, name_key, created_ms) VALUES"
    " ('A1', 'Ivan Petrov', 'lvan petrov', 1),"
    " ('B0', 'ivan petrov', 'ivan petrov', 2),"
    " ('D3', 'BUDI SANTOSO', 'budl santoso', 3),"
    " ('E4', 'Budi Santoso', 'budi santoso', 4)";

inline void ExpectTheOlderAccountsKeepTheirNames(const std::shared_ptr<ServerStorage>& storage) {
    AccountStore accounts(storage);
    for (const auto& [id, name] : {std::pair{"A1", "Ivan Petrov"}, {"B0", "ivan petrov"}, {"D3", "BUDI SANTOSO"},
                                   {"E4", "Budi Santoso"}}) {
        auto account = accounts.Find(id);
        ASSERT_TRUE(account) << id;
        EXPECT_EQ(account->displayName, name) << "a later look-alike keeps its name, only not the claim on it";
    }
    auto newcomer = accounts.LoginWithDevice("device-newcomer-01", true);
    ASSERT_TRUE(newcomer);
    EXPECT_EQ(accounts.SetDisplayName(newcomer->playerId, "IVAN PETROV"), NameChange::Taken);
    EXPECT_EQ(accounts.SetDisplayName(newcomer->playerId, "budi santoso"), NameChange::Taken);
    EXPECT_EQ(accounts.SetDisplayName("B0", "Ivan Petrov"), NameChange::Taken) << "the older account holds it";
    EXPECT_EQ(accounts.SetDisplayName("E4", "BUDI SANTOSO"), NameChange::Taken) << "the older account holds it";
    EXPECT_EQ(accounts.SetDisplayName("A1", "ivan petrov"), NameChange::Done) << "the later one claims it no more";
    EXPECT_EQ(accounts.SetDisplayName("D3", "budi santoso"), NameChange::Done) << "the later one claims it no more";
    EXPECT_EQ(accounts.SetDisplayName("B0", "Sari Dewi"), NameChange::Done);
}

}  // namespace kv::server
