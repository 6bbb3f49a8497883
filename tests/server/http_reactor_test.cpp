// The reactor's own limits: a full worker queue and too many connections are answered 503 at
// once, while the work already taken is finished. Connections are dealt among the I/O threads,
// and quick requests answered on them without waiting for a worker.
#include "server/http_reactor.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "tests/server/raw_connection.h"

namespace board::testing {
namespace {

using namespace std::chrono_literals;

const std::string OK = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";

/// A reactor on a thread of its own, answering OK to everything; a request for /block (or
/// /quick-block) waits until release is set. Requests for /quick... are quick ones.
class BlockingServer {
  public:
    explicit BlockingServer(ConnectionLimits limits)
        : release_(releaseSet_.get_future().share()),
          reactor_(
              [this](std::string_view request, const PeerAddress&, bool) {
                  if (request.starts_with("GET /block") ||
                      request.starts_with("GET /quick-block")) {
                      entered_.set_value();
                      release_.wait();
                  }
                  return HttpAnswer{OK, false};
              },
              limits, [](std::string_view request) { return request.starts_with("GET /quick"); }) {
        port_ = reactor_.bind("127.0.0.1", 0);
        thread_ = std::thread([this] { reactor_.run(); });
    }
    ~BlockingServer() {
        reactor_.stop();
        thread_.join();
    }
    int port() const { return port_; }
    void waitUntilBlocked() { entered_.get_future().wait(); }
    void release() { releaseSet_.set_value(); }
    std::size_t connections() const { return reactor_.connections(); }
    void waitForConnections(std::size_t n) const {
        for (int i = 0; i < 400 && connections() < n; ++i) {
            std::this_thread::sleep_for(5ms);
        }
    }

  private:
    std::promise<void> entered_, releaseSet_;
    std::shared_future<void> release_;
    HttpReactor reactor_;
    int port_ = -1;
    std::thread thread_;
};

const std::string BLOCK = "GET /block HTTP/1.1\r\n\r\n";
const std::string PLAIN = "GET /plain HTTP/1.1\r\n\r\n";
const std::string QUICK = "GET /quick HTTP/1.1\r\n\r\n";

/// The parameter: I/O threads.
class HttpReactorLoops : public ::testing::TestWithParam<int> {
  protected:
    ConnectionLimits limits() const {
        ConnectionLimits l;
        l.ioThreads = GetParam();
        return l;
    }
};

// With one I/O thread the queued request is read before any probe (with several, a probe's
// thread may read its request first and take the one queue place).
TEST(HttpReactor, AFullQueueIsAnswered503AndWhatWasTakenIsStillAnswered) {
    ConnectionLimits limits;
    limits.workers = 1;
    limits.queueCapacity = 1;
    BlockingServer server(limits);
    ASSERT_GT(server.port(), 0);
    RawConnection working(server.port()), queued(server.port());
    ASSERT_TRUE(working.send(BLOCK));
    server.waitUntilBlocked();
    ASSERT_TRUE(queued.send(PLAIN));
    // The one queue place is taken once the reactor has read the request: retry until it has.
    std::string got;
    for (int i = 0; i < 100 && got.find(" 503 ") == std::string::npos; ++i) {
        RawConnection probe(server.port());
        ASSERT_TRUE(probe.send(PLAIN));
        got = probe.readUntilClosed(200ms);
    }
    EXPECT_EQ(got.substr(0, 12), "HTTP/1.1 503") << got;
    EXPECT_NE(got.find("Retry-After: 1"), std::string::npos) << got;
    EXPECT_TRUE(working.silentAndOpen());
    server.release();
    EXPECT_EQ(working.readAtLeast(OK.size(), 5s), OK);
    EXPECT_EQ(queued.readAtLeast(OK.size(), 5s), OK);
}

TEST_P(HttpReactorLoops, ConnectionsOverTheLimitAreRefused) {
    ConnectionLimits limits = this->limits();
    limits.maxConnections = 2;  // over all the I/O threads together
    BlockingServer server(limits);
    RawConnection first(server.port()), second(server.port());
    server.waitForConnections(2);
    ASSERT_EQ(server.connections(), 2u);
    RawConnection third(server.port());
    const std::string got = third.readUntilClosed(2s);
    EXPECT_EQ(got.substr(0, 12), "HTTP/1.1 503") << got;
    EXPECT_NE(got.find("too many open connections"), std::string::npos) << got;
    ASSERT_TRUE(first.send(PLAIN));
    EXPECT_EQ(first.readAtLeast(OK.size(), 5s), OK);
}

TEST_P(HttpReactorLoops, QuickRequestsAreAnsweredWhileEveryWorkerIsBusy) {
    ConnectionLimits limits = this->limits();
    limits.workers = 1;
    BlockingServer server(limits);
    RawConnection working(server.port()), waiting(server.port()), quick(server.port());
    ASSERT_TRUE(working.send(BLOCK));
    server.waitUntilBlocked();
    ASSERT_TRUE(waiting.send(PLAIN));
    ASSERT_TRUE(quick.send(QUICK + QUICK));
    EXPECT_EQ(quick.readAtLeast(2 * OK.size(), 5s), OK + OK);
    EXPECT_TRUE(waiting.silentAndOpen());
    server.release();
    EXPECT_EQ(working.readAtLeast(OK.size(), 5s), OK);
    EXPECT_EQ(waiting.readAtLeast(OK.size(), 5s), OK);
}

INSTANTIATE_TEST_SUITE_P(IoThreads, HttpReactorLoops, ::testing::Values(1, 3),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return "Threads" + std::to_string(p.param);
                         });

TEST(HttpReactor, ConnectionsAreDealtAmongTheIoThreads) {
    ConnectionLimits limits;
    limits.ioThreads = 3;
    BlockingServer server(limits);
    // Dealt in turn: the first to the accepting thread, the second and third to the others.
    RawConnection first(server.port());
    server.waitForConnections(1);
    RawConnection second(server.port());
    server.waitForConnections(2);
    RawConnection third(server.port());
    server.waitForConnections(3);
    // A quick request that never ends holds its own I/O thread only.
    ASSERT_TRUE(second.send("GET /quick-block HTTP/1.1\r\n\r\n"));
    server.waitUntilBlocked();
    ASSERT_TRUE(first.send(QUICK));
    ASSERT_TRUE(third.send(PLAIN));
    EXPECT_EQ(first.readAtLeast(OK.size(), 5s), OK);
    EXPECT_EQ(third.readAtLeast(OK.size(), 5s), OK);
    RawConnection fourth(server.port());  // the accepting thread's again
    ASSERT_TRUE(fourth.send(QUICK));
    EXPECT_EQ(fourth.readAtLeast(OK.size(), 5s), OK);
    server.release();
    EXPECT_EQ(second.readAtLeast(OK.size(), 5s), OK);
}

}  // namespace
}  // namespace board::testing
