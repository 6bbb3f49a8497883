// Connections no client can hog: idle, trickling and stalled clients cost no worker, are cut
// off by their time-outs, and fresh clients are answered meanwhile.
#include <sys/resource.h>

#include <thread>

#include "tests/server/board_fixture.h"
#include "tests/server/raw_connection.h"

namespace board::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class BoardConnections : public BoardFixture {
  protected:
    /// Descriptors for n client connections here and n accepted ones in the service.
    static bool roomFor(int n) {
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        const rlim_t wanted = static_cast<rlim_t>(2 * n + 256);
        if (limit.rlim_cur < wanted && limit.rlim_max >= wanted) {
            limit.rlim_cur = wanted;
            setrlimit(RLIMIT_NOFILE, &limit);
        }
        return limit.rlim_cur >= wanted;
    }
};

TEST_P(BoardConnections, FreshClientsAreAnsweredWhileAThousandConnectionsHangOn) {
    constexpr int HOGS = 1000;
    ASSERT_TRUE(roomFor(HOGS)) << "the descriptor limit is below " << 2 * HOGS;
    // Time-outs longer than the test: every hog stays open throughout, so an answer can only
    // come from a service that does not give each connection a thread of its own.
    ServiceLimits limits;
    limits.connections.idleTimeout = limits.connections.headerTimeout = 120s;
    startService(limits);
    const Signed a = signIn("device-a");

    std::vector<std::unique_ptr<RawConnection>> hogs;
    for (int i = 0; i < HOGS; ++i) {
        hogs.push_back(std::make_unique<RawConnection>(port_));
        ASSERT_TRUE(hogs.back()->ok()) << "connection " << i;
        // Every other one starts a request and never finishes it.
        if (i % 2 == 1) {
            ASSERT_TRUE(hogs.back()->send("GET /v1/health HTTP/1.1\r\nHost: x\r\nX-Slow: "));
        }
    }
    Clock::duration slowest{};
    for (int i = 0; i < 10; ++i) {
        for (auto& hog : hogs) {
            if (&hog - &hogs.front() == i * 100 + 1) {
                ASSERT_TRUE(hog->send("a"));  // a trickle goes on meanwhile
            }
        }
        httplib::Client fresh("127.0.0.1", port_);
        fresh.set_connection_timeout(5);
        fresh.set_read_timeout(5);
        const auto t0 = Clock::now();
        auto r = i % 2 ? fresh.Get("/v1/health")
                       : fresh.Get("/v1/leaderboards/1?start=0&count=10",
                                   {{"Authorization", "Bearer " + a.token}});
        slowest = std::max(slowest, Clock::now() - t0);
        ASSERT_TRUE(r) << "fresh client " << i << " got no answer";
        EXPECT_EQ(r->status, 200);
    }
    std::cout << "slowest fresh answer with " << HOGS
              << " connections open: " << std::chrono::duration<double, std::milli>(slowest).count()
              << " ms\n";
    int open = 0;
    for (auto& hog : hogs) {
        open += hog->silentAndOpen();
    }
    EXPECT_EQ(open, HOGS) << "the hogs were shed instead of waited out";
}

TEST_P(BoardConnections, StalledClientsAreCutOffAndBadFramingRefused) {
    ServiceLimits limits;
    ConnectionLimits& c = limits.connections;
    c.idleTimeout = c.headerTimeout = c.bodyTimeout = 300ms;
    c.maxBody = 64 * 1024;
    startService(limits);
    struct Case {
        const char* name;
        std::string sent;
        /// The status line's start, or empty: closed without a word.
        std::string answer;
        /// Sent a byte at a time, 100 ms apart, while the connection lasts.
        bool trickle = false;
        /// A time-out that must have passed first.
        std::chrono::milliseconds notBefore{0};
    };
    const std::vector<Case> cases = {
        {"silent", "", "", false, 300ms},
        {"a header a byte at a time",
         "GET /v1/health HTTP/1.1\r\nHost: x\r\nX-Slow: " + std::string(200, 'a'), "HTTP/1.1 408",
         true, 300ms},
        {"half a body", "POST /v1/login HTTP/1.1\r\nContent-Length: 100\r\n\r\n{\"dev",
         "HTTP/1.1 408", false, 300ms},
        {"header too large", "GET /v1/health HTTP/1.1\r\nX-Big: " + std::string(20'000, 'a'),
         "HTTP/1.1 431"},
        {"body over the limit", "POST /v1/login HTTP/1.1\r\nContent-Length: 2000000\r\n\r\n",
         "HTTP/1.1 413"},
        {"chunked body", "POST /v1/login HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n",
         "HTTP/1.1 411"},
        {"unreadable length", "POST /v1/login HTTP/1.1\r\nContent-Length: 12x\r\n\r\n",
         "HTTP/1.1 400"},
        {"two lengths", "POST /v1/login HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n",
         "HTTP/1.1 400"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RawConnection conn(port_);
        ASSERT_TRUE(conn.ok());
        const auto t0 = Clock::now();
        std::string got;
        if (k.trickle) {
            for (char ch : k.sent) {
                if (!conn.send(std::string_view(&ch, 1))) {
                    break;
                }
                got += conn.readUntilClosed(100ms);
                if (!got.empty()) {
                    break;
                }
            }
        } else {
            ASSERT_TRUE(conn.send(k.sent));
        }
        got += conn.readUntilClosed(5s);
        EXPECT_TRUE(conn.closedWithin(0ms)) << "still open after 5 s";
        EXPECT_GE(Clock::now() - t0, k.notBefore);
        EXPECT_EQ(got.substr(0, k.answer.size()), k.answer) << got;
        if (!k.answer.empty()) {
            EXPECT_NE(got.find("Connection: close"), std::string::npos) << got;
            EXPECT_NE(got.find("{\"error\":"), std::string::npos) << got;
        }
    }
    // None of it hurt the service.
    EXPECT_EQ(get("/v1/health", "").status, 200);
}

TEST_P(BoardConnections, KeepAliveEndsAtItsRequestCountAnsweringPipelinedRequestsInOrder) {
    ServiceLimits limits;
    limits.connections.maxRequestsPerConnection = 3;
    startService(limits);
    RawConnection conn(port_);
    ASSERT_TRUE(conn.ok());
    std::string four;
    for (const char* path : {"/v1/health", "/v1/nothing", "/v1/health", "/v1/health"}) {
        four += "GET " + std::string(path) + " HTTP/1.1\r\nHost: x\r\n\r\n";
    }
    ASSERT_TRUE(conn.send(four));
    const std::string got = conn.readUntilClosed(5s);
    std::vector<std::string> statuses;
    for (std::size_t at = got.find("HTTP/1.1 "); at != std::string::npos;
         at = got.find("HTTP/1.1 ", at + 1)) {
        statuses.push_back(got.substr(at + 9, 3));
    }
    EXPECT_EQ(statuses, (std::vector<std::string>{"200", "404", "200"})) << got;
    const std::size_t last = got.rfind("HTTP/1.1 ");
    EXPECT_NE(got.find("Connection: close", last), std::string::npos) << got;
    EXPECT_EQ(got.find("Connection: close"), got.rfind("Connection: close")) << got;
}

// The reactor is the same over either store.
INSTANTIATE_TEST_SUITE_P(Sqlite, BoardConnections, ::testing::Values(Backend::Sqlite), backendName);

}  // namespace
}  // namespace board::testing
