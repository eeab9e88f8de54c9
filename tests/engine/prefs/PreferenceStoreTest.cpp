/*
 * Tests a store of typed preferences kept in a SQLite file: what it returns, what survives a
 * restart, and what it does when the file or disk lets it down. Most tests write through one
 * store, close it by leaving a scope or by reset(), and open the same path again to see what
 * really reached the file. Failures are staged for real: files are overwritten or cut, a writing
 * process is killed, and the size of written files is capped. Messages are checked in the log
 * capture from a cursor taken beforehand, so earlier lines do not count.
 */
#include "platform/prefs.h"

#include "engine/prefs/MoveAside.h"
#include "platform/log.h"

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <regex>
#include <string>
#include <variant>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kv {
namespace {

namespace fs = std::filesystem;
using Stored = std::variant<int32_t, float, std::string>;

// A file that cannot be opened reads as an empty string, so callers who care about that difference
// check existence first.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A fixed seed gives the same garbage on each run, so a failing case can be repeated.
std::string RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(rng() & 0xff);
    return out;
}

// Runs SQL on the file through a connection of its own, as another program would.
void RawExec(const fs::path& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Stricter than ==, which treats -0.0f and 0.0f as equal and would hide a lost sign.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Checks the stored type first, then the value. The getters are given defaults unlike the values
// under test, so an absent key cannot pass as a match.
void ExpectStored(const PreferenceStore& store, const std::string& key, const Stored& want) {
    SCOPED_TRACE("key '" + key + "'");
    if (const auto* i = std::get_if<int32_t>(&want)) {
        EXPECT_EQ(store.TypeOf(key), PrefType::Int);
        EXPECT_EQ(store.GetInt(key, -7), *i);
    } else if (const auto* f = std::get_if<float>(&want)) {
        EXPECT_EQ(store.TypeOf(key), PrefType::Float);
        const float got = store.GetFloat(key, -7.0f);
        // NaN is unequal to itself and its payload bits are not promised, so being NaN is enough.
        if (std::isnan(*f))
            EXPECT_TRUE(std::isnan(got)) << got;
        else
            EXPECT_TRUE(SameBits(got, *f)) << fmt::format("got {:a}, want {:a}", got, *f);
    } else {
        EXPECT_EQ(store.TypeOf(key), PrefType::String);
        EXPECT_EQ(store.GetString(key, "default"), std::get<std::string>(want));
    }
}

// The variant's active type picks the setter, which is also what decides the type saved with the
// key.
void Store(PreferenceStore& store, const std::string& key, const Stored& value) {
    if (const auto* i = std::get_if<int32_t>(&value))
        store.SetInt(key, *i);
    else if (const auto* f = std::get_if<float>(&value))
        store.SetFloat(key, *f);
    else
        store.SetString(key, std::get<std::string>(value));
}

// Gives each test an empty folder of its own. Tests that loop over cases call TearDown and SetUp
// themselves to get a fresh folder per case.
class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so the pattern has to be a writable string, and it
        // holds the real folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "kv-prefs-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        file_ = dir_ / "prefs.sqlite";
    }
    void TearDown() override {
        // The error_code overload keeps a failed cleanup from throwing out of the teardown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    std::unique_ptr<PreferenceStore> Open() {
        auto store = PreferenceStore::OpenFile(file_);
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns one.
        EXPECT_NE(store, nullptr);
        return store;
    }

    std::vector<fs::path> AsideFiles() const {
        // The whole name must match: the store's name, a UTC stamp and an optional counter. A side
        // file ending in -wal does not match, so one damaged database counts once even when its
        // WAL moved with it.
        static const std::regex name(R"(prefs\.sqlite\.corrupt-\d{8}T\d{6}Z(-\d+)?)");
        std::vector<fs::path> out;
        for (const auto& entry : fs::directory_iterator(dir_))
            if (std::regex_match(entry.path().filename().string(), name)) out.push_back(entry.path());
        return out;
    }

    fs::path dir_;
    fs::path file_;
};

TEST(PrefTypeNameTest, NamesEveryType) {
    const std::pair<PrefType, const char*> cases[] = {
        {PrefType::None, "none"}, {PrefType::Int, "int"}, {PrefType::Float, "float"}, {PrefType::String, "string"}};
    for (auto [type, name] : cases) EXPECT_STREQ(PrefTypeName(type), name);
}

TEST_F(PreferenceStoreTest, EveryTypeSurvivesARestartExactly) {
    // The values sit where a conversion would lose something: a float passed through short decimal
    // text, the sign of zero, denormals, infinities, quotes, multi-byte text. The string with a
    // NUL inside is given its length, 6 + 1 + 5 = 12, since the plain constructor would stop at
    // the NUL. Two entries contain SQL to show that keys and values are bound as data.
    const std::vector<std::pair<std::string, Stored>> cases = {
        {"int.min", std::numeric_limits<int32_t>::min()},
        {"int.max", std::numeric_limits<int32_t>::max()},
        {"int.zero", 0},
        {"int.minus-one", -1},
        {"float.tenth", 0.1f},
        {"float.third", 1.0f / 3.0f},
        {"float.negative-zero", -0.0f},
        {"float.smallest-normal", std::numeric_limits<float>::min()},
        {"float.denormal", std::numeric_limits<float>::denorm_min()},
        {"float.max", std::numeric_limits<float>::max()},
        {"float.infinity", std::numeric_limits<float>::infinity()},
        {"float.minus-infinity", -std::numeric_limits<float>::infinity()},
        {"float.nan", std::numeric_limits<float>::quiet_NaN()},
        {"string.empty", std::string()},
        {"string.quotes", std::string("it's \"quoted\" ''")},
        {"string.utf8", std::string("Ümlaut, 日本語, 🚚")},
        {"string.nul", std::string("before\0after", 12)},
        {"string.sql", std::string("'); DROP TABLE prefs; --")},
        {"string.long", std::string(100000, 'k')},
        {"", std::string("the empty key")},
        {"'; DROP TABLE prefs; --", 42},
        {"key with spaces and \"quotes\"", 1.5f},
        {"ключ.日本", std::string("non-ASCII key")},
    };
    {
        auto store = Open();
        for (const auto& [key, value] : cases) Store(*store, key, value);
        // Reading back before the close tells a value lost on writing from one lost on reopening.
        for (const auto& [key, value] : cases) ExpectStored(*store, key, value);
    }
    // Twice: a store opened and closed without writes must keep everything too.
    for (int restart = 1; restart <= 2; ++restart) {
        SCOPED_TRACE(fmt::format("restart {}", restart));
        auto store = Open();
        EXPECT_EQ(store->Path(), file_);
        for (const auto& [key, value] : cases) ExpectStored(*store, key, value);
    }
    // A clean file must not be mistaken for a damaged one and moved aside.
    EXPECT_TRUE(AsideFiles().empty());
}

TEST_F(PreferenceStoreTest, AnEmptyViewIsStoredAsAnEmptyString) {
    const std::size_t cursor = Log::Capture().Next();
    {
        auto store = Open();
        // A default string_view has a null data(), and SQLite binds a null text pointer as NULL,
        // not as ''. The store has to turn it into an empty string for both key and value.
        store->SetString(std::string_view{}, std::string_view{});
    }
    EXPECT_FALSE(Log::Capture().Contains("cannot", cursor)) << "the write must succeed the first time";
    auto store = Open();
    EXPECT_EQ(store->TypeOf(""), PrefType::String);
    EXPECT_EQ(store->GetString("", "default"), "");
}

TEST_F(PreferenceStoreTest, AWriteIsInTheFileBeforeItReturns) {
    auto store = Open();
    store->SetInt("written", 1234);

    // Another connection sees it while the store is still open: nothing waits for a flush.
    sqlite3* db = nullptr;
    // Opened read-only, so the check itself cannot create or change the file.
    ASSERT_EQ(sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'written'", -1, &stmt, nullptr), SQLITE_OK);
    // SQLite shows another connection committed rows only, so getting a row proves that the write
    // was committed when SetInt returned.
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 1234);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

TEST_F(PreferenceStoreTest, AbsentKeysGiveTheDefault) {
    auto store = Open();
    store->SetInt("present", 3);
    // Without a given default the getters return 0, 0.0f and an empty string.
    EXPECT_EQ(store->GetInt("absent"), 0);
    EXPECT_EQ(store->GetFloat("absent"), 0.0f);
    EXPECT_EQ(store->GetString("absent"), "");
    EXPECT_EQ(store->GetInt("absent", 9), 9);
    EXPECT_EQ(store->GetFloat("absent", 2.5f), 2.5f);
    EXPECT_EQ(store->GetString("absent", "fallback"), "fallback");
    EXPECT_FALSE(store->HasKey("absent"));
    EXPECT_EQ(store->TypeOf("absent"), PrefType::None);

    // Deleting a key that does not exist does nothing, both to it and to its neighbours, and the
    // reopened file agrees.
    store->DeleteKey("absent");
    EXPECT_FALSE(store->HasKey("absent"));
    EXPECT_EQ(store->GetInt("present"), 3);
    store.reset();
    EXPECT_EQ(Open()->GetInt("present"), 3);
}

TEST_F(PreferenceStoreTest, AKeyOfAnotherTypeReadsAsTheDefault) {
    const std::pair<PrefType, Stored> cases[] = {
        {PrefType::Int, 5}, {PrefType::Float, 2.25f}, {PrefType::String, std::string("x")}};
    {
        auto store = Open();
        // Each type's name serves as its key, so the key "int" holds 5, "float" holds 2.25 and
        // "string" holds "x".
        for (const auto& [type, value] : cases) Store(*store, PrefTypeName(type), value);
    }
    auto store = Open();  // the type is stored, not guessed from the value
    for (const auto& [type, value] : cases) {
        const std::string key = PrefTypeName(type);
        SCOPED_TRACE(key);
        EXPECT_TRUE(store->HasKey(key));
        EXPECT_EQ(store->TypeOf(key), type);
        // No getter converts: the int 5 read as a float gives 1.5, the default, and not 5.0.
        EXPECT_EQ(store->GetInt(key, 7), type == PrefType::Int ? 5 : 7);
        EXPECT_EQ(store->GetFloat(key, 1.5f), type == PrefType::Float ? 2.25f : 1.5f);
        EXPECT_EQ(store->GetString(key, "dflt"), type == PrefType::String ? "x" : "dflt");
    }
}

TEST_F(PreferenceStoreTest, SettingANewTypeReplacesTheOldValue) {
    // Three pairs change the type and the last keeps it, so both a replaced type and a replaced
    // value are covered.
    const std::vector<std::pair<Stored, Stored>> cases = {
        {std::string("x"), 11}, {11, 0.5f}, {0.5f, std::string("y")}, {std::string("z"), std::string("w")}};
    auto key = [](std::size_t i) { return fmt::format("k{}", i); };
    {
        auto store = Open();
        for (std::size_t i = 0; i < cases.size(); ++i) {
            Store(*store, key(i), cases[i].first);
            Store(*store, key(i), cases[i].second);
            ExpectStored(*store, key(i), cases[i].second);
        }
    }
    auto store = Open();
    for (std::size_t i = 0; i < cases.size(); ++i) ExpectStored(*store, key(i), cases[i].second);
    // Reads each key as the type it had before. k0 went from "x" to 11, so asking for a string
    // must give the default and not the old text.
    EXPECT_EQ(store->GetString("k0", "none"), "none");
    EXPECT_EQ(store->GetInt("k1", -1), -1);
    EXPECT_EQ(store->GetFloat("k2", -1.0f), -1.0f);
}

TEST_F(PreferenceStoreTest, KeysAreCaseSensitive) {
    // The value stored is the key's index, so two keys folded into one would show up as a wrong
    // number. The last pair differs in case outside ASCII.
    const std::vector<std::string> keys = {"volume", "Volume", "VOLUME", "volumE", "ä", "Ä"};
    {
        auto store = Open();
        for (std::size_t i = 0; i < keys.size(); ++i) store->SetInt(keys[i], static_cast<int32_t>(i));
        // Takes away index 2 alone; 0, 1 and 3, which differ from it just in case, must stay.
        store->DeleteKey("VOLUME");
    }
    auto store = Open();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(keys[i]);
        if (keys[i] == "VOLUME")
            EXPECT_FALSE(store->HasKey(keys[i]));
        else
            EXPECT_EQ(store->GetInt(keys[i], -1), static_cast<int32_t>(i));
    }
    EXPECT_FALSE(store->HasKey("VoLuMe"));
}

TEST_F(PreferenceStoreTest, DeleteAllRemovesEveryKeyForGood) {
    {
        auto store = Open();
        for (int i = 0; i < 50; ++i) {
            store->SetInt(fmt::format("i{}", i), i);
            store->SetFloat(fmt::format("f{}", i), static_cast<float>(i));
            store->SetString(fmt::format("s{}", i), "text");
        }
        store->DeleteAll();
        EXPECT_FALSE(store->HasKey("i0"));
        EXPECT_FALSE(store->HasKey("s49"));
        // Written after the wipe, so it must survive the reopening: the wipe applies to what came
        // before it and is not repeated later.
        store->SetInt("after", 1);
    }
    auto store = Open();
    for (int i = 0; i < 50; ++i)
        for (const char* prefix : {"i", "f", "s"}) EXPECT_FALSE(store->HasKey(fmt::format("{}{}", prefix, i)));
    EXPECT_EQ(store->GetInt("after"), 1);
}

// A child process writes three values per index and then reports that index through a pipe. The
// parent reads a set number of reports, kills the child mid-work and reopens the file. Whatever
// was reported must be there. The three rounds share one file, so each recovery starts from what
// the previous kill left behind.
TEST_F(PreferenceStoreTest, AKilledWriterLeavesEveryReportedWriteInASoundFile) {
    // The round is part of the key, so a later writer does not overwrite what an earlier one has
    // to prove.
    auto key = [](int round, const char* type, int i) { return fmt::format("r{}.{}.{}", round, type, i); };
    const int killAfter[] = {1, 37, 400};  // reports read before each kill
    std::vector<int> reported;
    for (int round = 0; round < static_cast<int>(std::size(killAfter)); ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Were the child to keep its own read end, its writes could not fail once the parent
            // is gone, and it would block on a full pipe for good.
            close(fds[0]);
            Log::SetEcho(false);
            // The child avoids the fixture and leaves through _exit: a normal exit would run the
            // parent's copied cleanup and exit handlers in the wrong process.
            auto store = PreferenceStore::OpenFile(file_);
            // Just an upper bound. The child may run ahead of the parent until the pipe is full,
            // then waits in write until the kill arrives.
            for (int i = 0; i < 1000000; ++i) {
                store->SetInt(key(round, "int", i), i);
                store->SetFloat(key(round, "float", i), static_cast<float>(i) + 0.5f);
                store->SetString(key(round, "string", i), fmt::format("value {}", i));
                // Sent after all three setters have returned, so a report stands for finished
                // writes.
                if (write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(2);
            }
            _exit(0);
        }
        // The parent must give up its write end, or read would wait forever if the child died
        // instead of returning 0.
        close(fds[1]);
        int last = -1;
        for (int n = 0; n < killAfter[round]; ++n) {
            int got = -1;
            ASSERT_EQ(read(fds[0], &got, sizeof got), static_cast<ssize_t>(sizeof got)) << "the writer died early";
            // Reports arrive in order without gaps, so the last index alone tells how many writes
            // are owed.
            ASSERT_EQ(got, last + 1);
            last = got;
        }
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(fds[0]);
        // Makes sure that the signal ended the child and that it did not finish or fail by itself
        // first.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        // Indexes start at 0: after 37 reports the last is 36 and 37 triples must be found.
        reported.push_back(last + 1);

        const std::size_t cursor = Log::Capture().Next();
        auto store = Open();
        EXPECT_FALSE(Log::Capture().Contains("cannot", cursor));
        // Earlier rounds are checked again too. Writes beyond the reported ones may or may not be
        // there, and neither is an error.
        for (int r = 0; r <= round; ++r)
            for (int i = 0; i < reported[r]; ++i) {
                ExpectStored(*store, key(r, "int", i), i);
                ExpectStored(*store, key(r, "float", i), static_cast<float>(i) + 0.5f);
                ExpectStored(*store, key(r, "string", i), fmt::format("value {}", i));
            }
    }
    EXPECT_TRUE(AsideFiles().empty());
}

// One way to spoil a store. make leaves the damaged file at the given path, and withWal asks the
// test to put random bytes beside it as a WAL.
struct DamagedCase {
    const char* name;
    std::function<void(const fs::path& file)> make;
    bool withWal = false;
};

// A real store of many pages, closed cleanly, then cut short.
void TruncatedStore(const fs::path& file, std::size_t (*keep)(std::size_t size)) {
    {
        // The scope closes the store before its bytes are read, so they are taken after its last
        // write to the file.
        auto store = PreferenceStore::OpenFile(file);
        for (int i = 0; i < 400; ++i) store->SetString(fmt::format("key{}", i), std::string(200, 'v'));
    }
    const std::string bytes = ReadBytes(file);
    // 400 values of 200 characters are about 80,000 bytes, more than 16 pages of 4096. That gives
    // each cut real content to remove.
    ASSERT_GT(bytes.size(), 16u * 4096u);
    // keep turns the full size into the size to leave. For 98304 bytes, half is 49152, exactly 12
    // pages, while a quarter plus 1000 is 25576, which is 6 pages and a torn seventh.
    WriteBytes(file, bytes.substr(0, keep(bytes.size())));
}

// Opening must not checkpoint these writes into the damaged file, nor drop the WAL.
void DamagedWithLiveWal(const fs::path& file) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // Closing the last connection normally copies the WAL into the database and deletes it; this
    // setting leaves it on disk.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // The 400 rows are moved into the main file and the WAL is emptied, so the row 'late' is then
    // the one committed write that lives in the WAL alone.
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode=WAL;"
                           "CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value) WITHOUT ROWID;"
                           "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 399) "
                           "INSERT INTO prefs SELECT 'key' || i, 3, printf('%.200c', 'v') FROM n;"
                           "PRAGMA wal_checkpoint(TRUNCATE);"
                           "INSERT INTO prefs VALUES('late', 1, 5);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
    // Confirms the setup: without a WAL that has content this case would test nothing new.
    ASSERT_GT(fs::file_size(fs::path(file) += "-wal"), 0u);
    std::string bytes = ReadBytes(file);
    ASSERT_GT(bytes.size(), 16u * 4096u);
    // Overwrites pages 2 to 9 and spares page 1 with the header and schema, so the file still
    // passes for a SQLite database at first sight.
    bytes.replace(4096, 8 * 4096, RandomBytes(8 * 4096, 4));
    WriteBytes(file, bytes);
}

// Each case must end the same way: the damaged file and its WAL kept byte for byte under a stamped
// name, an error naming both paths, and an empty, working store at the old path.
TEST_F(PreferenceStoreTest, ADamagedFileIsMovedAsideAndAFreshStoreStarts) {
    // The damage ranges from a file that is no database at all to a healthy database whose prefs
    // table has other columns. The header case gives the length 16 to keep the closing NUL of the
    // signature, and 16 + 8176 makes 8192 bytes, a whole number of pages.
    const DamagedCase cases[] = {
        {"random bytes", [](const fs::path& f) { WriteBytes(f, RandomBytes(8192, 1)); }},
        {"random bytes with a wal beside them", [](const fs::path& f) { WriteBytes(f, RandomBytes(5000, 2)); }, true},
        {"a SQLite header over garbage",
         [](const fs::path& f) { WriteBytes(f, std::string("SQLite format 3\0", 16) + RandomBytes(8176, 3)); }},
        {"a database cut in half", [](const fs::path& f) { TruncatedStore(f, [](std::size_t n) { return n / 2; }); }},
        {"a database cut off a page boundary",
         [](const fs::path& f) { TruncatedStore(f, [](std::size_t n) { return n / 4 + 1000; }); }},
        {"a database cut inside its first page",
         [](const fs::path& f) { TruncatedStore(f, [](std::size_t) -> std::size_t { return 1000; }); }},
        {"a damaged database with committed writes still in its WAL", DamagedWithLiveWal},
        {"a prefs table of another shape",
         [](const fs::path& f) { RawExec(f, "CREATE TABLE prefs(name, data); INSERT INTO prefs VALUES('a', 1)"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.make(file_);
        // A failed ASSERT inside a helper returns from that helper alone, so the test has to stop
        // here itself.
        if (HasFatalFailure()) return;
        const fs::path wal = fs::path(file_) += "-wal";
        if (c.withWal) WriteBytes(wal, RandomBytes(3000, 9));
        // Taken from whichever source made a WAL, the line above or the case itself. Cases without
        // one leave this empty and skip the comparison below.
        const std::string walBytes = fs::exists(wal) ? ReadBytes(wal) : std::string();
        // The bytes must be read before Open, since opening is what moves the file.
        const std::string before = ReadBytes(file_);

        const auto now = [] { return std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()); };
        // Stamps from just before and just after the opening enclose the one in the name. Year to
        // second have fixed widths, so comparing them as text compares them in time.
        const std::string earliest = fmt::format("{:%Y%m%dT%H%M%SZ}", fmt::gmtime(now()));
        const std::size_t cursor = Log::Capture().Next();
        auto store = Open();
        const std::string latest = fmt::format("{:%Y%m%dT%H%M%SZ}", fmt::gmtime(now()));

        const auto aside = AsideFiles();
        ASSERT_EQ(aside.size(), 1u);
        const std::string stamp = aside[0].filename().string().substr(std::string("prefs.sqlite.corrupt-").size());
        EXPECT_GE(stamp, earliest);
        EXPECT_LE(stamp, latest);
        EXPECT_EQ(ReadBytes(aside[0]), before) << "the damaged file must be kept as it was";
        if (!walBytes.empty()) {
            EXPECT_EQ(ReadBytes(fs::path(aside[0]) += "-wal"), walBytes);
        }

        bool logged = false;
        // One error line has to hold both the old and the new path, so that whoever reads the log
        // can find the file again.
        for (const auto& line : Log::Capture().Since(cursor))
            logged |= line.level == LogLevel::Error && line.text.find(file_.string()) != std::string::npos &&
                      line.text.find(aside[0].string()) != std::string::npos;
        EXPECT_TRUE(logged);
        EXPECT_TRUE(Log::Capture().Contains(aside[0].string(), cursor));

        EXPECT_EQ(store->Path(), file_);
        // Nothing is salvaged: key0 was in the stores built from many rows and 'a' in the table of
        // another shape.
        EXPECT_FALSE(store->HasKey("key0"));
        EXPECT_FALSE(store->HasKey("a"));
        store->SetInt("fresh", 1);
        EXPECT_TRUE(store->Flush());
        store.reset();
        EXPECT_EQ(Open()->GetInt("fresh"), 1);
        EXPECT_EQ(AsideFiles().size(), 1u) << "the fresh store must open as it is";
    }
}

TEST_F(PreferenceStoreTest, AFolderThatCannotBeMadeFallsBackToMemory) {
    // No folder can be created below a regular file, so this path fails before SQLite gets to open
    // anything.
    const fs::path regular = dir_ / "file";
    WriteBytes(regular, "a regular file, not a folder");
    const std::pair<const char*, fs::path> cases[] = {
        {"a path under a regular file", regular / "sub" / "prefs.sqlite"},
        {"a path that is a folder", dir_ / "folder.sqlite"},
    };
    fs::create_directory(dir_ / "folder.sqlite");
    for (const auto& [name, path] : cases) {
        SCOPED_TRACE(name);
        const std::size_t cursor = Log::Capture().Next();
        auto store = PreferenceStore::OpenFile(path);
        ASSERT_NE(store, nullptr);
        EXPECT_TRUE(Log::Capture().Contains(path.string(), cursor));
        EXPECT_TRUE(Log::Capture().Contains("in-memory store", cursor));
        // An empty path is how a caller can tell that the store is not backed by a file.
        EXPECT_TRUE(store->Path().empty());

        store->SetInt("volume", 8);
        store->SetString("name", "driver");
        EXPECT_EQ(store->GetInt("volume"), 8);
        EXPECT_EQ(store->GetString("name"), "driver");
        EXPECT_FALSE(store->Flush()) << "nothing reached a disk";
    }
    EXPECT_EQ(ReadBytes(regular), "a regular file, not a folder");
    EXPECT_TRUE(fs::is_directory(dir_ / "folder.sqlite")) << "a folder is not a damaged file";
    EXPECT_TRUE(AsideFiles().empty());
}

// Caps the size of any file this process writes, as a full disk would. While capped, log lines
// echoed to a stderr that is a regular file are lost; the capture still has them.
class FileSizeCap {
public:
    FileSizeCap() {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, the
        // write fails with an error instead, which is what the store has to handle.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit capped = saved_;
        // Lowers the soft limit only. The hard limit stays, so the process may raise the soft one
        // again without privileges.
        capped.rlim_cur = 0;
        ok_ = setrlimit(RLIMIT_FSIZE, &capped) == 0;
    }
    // Covers the early ways out of a test, such as a skip, so the cap cannot leak into later
    // tests.
    ~FileSizeCap() { Lift(); }
    // The limit goes back before the signal handler; in the other order a write in between could
    // end the process. The flag makes a second call do nothing, which matters because the
    // destructor follows an explicit Lift.
    void Lift() {
        if (lifted_) return;
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
        lifted_ = true;
    }
    bool ok() const { return ok_; }

private:
    rlimit saved_{};
    void (*previous_)(int) = SIG_DFL;
    bool ok_ = false;
    bool lifted_ = false;
};

TEST_F(PreferenceStoreTest, AFailedWriteKeepsTheValueAndIsWrittenLater) {
    // Two chances to make up for failed writes: an explicit Flush, or just closing the store.
    for (const bool flushAfter : {true, false}) {
        SCOPED_TRACE(flushAfter ? "flushed once the disk has room" : "closed once the disk has room");
        TearDown();
        SetUp();
        auto store = Open();
        store->SetInt("before", 1);
        store->SetInt("gone", 1);
        store->SetInt("kept", 1);
        ASSERT_TRUE(store->Flush());  // empties the WAL, so any write now must grow a file

        const std::size_t cursor = Log::Capture().Next();
        FileSizeCap cap;
        if (!cap.ok()) GTEST_SKIP() << "cannot cap the file size";
        const std::string big(20000, 'b');
        // Three kinds of change fail under the cap: a new key, an overwritten one and a deleted
        // one.
        store->SetString("big", big);
        store->SetInt("before", 2);
        store->DeleteKey("gone");
        // The result is kept and checked after Lift, when a failure message can be written out
        // again.
        const bool flushedWhileFull = store->Flush();
        cap.Lift();

        EXPECT_FALSE(flushedWhileFull);
        EXPECT_TRUE(Log::Capture().Contains(fmt::format("cannot save 'big' in {}", file_.string()), cursor));
        EXPECT_TRUE(Log::Capture().Contains("cannot delete 'gone'", cursor));
        // Still before any retry, so these answers come from what the store remembers and not from
        // the file, where 'before' is 1 and 'gone' exists.
        EXPECT_EQ(store->GetString("big"), big);
        EXPECT_EQ(store->GetInt("before"), 2);
        EXPECT_FALSE(store->HasKey("gone"));

        if (flushAfter) {
            EXPECT_TRUE(store->Flush());
        }
        // When the flush above was skipped, closing the store here is the last chance to save the
        // changes.
        store.reset();
        store = Open();
        EXPECT_EQ(store->GetString("big"), big);
        EXPECT_EQ(store->GetInt("before"), 2);
        EXPECT_FALSE(store->HasKey("gone"));
        // Not touched during the failure, so the retry must leave it alone.
        EXPECT_EQ(store->GetInt("kept"), 1);
        EXPECT_TRUE(AsideFiles().empty());
    }
}

TEST_F(PreferenceStoreTest, AFailedDeleteAllIsRedoneLater) {
    auto store = Open();
    store->SetInt("old", 1);
    ASSERT_TRUE(store->Flush());
    {
        FileSizeCap cap;
        if (!cap.ok()) GTEST_SKIP() << "cannot cap the file size";
        // The order counts when this is redone: first the wipe, then the new key. The other way
        // round would delete "new", and forgetting the wipe would bring "old" back.
        store->DeleteAll();
        store->SetInt("new", 2);
    }
    // The scope has ended and with it the cap, so the flush below has room to write.
    EXPECT_FALSE(store->HasKey("old"));
    EXPECT_TRUE(store->Flush());
    store.reset();
    store = Open();
    EXPECT_FALSE(store->HasKey("old"));
    EXPECT_EQ(store->GetInt("new"), 2);
}

TEST(PreferenceStoreMemoryTest, WorksWithoutAFile) {
    auto a = PreferenceStore::OpenInMemory();
    auto b = PreferenceStore::OpenInMemory();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->Path().empty());
    a->SetInt("shared", 1);
    a->SetFloat("f", 0.1f);
    a->SetString("s", "x");
    EXPECT_EQ(a->GetInt("shared"), 1);
    EXPECT_EQ(a->GetFloat("f"), 0.1f);
    EXPECT_EQ(a->GetString("s"), "x");
    EXPECT_FALSE(b->HasKey("shared")) << "each in-memory store is its own";
    a->DeleteAll();
    EXPECT_FALSE(a->HasKey("s"));
    // A store meant to live in memory owes nothing to a disk and reports success, unlike one that
    // fell back to memory from a file, whose Flush returns false.
    EXPECT_TRUE(a->Flush());
}

TEST(MoveAsideTest, StampIsUtcAndSortable) {
    using namespace std::chrono;
    // Far from UTC, so a stamp in local time would show.
    const char* savedTz = std::getenv("TZ");
    // Copied at once, because the setenv below may invalidate the pointer that getenv returned.
    const std::string saved = savedTz ? savedTz : "";
    // POSIX counts the offset west of UTC, so -5:30 means five and a half hours ahead. A stamp in
    // local time would read 144507 where 091507 is wanted.
    setenv("TZ", "KVT-5:30", 1);
    tzset();
    const sys_seconds when = sys_days{year{2026} / 12 / 23} + hours{9} + minutes{15} + seconds{7};
    EXPECT_EQ(UtcStamp(when), "20261223T091507Z");
    // Small months, days and hours are padded with zeros, which keeps the width fixed and lets
    // names sort by time.
    EXPECT_EQ(UtcStamp(sys_days{year{1999} / 1 / 2}), "19990102T000000Z");
    // An unset TZ has to be unset again: an empty one would mean UTC instead of the system's zone.
    // The checks above are EXPECTs, which do not return, so this restoring is reached even when
    // one fails.
    if (savedTz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(PreferenceStoreTest, AsideNameCountsPastNamesAlreadyTaken) {
    const std::string base = "prefs.sqlite.corrupt-20261223T091500Z";
    // Files already there, and the name that must come out. The plain name is preferred and
    // counting starts at 1 when it is taken; a later number in use, such as -2, does not matter
    // while the plain name is free.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, base},
        {{base}, base + "-1"},
        {{base, base + "-1"}, base + "-2"},
        {{base + "-wal"}, base + "-1"},  // a leftover side file would pair with the wrong database
        {{base + "-2"}, base},
    };
    for (const auto& [taken, want] : cases) {
        SCOPED_TRACE(want);
        TearDown();
        SetUp();
        for (const auto& name : taken) WriteBytes(dir_ / name, "taken");
        // The expected name lies in the store's own folder, so the damaged file stays next to the
        // fresh one.
        EXPECT_EQ(FreeAsideName(file_, "20261223T091500Z"), dir_ / want);
    }
}

}  // namespace
}  // namespace kv
