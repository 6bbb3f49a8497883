#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/worker_pool.h"

namespace board {

/// What no client may exceed. A request must arrive whole within its time-outs before a worker
/// sees it, so idle, trickling or stalled connections cost a buffer, never a thread.
struct ConnectionLimits {
    /// Wait for the first byte of a connection's next request (keep-alive).
    std::chrono::milliseconds idleTimeout{5000};
    /// From a request's first byte to the end of its header.
    std::chrono::milliseconds headerTimeout{5000};
    /// From the end of the header to the end of the body (a 90 s run is about 450 KB).
    std::chrono::milliseconds bodyTimeout{15000};
    /// To send one answer.
    std::chrono::milliseconds writeTimeout{10000};
    /// Requests one keep-alive connection may make; the last answer closes it.
    int maxRequestsPerConnection = 1000;
    /// Open connections; more are answered 503 and closed.
    int maxConnections = 10000;
    std::size_t maxHeaderBytes = 16 * 1024;
    std::size_t maxBody = 1 << 20;
    /// Threads that run requests, and whole requests that may wait for one (more: 503).
    int workers = 8;
    std::size_t queueCapacity = 1024;
    /// Threads that read and write the connections, each its own share of them (the first
    /// also accepts them and deals them out in turn).
    int ioThreads = 1;
};

struct PeerAddress {
    std::string ip;
    int port = 0;
    std::string localIp;
    int localPort = 0;
};

/// The bytes of one answer, and whether the connection closes after them.
struct HttpAnswer {
    std::string bytes;
    bool close = false;
};

/// An HTTP/1.1 server core on epoll: one thread accepts connections, and it and its siblings
/// (ioThreads in all) read requests and write answers without blocking, enforcing the limits.
/// A whole request (header and Content-Length body) goes to a bounded worker pool, whose
/// handler turns it into an answer and sends it; one the quick test passes (it reads memory
/// only) is answered at once on its connection's own thread, without the hand-off. Pipelined
/// requests on a connection are answered in order, one at a time.
class HttpReactor {
  public:
    using Handler =
        std::function<HttpAnswer(std::string_view request, const PeerAddress& peer, bool last)>;
    /// Whether a whole request is answered from memory alone, quickly. Runs on the I/O threads.
    using Quick = std::function<bool(std::string_view request)>;

    HttpReactor(Handler handler, ConnectionLimits limits, Quick quick = nullptr);
    ~HttpReactor();
    HttpReactor(const HttpReactor&) = delete;
    HttpReactor& operator=(const HttpReactor&) = delete;

    /// Binds host:port (port 0 picks a free one); returns the bound port, or -1.
    int bind(const std::string& host, int port);
    /// Serves until stop(); call after bind(). Returns at once when not bound.
    void run();
    /// Makes run() return once the requests being worked on are answered. Any thread.
    void stop();
    bool running() const { return running_; }
    /// Open connections (for tests and logs).
    std::size_t connections() const;

  private:
    struct Connection;
    using Clock = std::chrono::steady_clock;

    /// The event loop of one I/O thread, until stop().
    void serve();
    /// Closes what the loop still holds, once no worker can have any of it.
    void closeAll();
    void acceptAll();
    /// The loop that takes the next accepted connection: each in turn.
    HttpReactor& nextLoop();
    /// Hands an accepted connection to this loop (from the accepting thread).
    void adopt(std::unique_ptr<Connection> c);
    /// Starts watching a connection on this loop's thread.
    void watch(std::unique_ptr<Connection> c);
    void onEvent(int fd, std::uint32_t events);
    /// Arms the socket of fd's connection for its next event, if it is still open and the
    /// reactor's.
    void rearm(int fd);
    void arm(Connection& c);
    /// Clears a sent answer (and gives back buffers grown for a big request).
    void answered(Connection& c);
    void readFrom(Connection& c);
    void advance(Connection& c);
    bool headerComplete(Connection& c);
    void dispatch(Connection& c);
    void work(Connection& c, bool last);
    void collectFinished();
    void resume(Connection& c);
    void flush(Connection& c);
    void refuse(Connection& c, int status, std::string_view reason, std::string_view message);
    void sweep(Clock::time_point now);
    void close(Connection& c);
    void wake();

    Handler handler_;
    Quick quick_;
    const ConnectionLimits limits_;
    int listenFd_ = -1;
    int epollFd_ = -1;
    int wakeFd_ = -1;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> open_{0};
    std::unordered_map<int, std::unique_ptr<Connection>> connections_;
    /// What one recv() reads into (the reactor thread's).
    std::vector<char> chunk_;
    /// Shared by the loops: the accepting one makes it and lets it go last, so the workers
    /// finish before any loop's connections close.
    std::shared_ptr<WorkerPool> pool_;
    /// Connections whose answer a worker has made, handed back to the reactor thread.
    std::mutex finishedMutex_;
    std::vector<Connection*> finished_;
    /// Accepted connections dealt to this loop and not yet taken in.
    std::vector<std::unique_ptr<Connection>> adopted_;
    /// The accepting loop's siblings and their threads, and whose turn is next.
    std::vector<std::unique_ptr<HttpReactor>> siblings_;
    std::vector<std::thread> siblingThreads_;
    std::size_t turn_ = 0;
};

}  // namespace board
