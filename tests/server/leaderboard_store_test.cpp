// Places at any depth, many service instances over one database, and stores of other schema
// versions.
#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <pqxx/pqxx>
#include <thread>

#include "server/board_keys.h"
#include "server/postgres_store.h"
#include "server/sqlite_store.h"
#include "tests/server/board_fixture.h"

namespace board::testing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Checks what the store promises about places, names, reactions, simultaneous uploads, several
// instances on one database, and schema versions. Tests write through the store or over HTTP, read
// back with page and entry, and in several cases read again after restartService to see that the
// answer survives in the stored data. Race scores are negated times, 10,000 to the second, so
// -105,000 is 10.5 s and the greater number is the better run; places count from 0. StoreInstances
// puts a second store and service on the same database and polls them, since changes arrive there
// with a delay.
SeedPlayer seeded(int i, std::int64_t score) {
    SeedPlayer p;
    // 0xA000 + i in 16 padded hex digits: i = 1 gives 000000000000A001. With a fixed width the ids
    // sort as text in the order of i, which matters where the ranking falls back on the id.
    p.id = fmt::format("{:016X}", 0xA000 + i);
    p.displayName = fmt::format("Runner {}", i);
    p.deviceHash = fmt::format("device-{}", i);
    p.board = 1;
    p.score = score;
    p.data = {{"RacerName_100m", fmt::format("Racer {}", i)}};
    return p;
}

class StorePlaces : public BoardFixture {};

TEST_P(StorePlaces, EveryDepthFollowsTheRankOrder) {
    // 3,000 players on few distinct scores, seeded at three moments: every rule of the order
    // (score, then who reached it first, then id) decides some neighbours.
    struct Row {
        std::int64_t score, reached;
        std::string id;
    };
    std::vector<Row> expected;
    for (int batch = 0; batch < 3; ++batch) {
        std::vector<SeedPlayer> players;
        for (int i = batch; i < 3000; i += 3) {
            // 7919 shares no factor with 400, so the scores take all 400 values from -100,000 down
            // to -100,399 and 3,000 players tie often. For example, i = 1 gives 7919 % 400 = 319,
            // a score of -100,319.
            players.push_back(seeded(i, -100'000 - (i * 7919) % 400));
            expected.push_back({players.back().score, 1000 - batch, players.back().id});
        }
        // A later batch gets an earlier time (1000, 999, 998), so among equal scores the players
        // seeded last must come out ahead of those seeded first.
        store_->seed(players, 1000 - batch);
    }
    std::sort(expected.begin(), expected.end(), [](const Row& a, const Row& b) {
        return std::tie(b.score, a.reached, a.id) < std::tie(a.score, b.reached, b.id);
    });
    const BoardView view = BoardKeys::view(1);
    // The starts take in both ends: from 2990 a page of 10 is just full, from 2999 one entry is
    // left, and 3000, tested below, is past the last place and gives an empty page.
    for (const std::int64_t start : {0, 1, 977, 2990, 2999}) {
        const auto entries = store_->page(view, start, 10, std::nullopt);
        ASSERT_EQ(entries.size(), std::min<std::size_t>(10, 3000 - start)) << start;
        for (std::size_t k = 0; k < entries.size(); ++k) {
            const Row& want = expected[start + k];
            EXPECT_EQ(entries[k].playerId, want.id) << "place " << start + k;
            EXPECT_EQ(entries[k].place, start + static_cast<std::int64_t>(k));
            EXPECT_EQ(entries[k].score, want.score);
            EXPECT_EQ(entries[k].racerName.rfind("Racer ", 0), 0u);
        }
        EXPECT_EQ(store_->entry(view, expected[start].id)->place, start);
    }
    EXPECT_TRUE(store_->page(view, 3000, 10, std::nullopt).empty());

    // The last player runs fastest of all: everyone else moves down one place.
    const std::string last = expected.back().id;
    // -90,000 beats the best seeded score, -100,000. submitScores returns one flag per write, true
    // where the write became the player's best.
    ASSERT_EQ(store_->submitScores(last, {{1, -90'000, {}}}, 5000), std::vector<bool>{true});
    EXPECT_EQ(store_->entry(view, last)->place, 0);
    EXPECT_EQ(store_->entry(view, expected[0].id)->place, 1);
    // With the last player gone to the top, places 2998 and 2999 belong to expected[2997] and
    // expected[2998], hence the index one below the place.
    const auto tail = store_->page(view, 2998, 10, std::nullopt);
    ASSERT_EQ(tail.size(), 2u);
    EXPECT_EQ(tail[1].playerId, expected[2998].id);
    // A slower run leaves the entry where it is.
    ASSERT_EQ(store_->submitScores(last, {{1, -95'000, {}}}, 6000), std::vector<bool>{false});
    EXPECT_EQ(store_->page(view, 0, 1, std::nullopt)[0].score, -90'000);

    // Places are kept across a reopen: the index is built from the store.
    restartService();
    EXPECT_EQ(store_->entry(view, expected[1500].id)->place, 1501);
    EXPECT_EQ(store_->page(view, 1501, 1, std::nullopt)[0].playerId, expected[1500].id);
}

TEST_P(StorePlaces, APageShowsTheNewestNameAndRacerOfItsEntriesAlsoAfterAReopen) {
    const Signed a = signIn("device-a"), b = signIn("device-b");
    ASSERT_EQ(upload(a, 1, 10.8f, "Ann").status, 200);
    ASSERT_EQ(upload(b, 1, 11.5f, "Bo").status, 200);
    const auto rows = [&] {
        std::vector<std::string> out;
        for (const json& e : page(b, 1)) {
            out.push_back(e["display_name"].get<std::string>() + "/" +
                          e["racer_name"].get<std::string>());
        }
        return out;
    };
    // A better run brings its racer; a slower one changes nothing; a new name shows at once.
    ASSERT_EQ(upload(a, 1, 10.5f, "Bolt").status, 200);
    ASSERT_EQ(upload(a, 1, 11.0f, "Slow").status, 200);
    const std::string rename = json{{"display_name", "Annie"}}.dump();
    ASSERT_EQ(request("PUT", "/v1/me/display-name", a.token, rename).status, 200);
    const std::string bName = b.displayName + "/Bo";
    EXPECT_EQ(rows(), (std::vector<std::string>{"Annie/Bolt", bName}));
    restartService();
    EXPECT_EQ(rows(), (std::vector<std::string>{"Annie/Bolt", bName}));
}

TEST_P(StorePlaces, AnEntrysReactionComesWithItsBestRunOnEveryReadAlsoAfterAReopen) {
    std::vector<SeedPlayer> players = {seeded(1, -110'000), seeded(2, -120'000)};
    store_->seed(players, 1000);
    const std::string a = players[0].id, b = players[1].id;
    // The friends page of b shows b as well as a, so both kinds of page have to give the same two
    // entries below.
    store_->addFriend(b, a);
    const BoardView view = BoardKeys::view(1);
    const auto reaction = [](const std::string& seconds) {
        return std::vector<std::pair<std::string, std::string>>{{"ReactionTime_100m", seconds}};
    };
    ASSERT_EQ(store_->submitScores(a, {{1, -105'000, reaction("0.31")}}, 2000),
              std::vector<bool>{true});
    // A slower run is refused together with its data: 0.12 must not replace the 0.31 of the better
    // run.
    ASSERT_EQ(store_->submitScores(a, {{1, -108'000, reaction("0.12")}}, 3000),
              std::vector<bool>{false});
    // Empty text for the reaction is taken as no reaction and not as 0, so b's entry, now first,
    // has none.
    ASSERT_EQ(store_->submitScores(b, {{1, -100'000, reaction("")}}, 4000),
              std::vector<bool>{true});
    const auto expectReactions = [&] {
        const auto global = store_->page(view, 0, 10, std::nullopt);
        const auto friends = store_->page(view, 0, 10, b);
        for (const auto* entries : {&global, &friends}) {
            ASSERT_EQ(entries->size(), 2u);
            EXPECT_EQ((*entries)[0].playerId, b);
            EXPECT_FALSE((*entries)[0].reactionTime);
            EXPECT_EQ((*entries)[1].reactionTime, 0.31f);
        }
        EXPECT_EQ(store_->entry(view, a)->reactionTime, 0.31f);
        // Boards other than races keep no reaction, whatever a player's data holds.
        EXPECT_EQ(BoardKeys::view(BoardKeys::USER_TOTAL_SCORE).reactionKey, "");
    };
    expectReactions();
    restartService();
    expectReactions();
}

/// The bests an upload of the player would work its writes out from.
std::vector<RaceBest> bestsSeenBy(LeaderboardStore& store, const std::string& playerId) {
    std::vector<RaceBest> seen;
    store.submitRun(
        playerId,
        [&](const std::vector<RaceBest>& bests) {
            // Copies the list out of the callback and returns no writes, so that looking changes
            // nothing. The copy is filled in time because submitRun calls back before it returns.
            seen = bests;
            return std::vector<ScoreWrite>{};
        },
        0);
    return seen;
}

TEST_P(StorePlaces, AnUploadWorksFromThePlayersRaceBestsWithTheRacerOfEachBoard) {
    std::vector<SeedPlayer> players = {seeded(1, -110'000)};
    store_->seed(players, 1000);
    const std::string a = players[0].id;
    const auto ranBy = [](int board, const std::string& name) {
        return std::vector<std::pair<std::string, std::string>>{
            {BoardKeys::view(board).racerNameKey, name}};
    };
    // The boards are given out of order, 3 before 0, while the bests are expected back by
    // ascending board number. Board 1 keeps its seeded run and racer, and the points board must be
    // left out.
    ASSERT_EQ(store_->submitScores(a,
                                   {{3, -500'000, ranBy(3, "Four")},
                                    {0, -70'000, ranBy(0, "Six")},
                                    {BoardKeys::USER_TOTAL_SCORE, 900, {}}},
                                   2000),
              (std::vector<bool>{true, true, true}));
    const auto bests = bestsSeenBy(*store_, a);
    ASSERT_EQ(bests.size(), 3u) << "the points boards are not race boards";
    const std::tuple<int, std::int64_t, std::string> want[] = {
        {0, -70'000, "Six"}, {1, -110'000, "Racer 1"}, {3, -500'000, "Four"}};
    for (std::size_t i = 0; i < bests.size(); ++i) {
        EXPECT_EQ(std::tie(bests[i].board, bests[i].score, bests[i].racerName), want[i]);
    }
    EXPECT_TRUE(bestsSeenBy(*store_, "00000000000000FF").empty());
}

TEST_P(StorePlaces, TwoUploadsOfOnePlayerAtOnceWorkOneAfterTheOther) {
    std::vector<SeedPlayer> players = {seeded(1, -110'000)};
    store_->seed(players, 1000);
    const std::string a = players[0].id;
    std::promise<void> firstInside;
    std::thread first([&] {
        store_->submitRun(
            a,
            [&](const std::vector<RaceBest>&) {
                firstInside.set_value();
                std::this_thread::sleep_for(100ms);  // the second upload arrives meanwhile
                return std::vector<ScoreWrite>{{0, -70'000, {}}};
            },
            2000);
    });
    firstInside.get_future().wait();
    // This call has to wait for the first upload's write. If both could work at once it would see
    // board 1 alone, one best in place of two, and an upload would compute its writes from stale
    // times.
    const auto bests = bestsSeenBy(*store_, a);
    // Joined before the assertion: a failing ASSERT_EQ returns at once, and destroying a thread
    // that is still joinable ends the program.
    first.join();
    ASSERT_EQ(bests.size(), 2u) << "the second saw the bests before the first was written";
    EXPECT_EQ(bests[0].score, -70'000);
}

INSTANTIATE_TEST_SUITE_P(Backends, StorePlaces, allBackends(), backendName);

/// Two service instances over one database, each with a client.
class StoreInstances : public BoardFixture {
  protected:
    void SetUp() override {
        BoardFixture::SetUp();
        // The second service gets a store of its own, so a change made through store_ can reach it
        // by way of the database alone.
        otherStore_ = openStore();
        ServiceLimits limits;
        limits.connections.workers = 4;
        otherService_ = std::make_unique<BoardService>(*otherStore_, limits);
        otherPort_ = otherService_->start("127.0.0.1", 0);
        ASSERT_GT(otherPort_, 0);
    }
    void TearDown() override {
        // The service was given the store by reference and works on it until it stops, so it has
        // to go first.
        otherService_.reset();
        otherStore_.reset();
        BoardFixture::TearDown();
    }

    /// The other instance's page, asked again until it satisfies done or a second passes.
    template <class Done>
    json otherPageWhen(const Signed& who, const std::string& query, Done done) {
        httplib::Client other("127.0.0.1", otherPort_);
        const httplib::Headers auth{{"Authorization", "Bearer " + who.token}};
        json entries;
        // Asks every 5 ms. When the time runs out the last answer is returned although done never
        // held, so the caller has to check the entries again; if no request succeeded they are
        // null, with size 0.
        for (auto until = std::chrono::steady_clock::now() + 1s;
             std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(5ms)) {
            auto r = other.Get("/v1/leaderboards/1" + query, auth);
            if (r && r->status == 200) {
                entries = json::parse(r->body)["entries"];
                if (done(entries)) {
                    break;
                }
            }
        }
        return entries;
    }

    std::unique_ptr<LeaderboardStore> otherStore_;
    std::unique_ptr<BoardService> otherService_;
    int otherPort_ = 0;
};

TEST_P(StoreInstances, AScoreUploadedToOneIsOnTheOthersPagesWithinASecond) {
    const Signed a = signIn("device-a"), b = signIn("device-b");
    ASSERT_EQ(upload(a, 1, 10.8f, "Ann").status, 200);
    json seen = otherPageWhen(b, "", [](const json& e) { return e.size() == 1; });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["player_id"], a.playerId);
    EXPECT_EQ(seen[0]["reaction_time"], 0.0) << "the entry's reaction travels with it";

    // b improves through the first instance; the second moves b above a, and a's own entry
    // there says place 1.
    ASSERT_EQ(upload(b, 1, 11.0f, "Bo").status, 200);
    // 11.0 s put b behind a's 10.8 s and 10.2 s puts b ahead, so the other instance has to move an
    // entry it may already hold, not just add one.
    ASSERT_EQ(upload(b, 1, 10.2f, "Bo").status, 200);
    seen = otherPageWhen(
        a, "", [&](const json& e) { return e.size() == 2 && e[0]["player_id"] == b.playerId; });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0]["player_id"], b.playerId);
    EXPECT_EQ(seen[0]["score"], -102000);
    EXPECT_EQ(seen[1]["place"], 1);
    EXPECT_EQ(otherStore_->entry(BoardKeys::view(1), a.playerId)->place, 1);
}

TEST_P(StoreInstances, ABulkWriteThroughOneIsOnTheOthersPagesOnceItHasStopped) {
    // Seeded in batches, as the load tests seed a million players.
    for (int batch = 0; batch < 3; ++batch) {
        std::vector<SeedPlayer> players;
        for (int i = 0; i < 100; ++i) {
            // Scores fall by one with each player, so batch * 100 + i is also the place: -100,299
            // is the last one, at place 299.
            players.push_back(seeded(batch * 100 + i, -100'000 - batch * 100 - i));
        }
        store_->seed(players, 1000);
    }
    const BoardView view = BoardKeys::view(1);
    ASSERT_EQ(store_->page(view, 299, 1, std::nullopt).size(), 1u) << "the writer's own at once";
    std::vector<Entry> last;
    // Place 299 is filled once all 300 players have arrived, so a page that is not empty means the
    // other store has the whole bulk. Three seconds are allowed here in place of one.
    for (auto until = std::chrono::steady_clock::now() + 3s;
         last.empty() && std::chrono::steady_clock::now() < until;
         std::this_thread::sleep_for(20ms)) {
        last = otherStore_->page(view, 299, 1, std::nullopt);
    }
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].playerId, seeded(299, 0).id);
}

TEST_P(StoreInstances, ARenameOnOneIsOnTheOthersPagesWithinASecond) {
    const Signed a = signIn("device-a");
    ASSERT_EQ(upload(a, 1, 10.8f, "Ann").status, 200);
    ASSERT_EQ(otherPageWhen(a, "", [](const json& e) { return e.size() == 1; }).size(), 1u);
    for (const char* name : {"Annie", "Ann B"}) {
        ASSERT_EQ(
            request("PUT", "/v1/me/display-name", a.token, json{{"display_name", name}}.dump())
                .status,
            200);
        const json seen = otherPageWhen(
            a, "", [&](const json& e) { return e.size() == 1 && e[0]["display_name"] == name; });
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0]["display_name"], name);
        EXPECT_EQ(seen[0]["racer_name"], "Ann");
    }
}

TEST_P(StoreInstances, ASessionEndedThroughOneIsRefusedByTheOtherWithinASecond) {
    const Signed a = signIn("device-a");
    httplib::Client other("127.0.0.1", otherPort_);
    const httplib::Headers auth{{"Authorization", "Bearer " + a.token}};
    // The other instance has looked the session up (and may keep it) before it ends.
    ASSERT_EQ(other.Get("/v1/friends", auth)->status, 200);
    ASSERT_EQ(request("DELETE", "/v1/me/devices/device-a", a.token).status, 200);
    EXPECT_EQ(get("/v1/friends", a.token).status, 401) << "at once on the instance that ended it";
    int status = 0;
    // The other instance may go by what it remembers for a moment, so the status is asked for
    // again until it is 401 or the second is over.
    for (auto until = std::chrono::steady_clock::now() + 1s;
         std::chrono::steady_clock::now() < until && status != 401;
         std::this_thread::sleep_for(5ms)) {
        status = other.Get("/v1/friends", auth)->status;
    }
    EXPECT_EQ(status, 401);
}

TEST_P(StoreInstances, ALostNotificationConnectionIsMadeAgainAndCatchesUp) {
    const Signed a = signIn("device-a"), b = signIn("device-b");
    {
        // The database ends every listener's session, as a restart or a network cut would.
        pqxx::connection c(location_);
        pqxx::nontransaction n(c);
        // The text must match the application name that the stores give their listening
        // connection. Keeping to the current database leaves listeners of other databases on the
        // same server running.
        const auto ended = n.exec(
            "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
            "WHERE application_name = 'sprint-board listener' AND datname = current_database()");
        // One listener for each of the two stores; fewer would mean that a connection was not
        // found and so not cut.
        ASSERT_EQ(ended.size(), 2u);
    }
    // Uploaded without waiting for the listeners to come back. PostgreSQL does not keep
    // notifications for a session that is gone, so the other store must also read what it missed
    // once it is connected again.
    ASSERT_EQ(upload(a, 1, 10.8f, "Ann").status, 200);
    const json seen = otherPageWhen(b, "", [](const json& e) { return e.size() == 1; });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["player_id"], a.playerId);
    EXPECT_EQ(seen[0]["reaction_time"], 0.0) << "the entry's reaction travels with it";
}

// One SQLite file belongs to one service process: only PostgreSQL is shared.
INSTANTIATE_TEST_SUITE_P(Backends, StoreInstances, ::testing::Values(Backend::Postgres),
                         backendName);

class StoreSchema : public BoardFixture {
  protected:
    /// Marks the stored schema as version; the service's store must be closed.
    void setStoredVersion(int version) {
        // SQLite keeps the version in the file header as user_version, 0 in a new file; in
        // PostgreSQL it is the one row of the table schema_version.
        if (GetParam() == Backend::Sqlite) {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(location_.c_str(), &db), SQLITE_OK);
            const std::string sql = "PRAGMA user_version=" + std::to_string(version);
            EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        } else {
            pqxx::connection c(location_);
            pqxx::nontransaction n(c);
            n.exec("UPDATE schema_version SET version = " + std::to_string(version));
        }
    }
    int storedVersion() {
        if (GetParam() == Backend::Sqlite) {
            sqlite3* db = nullptr;
            sqlite3_open(location_.c_str(), &db);
            sqlite3_stmt* s = nullptr;
            sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &s, nullptr);
            const int v = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
            sqlite3_finalize(s);
            sqlite3_close(db);
            return v;
        }
        pqxx::connection c(location_);
        pqxx::nontransaction n(c);
        return n.exec1("SELECT version FROM schema_version")[0].as<int>();
    }
    int knownVersion() const {
        return GetParam() == Backend::Sqlite ? SqliteStore::schemaVersion()
                                             : PostgresStore::schemaVersion();
    }
};

TEST_P(StoreSchema, AStoreOfANewerVersionIsRefusedAndLeftAsItIs) {
    const Signed a = signIn("device-a");
    ASSERT_EQ(upload(a, 1, 10.5f).status, 200);
    EXPECT_EQ(storedVersion(), knownVersion());
    // Client, service, store: each is given up before what it uses, and the version is changed
    // only once the store is closed.
    client_.reset();
    service_.reset();
    store_.reset();
    setStoredVersion(knownVersion() + 1);
    try {
        // The open must fail with a std::runtime_error. ADD_FAILURE notes a success but lets the
        // test go on, so that the version is put back in that case too.
        openStore();
        ADD_FAILURE() << "a store of a newer schema was opened";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("newer than this service"), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(storedVersion(), knownVersion() + 1);
    setStoredVersion(knownVersion());
    restartService();
    EXPECT_EQ(page(a, 1).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Backends, StoreSchema, allBackends(), backendName);

TEST(SqliteLog, WritesReachTheStoreFileWhileItIsOpenAndTheLogStaysBounded) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("sprint-board-log-" + std::to_string(getpid()) + ".sqlite3");
    const auto wal = std::filesystem::path(path.string() + "-wal");
    std::filesystem::remove(path);
    {
        SqliteStore store(path.string());
        constexpr int RUNS = 3'600;
        std::vector<SeedPlayer> players;
        for (int i = 0; i < RUNS; ++i) {
            // Seeded at 20.0 s, so that each run of 19.9 s below is an improvement and its data
            // gets written.
            players.push_back(seeded(i, -200'000));
        }
        store.seed(players, 0);
        // Runs the size of an upload's racer data, each of another player: about 40,000 pages
        // through the log, more than it may ever hold.
        const std::string run(45'000, '7');
        std::uintmax_t mostLogged = 0;
        for (int i = 0; i < RUNS; ++i) {
            store.submitScores(players[i].id, {{1, -199'000, {{"RacerData_100m", run}}}}, i);
            mostLogged = std::max(mostLogged, std::filesystem::file_size(wal));
        }
        // 3,600 runs of 45,000 bytes are 162,000,000 bytes, more than the log's limit, so the log
        // has to be copied out and reused along the way.
        const std::uintmax_t written = std::uintmax_t{RUNS} * run.size();
        // Copying may lag behind the commits, hence the wait. It is done while the store is open,
        // because SQLite copies the log by itself when the last connection closes, which would
        // hide a writer that never does.
        for (auto until = std::chrono::steady_clock::now() + 5s;
             std::filesystem::file_size(path) < written &&
             std::chrono::steady_clock::now() < until;) {
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_GE(std::filesystem::file_size(path), written)
            << "the runs were not copied from the log into the store";
        // The most the writer lets it reach (32,000 pages with their frame headers, 131.8 MB)
        // and the commit that reached it.
        EXPECT_LT(mostLogged, 132'500'000u);
    }
    std::filesystem::remove(path);
}

TEST(SqliteSchema, AStoreOfTheFirstLayoutIsMigratedWithItsData) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("sprint-board-v0-" + std::to_string(getpid()) + ".sqlite3");
    std::filesystem::remove(path);
    {
        // The tables as the first release made them, before versions were kept.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // Nothing here sets user_version, so it stays at SQLite's default of 0. The store has to
        // recognise this layout and convert it when it opens the file.
        ASSERT_EQ(sqlite3_exec(db, R"sql(
CREATE TABLE players(id TEXT PRIMARY KEY, display_name TEXT NOT NULL, created_ms INTEGER NOT NULL)
  WITHOUT ROWID;
CREATE TABLE devices(device_hash TEXT PRIMARY KEY, player_id TEXT NOT NULL) WITHOUT ROWID;
CREATE TABLE sessions(token_hash TEXT PRIMARY KEY, player_id TEXT NOT NULL,
  device_hash TEXT NOT NULL, created_ms INTEGER NOT NULL) WITHOUT ROWID;
CREATE INDEX sessions_by_device ON sessions(device_hash);
CREATE TABLE scores(board INTEGER NOT NULL, player_id TEXT NOT NULL, score INTEGER NOT NULL,
  reached_ms INTEGER NOT NULL, PRIMARY KEY(board, player_id)) WITHOUT ROWID;
CREATE INDEX scores_ranked ON scores(board, score DESC, reached_ms, player_id);
CREATE TABLE player_data(player_id TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL,
  UNIQUE(player_id, key));
CREATE TABLE friends(player_id TEXT NOT NULL, friend_id TEXT NOT NULL,
  PRIMARY KEY(player_id, friend_id)) WITHOUT ROWID;
INSERT INTO players VALUES('00000000000000A1', 'Ann', 1), ('00000000000000B2', 'Bo', 1);
INSERT INTO scores VALUES(1, '00000000000000A1', -105000, 10), (1, '00000000000000B2', -99000, 20);
INSERT INTO player_data VALUES('00000000000000A1', 'RacerName_100m', 'Quick'),
  ('00000000000000A1', 'RacerData_100m', 'data of a');
)sql",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    {
        SqliteStore store(path.string());
        const auto entries = store.page(BoardKeys::view(1), 0, 10, std::nullopt);
        ASSERT_EQ(entries.size(), 2u);
        // B2 has -99,000 and A1 -105,000, so B2 leads although A1 got there first: the time
        // decides between equal scores only.
        EXPECT_EQ(entries[0].playerId, "00000000000000B2");
        EXPECT_EQ(entries[1].racerName, "Quick");
        EXPECT_EQ(store.entry(BoardKeys::view(1), "00000000000000A1")->place, 1);
        EXPECT_EQ(store.playerData("00000000000000A1", "RacerData_100m"), "data of a");
        // -98,000 takes A1 past B2, so writing to the migrated tables is tested as well, score and
        // racer name together.
        store.submitScores("00000000000000A1", {{1, -98000, {{"RacerName_100m", "Quicker"}}}}, 30);
        EXPECT_EQ(store.page(BoardKeys::view(1), 0, 1, std::nullopt)[0].racerName, "Quicker");
    }
    // The second open finds a file that is already migrated and must keep the data written since.
    SqliteStore reopened(path.string());
    EXPECT_EQ(reopened.playerData("00000000000000A1", "RacerName_100m"), "Quicker");
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace board::testing
