// The reactor's own limits: a full worker queue and too many connections are answered 503 at
// once, while the work already taken is finished.
#include "server/http_reactor.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "tests/server/raw_connection.h"

namespace board::testing {
namespace {

using namespace std::chrono_literals;

const std::string OK = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";

/// A reactor on a thread of its own, answering OK to everything; a request for /block waits
/// until release is set.
class BlockingServer {
  public:
    explicit BlockingServer(ConnectionLimits limits)
        : reactor_(
              [this](std::string_view request, const PeerAddress&, bool) {
                  if (request.starts_with("GET /block")) {
                      entered_.set_value();
                      release_.get_future().wait();
                  }
                  return HttpAnswer{OK, false};
              },
              limits) {
        port_ = reactor_.bind("127.0.0.1", 0);
        thread_ = std::thread([this] { reactor_.run(); });
    }
    ~BlockingServer() {
        reactor_.stop();
        thread_.join();
    }
    int port() const { return port_; }
    void waitUntilBlocked() { entered_.get_future().wait(); }
    void release() { release_.set_value(); }
    std::size_t connections() const { return reactor_.connections(); }

  private:
    std::promise<void> entered_, release_;
    HttpReactor reactor_;
    int port_ = -1;
    std::thread thread_;
};

const std::string BLOCK = "GET /block HTTP/1.1\r\n\r\n";
const std::string PLAIN = "GET /plain HTTP/1.1\r\n\r\n";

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

TEST(HttpReactor, ConnectionsOverTheLimitAreRefused) {
    ConnectionLimits limits;
    limits.maxConnections = 2;
    BlockingServer server(limits);
    RawConnection first(server.port()), second(server.port());
    for (int i = 0; i < 200 && server.connections() < 2; ++i) {
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_EQ(server.connections(), 2u);
    RawConnection third(server.port());
    const std::string got = third.readUntilClosed(2s);
    EXPECT_EQ(got.substr(0, 12), "HTTP/1.1 503") << got;
    EXPECT_NE(got.find("too many open connections"), std::string::npos) << got;
    ASSERT_TRUE(first.send(PLAIN));
    EXPECT_EQ(first.readAtLeast(OK.size(), 5s), OK);
}

}  // namespace
}  // namespace board::testing
