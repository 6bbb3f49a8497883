/*
 * Runs a real leaderboard service for each test and talks to it over HTTP. Starting one clears
 * away whatever ran before, makes a fresh SQLite file or PostgreSQL database, opens the store,
 * starts the service on it and connects a client. The helpers for signing in, uploading and
 * reading pages all go through request(), which also checks the form of each answer. The service
 * works on the store by reference, so teardown and restart both go from client to service to
 * store.
 */
#include "tests/server/board_fixture.h"

#include <unistd.h>
#include <atomic>

#include "server/sample_upload.h"
#include "tests/server/test_postgres.h"

namespace board::testing {

void BoardFixture::startService(ServiceLimits limits, std::shared_ptr<spdlog::logger> logger,
                                RunVerification* verification) {
    // SetUp has already started a service with default limits when a test asks for its own. On the
    // very first call there is nothing to clear and this does no harm.
    TearDown();
    static std::atomic<int> counter{0};
    // The process id keeps test processes running side by side apart, and the counter separates
    // the starts within one process.
    dir_ = std::filesystem::temp_directory_path() /
           ("sprint-board-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(dir_);
    location_ = GetParam() == Backend::Sqlite ? (dir_ / "board.sqlite3").string()
                                              : TestPostgres::shared().freshDatabase();
    store_ = openStore();
    service_ = std::make_unique<BoardService>(*store_, limits, std::move(logger), verification);
    // Port 0 lets the system pick a free port; start() returns the one it got.
    port_ = service_->start("127.0.0.1", 0);
    ASSERT_GT(port_, 0);
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
    client_->set_keep_alive(true);
    client_->set_tcp_nodelay(true);
}

std::unique_ptr<LeaderboardStore> BoardFixture::openStore(int connections) const {
    return openLeaderboardStore(location_, connections);
}

void BoardFixture::restartService() {
    client_.reset();  // its kept-alive connection is to the old service
    service_.reset();
    store_.reset();
    store_ = openStore();
    // The limits are the defaults with four workers, not those last given to startService(). The
    // location stays the same, but the port may change, hence the new client.
    ServiceLimits limits;
    limits.connections.workers = 4;
    service_ = std::make_unique<BoardService>(*store_, limits);
    port_ = service_->start("127.0.0.1", 0);
    ASSERT_GT(port_, 0);
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
}

void BoardFixture::TearDown() {
    client_.reset();
    service_.reset();
    store_.reset();
    if (!dir_.empty()) {
        std::filesystem::remove_all(dir_);
    }
    // The database can be dropped only now that the store's connections are closed. Clearing the
    // location afterwards keeps a second TearDown from dropping it again.
    if (GetParam() == Backend::Postgres && !location_.empty()) {
        TestPostgres::shared().dropDatabase(location_);
    }
    location_.clear();
}

Reply BoardFixture::request(const std::string& method, const std::string& path,
                            const std::string& token, const std::string& body) {
    httplib::Headers headers;
    if (!token.empty()) {
        headers.emplace("Authorization", "Bearer " + token);
    }
    // Any method other than GET, POST and PUT is sent as DELETE.
    httplib::Result r = [&] {
        if (method == "GET") {
            return client_->Get(path, headers);
        }
        if (method == "POST") {
            return client_->Post(path, headers, body, "application/json");
        }
        if (method == "PUT") {
            return client_->Put(path, headers, body, "application/json");
        }
        return client_->Delete(path, headers, body, "application/json");
    }();
    if (!r) {
        ADD_FAILURE() << method << " " << path << " got no answer";
        // Without an answer the status stays 0, so a caller's check for a particular HTTP status
        // fails too.
        return {};
    }
    // With exceptions turned off, a body that is not JSON parses to a discarded value, which the
    // next check reports.
    Reply reply{r->status, nlohmann::json::parse(r->body, nullptr, false)};
    // Every answer is JSON, and every refusal says why.
    EXPECT_FALSE(reply.body.is_discarded()) << method << " " << path << ": " << r->body;
    if (reply.status >= 400) {
        EXPECT_FALSE(reply.error().empty()) << method << " " << path << ": " << r->body;
    }
    return reply;
}

Signed BoardFixture::signIn(const std::string& deviceId) {
    const Reply r = post("/v1/login", {{"device_id", deviceId}}, "");
    EXPECT_EQ(r.status, 200) << r.body.dump();
    if (r.status != 200) {
        return {};
    }
    return {deviceId, r.body["player_id"], r.body["display_name"], r.body["token"]};
}

Reply BoardFixture::upload(const Signed& who, int event, float time, const std::string& racerName,
                           int userTotal, int racerScore) {
    return uploadPackage(who, SampleUpload::package(event, time, racerName, userTotal, racerScore));
}

nlohmann::json BoardFixture::page(const Signed& who, int board, const std::string& query) {
    const Reply r = get("/v1/leaderboards/" + std::to_string(board) + query, who.token);
    EXPECT_EQ(r.status, 200) << r.body.dump();
    return r.status == 200 ? r.body["entries"] : nlohmann::json::array();
}

}  // namespace board::testing
