// The service under concurrent writes, its rate buckets over time, and the scripts that start
// it for `make play`.
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include "server/rate_limiter.h"
#include "server/sample_upload.h"
#include "tests/server/board_fixture.h"

namespace board::testing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

class BoardConcurrency : public BoardFixture {};

TEST_P(BoardConcurrency, SimultaneousUploadsKeepTheBestOfThem) {
    const Signed a = signIn("device-a");
    constexpr int THREADS = 8;
    std::vector<std::thread> threads;
    std::atomic<int> refused{0};
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            httplib::Client client("127.0.0.1", port_);
            const httplib::Headers auth{{"Authorization", "Bearer " + a.token}};
            for (int i = 0; i < 4; ++i) {
                // Thread 0's second upload, 10.0 s, is the fastest of all.
                const float time = 10.0f + 0.05f * static_cast<float>((t * 4 + i + 31) % 32);
                const std::string body =
                    json{{"package", SampleUpload::package(1, time, "Ann")}}.dump();
                auto r = client.Post("/v1/scores", auth, body, "application/json");
                if (!r || r->status != 200) {
                    ++refused;
                }
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(store_->score(1, a.playerId), -100000);
    const Reply e = get("/v1/leaderboards/1/entries/" + a.playerId, a.token);
    // The stored run is the one of the stored time: its record holds 10 as the 100m best.
    EXPECT_NE(e.body["racer_data"].get<std::string>().find(":10:"), std::string::npos);
}

TEST(RateLimiter, BucketsRefillAtTheirRateUpToTheBurst) {
    RateLimiter limiter(2.0, 3.0);  // 2 a second, 3 at once
    const auto t0 = RateLimiter::Clock::now();
    struct Step {
        std::chrono::milliseconds at;
        bool allowed;
    };
    // Three at once, then one per 500 ms; a long pause refills only to the burst.
    const std::vector<Step> steps = {
        {0ms, true},    {0ms, true},    {0ms, true},    {0ms, false},
        {400ms, false}, {500ms, true},  {600ms, false}, {1000ms, true},
        {9000ms, true}, {9000ms, true}, {9000ms, true}, {9000ms, false},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(limiter.allow("a", t0 + s.at), s.allowed) << s.at.count() << " ms";
    }
    EXPECT_TRUE(limiter.allow("b", t0 + 9000ms)) << "every key has its own bucket";
}

/// Runs a command, returning its exit status and standard output.
std::pair<int, std::string> run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        return {-1, out};
    }
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p)) {
        out += buffer;
    }
    const int status = pclose(p);
    while (!out.empty() && out.back() == '\n') {
        out.pop_back();
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

bool healthy(int port) {
    httplib::Client c("127.0.0.1", port);
    c.set_connection_timeout(2);
    auto r = c.Get("/v1/health");
    return r && r->status == 200 && r->body == R"({"ok":true})";
}

TEST(BoardScripts, PlayStartsOneServiceAndReusesIt) {
    const std::filesystem::path bin = SPRINT_BIN_DIR;
    if (!std::filesystem::exists(bin / "sprint-board")) {
        GTEST_SKIP() << "sprint-board is not built";
    }
    const std::string scripts = std::string(SPRINT_SOURCE_DIR) + "/scripts/";
    const auto data =
        std::filesystem::temp_directory_path() / ("sprint-board-play-" + std::to_string(getpid()));
    std::filesystem::remove_all(data);
    const std::string start =
        "bash " + scripts + "board-start " + bin.parent_path().string() + " " + data.string();
    const std::string stop = "bash " + scripts + "board-stop " + data.string();

    const auto [rc, port] = run(start);
    ASSERT_EQ(rc, 0);
    ASSERT_FALSE(port.empty());
    EXPECT_TRUE(healthy(std::stoi(port)));
    std::string pid;
    std::ifstream(data / "board" / "board.pid") >> pid;

    // A second start finds the running one.
    const auto again = run(start);
    EXPECT_EQ(again, std::make_pair(0, port));

    // A stale pid file (the service is gone) starts a new one.
    EXPECT_EQ(run(stop).first, 0);
    for (int i = 0; i < 100 && healthy(std::stoi(port)); ++i) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_FALSE(healthy(std::stoi(port)));
    {
        std::ofstream(data / "board" / "board.pid") << pid;
        std::ofstream(data / "board" / "board.port") << port;
    }
    const auto fresh = run(start);
    ASSERT_EQ(fresh.first, 0);
    EXPECT_TRUE(healthy(std::stoi(fresh.second)));
    EXPECT_EQ(run(stop).first, 0);
    std::filesystem::remove_all(data);
}

INSTANTIATE_TEST_SUITE_P(Backends, BoardConcurrency, allBackends(), backendName);

}  // namespace
}  // namespace board::testing
