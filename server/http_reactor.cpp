/*
 * Serves HTTP/1.1 on epoll: reactor loops read requests, send answers and enforce time-outs, while
 * one shared worker pool runs the handler. The reactor that was bound accepts connections and
 * deals them out in turn to itself and its siblings; a connection then stays with its loop. A
 * request goes through readFrom(), advance(), dispatch() and work(), then either straight back to
 * waiting or through finished_ and flush(), which may go on to the next request. Handovers between
 * threads use lists under finishedMutex_ and an eventfd that wakes the loop. bind() must succeed
 * before run(), which serves until stop().
 */
#include "server/http_reactor.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace board {
namespace {

/// After a closing answer the reactor still reads (and drops) what the client sends for this
/// long: closing a socket with unread bytes would reset the connection and lose the answer.
constexpr std::chrono::milliseconds LINGER{1000};
/// How often the time-outs are looked at; they are enforced to within this.
constexpr std::chrono::milliseconds SWEEP_EVERY{50};
// Size of chunk_, the one read buffer a reactor shares among its connections; what is kept is
// copied from it into the connection's own buffer.
constexpr std::size_t READ_CHUNK = 64 * 1024;
constexpr int EVENTS_PER_WAIT = 256;
/// A buffer grown for a big upload is given back once its request is done.
constexpr std::size_t KEPT_BUFFER = 64 * 1024;

// The size test comes first so that std::equal cannot read past the end of b. The casts are needed
// because tolower() is undefined for negative char values.
bool sameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The result still points into the caller's buffer. " 42 " becomes "42", which headerComplete()
// needs because its number parse must use up the whole value.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

/// A closing error answer in the service's JSON form. The messages are the reactor's own
/// plain ASCII, so they need no escaping.
std::string refusal(int status, std::string_view reason, std::string_view message) {
    const std::string body = "{\"error\":\"" + std::string(message) + "\"}";
    std::string head =
        "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n";
    // Both causes of a 503, too many connections and a full queue, can pass by themselves, so the
    // client is told to wait one second.
    if (status == 503) {
        head += "Retry-After: 1\r\n";
    }
    return head + "\r\n" + body;
}

// A family other than IPv4 or IPv6 leaves port as it was and ip empty, because text starts zeroed.
void describe(const sockaddr_storage& addr, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
        const auto& a = reinterpret_cast<const sockaddr_in&>(addr);
        inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
        port = ntohs(a.sin_port);
    } else if (addr.ss_family == AF_INET6) {
        const auto& a = reinterpret_cast<const sockaddr_in6&>(addr);
        inet_ntop(AF_INET6, &a.sin6_addr, text, sizeof text);
        port = ntohs(a.sin6_port);
    }
    ip = text;
}

// Blocked means the socket's buffer is full and the rest must wait for a writable event; Failed
// means the connection has to be closed.
enum class Sent { All, Blocked, Failed };

/// Sends out from sent on without waiting; sent moves past what the socket took.
Sent sendPending(int fd, const std::string& out, std::size_t& sent) {
    while (sent < out.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error; otherwise SIGPIPE
        // could end the process.
        const ssize_t n =
            send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? Sent::Blocked
                                                                      : Sent::Failed;
        }
    }
    return Sent::All;
}

PeerAddress addressesOf(int fd, const sockaddr_storage& peer) {
    PeerAddress a;
    describe(peer, a.ip, a.port);
    // The local address is asked of the accepted socket, since a listener on a wildcard address
    // does not tell which address the client reached. If the call fails, the local fields keep
    // their defaults.
    sockaddr_storage local{};
    socklen_t len = sizeof local;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) == 0) {
        describe(local, a.localIp, a.localPort);
    }
    return a;
}

}  // namespace

/// Who owns a connection: the reactor thread in every phase but Working, when one worker has
/// it (its buffers) until it hands it back, through finished_ or, when the answer is out and
/// nothing else waits, by arming its socket again. The socket is armed one event at a time
/// (EPOLLONESHOT), so no event reaches the reactor while a worker has it.
enum class Phase { Idle, Header, Body, Working, Writing, Draining };

struct HttpReactor::Connection {
    int fd = -1;
    PeerAddress peer;
    // Atomic because a worker sets it back to Idle while the reactor's sweep() may be reading it.
    std::atomic<Phase> phase{Phase::Idle};
    /// When the phase began: its time-out counts from here.
    Clock::time_point since;
    std::string in;
    /// Bytes of in already searched for the header's end.
    std::size_t scanned = 0;
    /// Header and body of the request at the front of in, once its header is read.
    std::size_t requestSize = 0;
    // The answer being sent. Bytes before sent have gone out, so a blocked send resumes at
    // out[sent].
    std::string out;
    std::size_t sent = 0;
    bool closeAfterWrite = false;
    // The client has finished sending but may still be reading, so a whole request already
    // received is answered before the close.
    bool peerClosed = false;
    int served = 0;
};

// This reactor counts as the first I/O thread: ioThreads 4 makes three siblings. They get
// ioThreads 1 so that they make none of their own.
HttpReactor::HttpReactor(Handler handler, ConnectionLimits limits, Quick quick)
    : handler_(std::move(handler)), quick_(std::move(quick)), limits_(limits), chunk_(READ_CHUNK) {
    epollFd_ = epoll_create1(EPOLL_CLOEXEC);
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (epollFd_ < 0 || wakeFd_ < 0) {
        throw std::runtime_error("the HTTP server cannot make its event queue");
    }
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = wakeFd_;
    epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFd_, &ev);
    ConnectionLimits sibling = limits;
    sibling.ioThreads = 1;
    for (int i = 1; i < limits.ioThreads; ++i) {
        siblings_.push_back(std::make_unique<HttpReactor>(handler_, sibling, quick_));
    }
}

HttpReactor::~HttpReactor() {
    // The pool goes first, because its tasks hold plain pointers to entries of connections_.
    pool_.reset();
    for (auto& [fd, c] : connections_) {
        ::close(fd);
    }
    for (int fd : {listenFd_, epollFd_, wakeFd_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

// Tries the addresses the host resolves to in order and keeps the first that both binds and
// listens; fd is set back to -1 after a failure so that the loop goes on.
int HttpReactor::bind(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        return -1;
    }
    int fd = -1;
    for (addrinfo* ai = found; ai && fd < 0; ai = ai->ai_next) {
        fd = socket(ai->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            continue;
        }
        const int yes = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(fd, ai->ai_addr, ai->ai_addrlen) != 0 || ::listen(fd, SOMAXCONN) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    if (fd < 0) {
        return -1;
    }
    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    // With port 0 the kernel picks the port, so the real one has to be read back from the socket.
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
    std::string ip;
    int boundPort = -1;
    describe(bound, ip, boundPort);
    // Without EPOLLONESHOT the listening socket keeps being reported while connections wait, so it
    // needs no re-arming.
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev);
    listenFd_ = fd;
    return boundPort;
}

void HttpReactor::run() {
    if (listenFd_ < 0) {
        return;
    }
    pool_ = std::make_shared<WorkerPool>(limits_.workers, limits_.queueCapacity);
    for (auto& s : siblings_) {
        s->pool_ = pool_;
        siblingThreads_.emplace_back([&loop = *s] { loop.serve(); });
    }
    running_ = true;
    serve();
    // The order matters: sibling loops post to the pool, so they end before it is released, and
    // workers use connections, so the pool goes before closeAll() frees them. The pool is
    // destroyed when its last shared pointer, this reactor's, is reset.
    for (auto& s : siblings_) {
        s->stop();
    }
    for (auto& t : siblingThreads_) {
        t.join();
    }
    siblingThreads_.clear();
    // The workers finish what they hold; nothing more is answered.
    for (auto& s : siblings_) {
        s->pool_.reset();
    }
    pool_.reset();
    for (auto& s : siblings_) {
        s->closeAll();
    }
    closeAll();
    running_ = false;
}

void HttpReactor::serve() {
    std::array<epoll_event, EVENTS_PER_WAIT> events{};
    auto nextSweep = Clock::now() + SWEEP_EVERY;
    while (!stopping_) {
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(nextSweep - Clock::now());
        // An overdue sweep makes the wait negative, which epoll_wait() would take as no time-out
        // at all; hence the floor of 0.
        const int n = epoll_wait(epollFd_, events.data(), EVENTS_PER_WAIT,
                                 static_cast<int>(std::max<std::int64_t>(0, wait.count())));
        if (n < 0 && errno != EINTR) {
            break;
        }
        for (int i = 0; i < n; ++i) {
            const int fd = events[i].data.fd;
            if (fd == listenFd_) {
                acceptAll();
            } else if (fd == wakeFd_) {
                collectFinished();
            } else {
                onEvent(fd, events[i].events);
            }
        }
        const auto now = Clock::now();
        if (now >= nextSweep) {
            sweep(now);
            nextSweep = now + SWEEP_EVERY;
        }
    }
}

// Called once loops and workers are done. Connections in adopted_ were accepted for this loop but
// not yet watched, so they are missing from connections_ and are closed separately.
void HttpReactor::closeAll() {
    for (auto& [fd, c] : connections_) {
        ::close(fd);
    }
    connections_.clear();
    finished_.clear();
    {
        std::lock_guard lock(finishedMutex_);
        for (auto& c : adopted_) {
            ::close(c->fd);
        }
        adopted_.clear();
    }
    open_ = 0;
}

std::size_t HttpReactor::connections() const {
    std::size_t open = open_;
    for (const auto& s : siblings_) {
        open += s->open_;
    }
    return open;
}

// The flag is set before the wake so that the woken loop sees it. This ends one loop; run() passes
// the stop on to the siblings.
void HttpReactor::stop() {
    stopping_ = true;
    wake();
}

void HttpReactor::wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = write(wakeFd_, &one, sizeof one);
}

// Accepts until the non-blocking listener has nothing left. A client that gave up while queued
// (ECONNABORTED) is skipped and does not end the round.
void HttpReactor::acceptAll() {
    for (;;) {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        const int fd = accept4(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len,
                               SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            return;
        }
        if (connections() >= static_cast<std::size_t>(limits_.maxConnections)) {
            const std::string busy =
                refusal(503, "Service Unavailable", "too many open connections; try again");
            // One attempt without waiting: a slow client must not hold up the accept loop, so the
            // answer may be lost.
            send(fd, busy.data(), busy.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            ::close(fd);
            continue;
        }
        const int yes = 1;
        // Small answers go out at once and do not wait for earlier data to be acknowledged.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        c->peer = addressesOf(fd, addr);
        c->since = Clock::now();
        HttpReactor& loop = nextLoop();
        // Counted before the handover, so connections still waiting in adopted_ already count
        // towards maxConnections.
        ++loop.open_;
        if (&loop == this) {
            watch(std::move(c));
        } else {
            loop.adopt(std::move(c));
        }
    }
}

// With two siblings the turns run 0, 1, 2, 0: this reactor, siblings_[0], siblings_[1], then this
// one again.
HttpReactor& HttpReactor::nextLoop() {
    const std::size_t turn = turn_++ % (siblings_.size() + 1);
    return turn == 0 ? *this : *siblings_[turn - 1];
}

// The connection is only queued here; the target loop registers it in collectFinished(), so its
// connections_ map is changed by its own thread.
void HttpReactor::adopt(std::unique_ptr<Connection> c) {
    {
        std::lock_guard lock(finishedMutex_);
        adopted_.push_back(std::move(c));
    }
    wake();
}

void HttpReactor::watch(std::unique_ptr<Connection> c) {
    const int fd = c->fd;
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
    ev.data.fd = fd;
    // If registering fails, the connection is closed here and the count raised in acceptAll() is
    // taken back.
    if (epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev) != 0) {
        ::close(fd);
        --open_;
        return;
    }
    connections_.emplace(fd, std::move(c));
}

void HttpReactor::onEvent(int fd, std::uint32_t events) {
    const auto it = connections_.find(fd);
    if (it == connections_.end()) {
        return;
    }
    Connection& c = *it->second;
    if (c.phase == Phase::Writing) {
        flush(c);
    } else if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) {
        readFrom(c);
    }
    // Looked up again by fd, because flush() or readFrom() may have closed and freed c. Without
    // re-arming, the one-shot socket would report nothing more.
    rearm(fd);
}

void HttpReactor::rearm(int fd) {
    const auto it = connections_.find(fd);
    if (it != connections_.end() && it->second->phase != Phase::Working) {
        arm(*it->second);
    }
}

// The phase must be set before this call, as it picks the event to wait for. EPOLL_CTL_MOD also
// checks readiness anew, so bytes that came while the socket was unarmed are reported.
void HttpReactor::arm(Connection& c) {
    epoll_event ev{};
    ev.events = (c.phase == Phase::Writing ? EPOLLOUT : EPOLLIN) | EPOLLRDHUP | EPOLLONESHOT;
    ev.data.fd = c.fd;
    epoll_ctl(epollFd_, EPOLL_CTL_MOD, c.fd, &ev);
}

void HttpReactor::readFrom(Connection& c) {
    if (c.phase == Phase::Working || c.phase == Phase::Writing) {
        return;  // read once the answer is out
    }
    // No more than one largest request is held; the rest waits in the socket.
    const std::size_t cap = limits_.maxHeaderBytes + limits_.maxBody;
    std::vector<char>& chunk = chunk_;
    for (;;) {
        // Tested before each read, so in can pass cap by up to one chunk less a byte. A buffer
        // this full holds a whole request or is refused, since requestSize is at most cap.
        if (c.phase != Phase::Draining && c.in.size() >= cap) {
            break;
        }
        const ssize_t n = recv(c.fd, chunk.data(), chunk.size(), 0);
        if (n > 0) {
            if (c.phase != Phase::Draining) {
                c.in.append(chunk.data(), static_cast<std::size_t>(n));
            }
            continue;
        }
        if (n == 0) {
            c.peerClosed = true;
            break;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            break;
        }
        close(c);
        return;
    }
    // Draining only waits for the client to close; what was read above has been dropped. If the
    // client stays, sweep() ends it after LINGER.
    if (c.phase == Phase::Draining) {
        if (c.peerClosed) {
            close(c);
        }
        return;
    }
    advance(c);
}

// Falls through the phases in one call, so a request that arrives whole goes from Idle to Working
// at once. since moves only when the phase changes, so sending byte by byte does not extend a
// time-out. c may be gone on return, because flush() and close() can free it.
void HttpReactor::advance(Connection& c) {
    if (c.phase == Phase::Idle && !c.in.empty()) {
        c.phase = Phase::Header;
        c.since = Clock::now();
    }
    if (c.phase == Phase::Header && headerComplete(c)) {
        c.phase = Phase::Body;
        c.since = Clock::now();
    }
    if (c.phase == Phase::Body && c.in.size() >= c.requestSize) {
        dispatch(c);
    }
    if (c.phase == Phase::Writing) {
        flush(c);
    } else if (c.peerClosed && c.phase != Phase::Working) {
        close(c);  // gone before a whole request: nothing to answer
    }
}

bool HttpReactor::headerComplete(Connection& c) {
    // Steps back three bytes in case the blank line was split between reads: if 100 bytes ended in
    // "\r\n\r", the search restarts at 97 and finds it when "\n" arrives.
    const std::size_t from = c.scanned > 3 ? c.scanned - 3 : 0;
    const std::size_t blank = c.in.find("\r\n\r\n", from);
    if (blank == std::string::npos) {
        c.scanned = c.in.size();
        if (c.in.size() > limits_.maxHeaderBytes) {
            refuse(c, 431, "Request Header Fields Too Large", "the request header is too large");
        }
        return false;
    }
    const std::size_t headerEnd = blank + 4;
    if (headerEnd > limits_.maxHeaderBytes) {
        refuse(c, 431, "Request Header Fields Too Large", "the request header is too large");
        return false;
    }
    std::string_view header(c.in.data(), blank);
    std::optional<std::size_t> length;
    // The first "\r\n" ends the request line, so that line is skipped. The last header line has no
    // "\r\n" inside the view, hence the min() with its size.
    for (std::size_t lineStart = header.find("\r\n"); lineStart != std::string_view::npos;) {
        lineStart += 2;
        const std::size_t lineEnd = std::min(header.find("\r\n", lineStart), header.size());
        const std::string_view line = header.substr(lineStart, lineEnd - lineStart);
        const std::size_t colon = line.find(':');
        const std::string_view name = line.substr(0, colon);
        const std::string_view value =
            colon == std::string_view::npos ? std::string_view() : trimmed(line.substr(colon + 1));
        // The body's end has to be known from the header alone, as requestSize is fixed here.
        if (sameLetters(name, "Transfer-Encoding")) {
            refuse(c, 411, "Length Required",
                   "the request needs a Content-Length; chunked bodies are not taken");
            return false;
        }
        if (sameLetters(name, "Content-Length")) {
            std::size_t v = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
            // The whole value must be digits that fit: "", "-1", "12x" and an overflowing number
            // all get 400. A repeated header passes if the values agree (5 and 5) but not if they
            // differ (5 and 6), which would leave the request's end unclear.
            if (ec != std::errc() || end != value.data() + value.size() || value.empty() ||
                (length && *length != v)) {
                refuse(c, 400, "Bad Request", "the request's Content-Length does not read");
                return false;
            }
            length = v;
        }
        lineStart = lineEnd < header.size() ? lineEnd : std::string_view::npos;
    }
    // Checked before the body is waited for, and before the sum below, which it keeps within the
    // read cap. A request without Content-Length has an empty body.
    if (length.value_or(0) > limits_.maxBody) {
        refuse(c, 413, "Payload Too Large", "the request body is too large");
        return false;
    }
    c.requestSize = headerEnd + length.value_or(0);
    return true;
}

void HttpReactor::dispatch(Connection& c) {
    ++c.served;
    const bool last = c.served >= limits_.maxRequestsPerConnection || stopping_ || c.peerClosed;
    // Set before posting, because a worker may start, and even finish, before tryPost() returns.
    c.phase = Phase::Working;
    // Requests that quick_ picks are answered on the reactor's thread, bypassing the queue; its
    // other connections wait meanwhile.
    if (quick_ && quick_(std::string_view(c.in.data(), c.requestSize))) {
        work(c, last);
        return;
    }
    // The plain pointer stays valid: the map holds connections by unique_ptr, and in Working the
    // socket is unarmed and sweep() passes over it.
    Connection* held = &c;
    if (!pool_->tryPost([this, held, last] { work(*held, last); })) {
        refuse(c, 503, "Service Unavailable", "the service is busy; try again");
    }
}

void HttpReactor::work(Connection& c, bool last) {
    HttpAnswer a;
    // An exception that got out would leave the connection in Working, which has no time-out, with
    // no answer sent.
    try {
        a = handler_(std::string_view(c.in.data(), c.requestSize), c.peer, last);
    } catch (const std::exception&) {
        a = {refusal(500, "Internal Server Error", "the service could not complete the request"),
             true};
    }
    c.out = std::move(a.bytes);
    c.sent = 0;
    c.closeAfterWrite = a.close || last;
    // Erased only now, because the handler was reading a view into this buffer. What remains is
    // the start of the client's next request.
    c.in.erase(0, c.requestSize);
    c.requestSize = 0;
    c.scanned = 0;
    // Most answers fit the socket's buffer at once: send now. Then, with nothing more to do
    // but wait for the next request, the connection goes straight back to waiting.
    const bool allSent = sendPending(c.fd, c.out, c.sent) == Sent::All;
    if (allSent && !c.closeAfterWrite && c.in.empty() && !stopping_) {
        answered(c);
        // Set before phase: once that leaves Working, sweep() may read since, and an old value
        // would count the handler's time as idle time.
        c.since = Clock::now();
        c.phase = Phase::Idle;
        arm(c);  // from here on the reactor has it
        return;
    }
    // The rest is the reactor's work: a partial or failed send, a close, or a further request
    // already in the buffer. Only the entry that finds the list empty wakes the loop, as one wake
    // collects them all.
    bool first = false;
    {
        std::lock_guard lock(finishedMutex_);
        first = finished_.empty();
        finished_.push_back(&c);
    }
    if (first) {
        wake();
    }
}

void HttpReactor::collectFinished() {
    std::uint64_t count = 0;
    // The counter is reset before the lists are taken. An entry added in between is collected now
    // and costs a spare wake; in the other order its wake could be lost.
    [[maybe_unused]] const auto n = read(wakeFd_, &count, sizeof count);
    std::vector<Connection*> done;
    std::vector<std::unique_ptr<Connection>> adopted;
    {
        std::lock_guard lock(finishedMutex_);
        done.swap(finished_);
        adopted.swap(adopted_);
    }
    for (auto& c : adopted) {
        watch(std::move(c));
    }
    for (Connection* c : done) {
        // Kept because resume() may free the connection.
        const int fd = c->fd;
        resume(*c);
        rearm(fd);
    }
}

void HttpReactor::resume(Connection& c) {
    c.phase = Phase::Writing;
    c.since = Clock::now();
    flush(c);
}

// Expects phase Writing, so that after Blocked the re-armed socket waits to become writable. c may
// be gone on return.
void HttpReactor::flush(Connection& c) {
    switch (sendPending(c.fd, c.out, c.sent)) {
        case Sent::All:
            break;
        case Sent::Blocked:
            return;  // the next writable edge goes on
        case Sent::Failed:
            close(c);
            return;
    }
    answered(c);
    c.since = Clock::now();
    if (c.closeAfterWrite) {
        // Closes the sending side only: the client sees the end of the answer while its remaining
        // bytes are still read and dropped.
        shutdown(c.fd, SHUT_WR);
        c.phase = Phase::Draining;
        c.in.clear();
    } else {
        c.phase = Phase::Idle;
    }
    // Bytes that came while the answer was made (or were read with the request): take them
    // now.
    readFrom(c);
}

// Keeps ordinary buffers for reuse. in is shrunk only if what it still holds is under KEPT_BUFFER,
// since shrinking copies those bytes.
void HttpReactor::answered(Connection& c) {
    c.out.clear();
    c.sent = 0;
    if (c.out.capacity() > KEPT_BUFFER) {
        c.out.shrink_to_fit();
    }
    if (c.in.capacity() > KEPT_BUFFER && c.in.size() < KEPT_BUFFER) {
        c.in.shrink_to_fit();
    }
}

// Only prepares the answer; the caller must see that flush() follows, as advance() and sweep() do.
void HttpReactor::refuse(Connection& c, int status, std::string_view reason,
                         std::string_view message) {
    c.out = refusal(status, reason, message);
    c.sent = 0;
    c.closeAfterWrite = true;
    c.phase = Phase::Writing;
    c.since = Clock::now();
}

void HttpReactor::sweep(Clock::time_point now) {
    // Gathered first and handled afterwards, because close() erases from connections_ and would
    // break the loop over it.
    std::vector<Connection*> late;
    for (auto& [fd, c] : connections_) {
        std::chrono::milliseconds limit{0};
        switch (c->phase) {
            case Phase::Idle:
                limit = limits_.idleTimeout;
                break;
            case Phase::Header:
                limit = limits_.headerTimeout;
                break;
            case Phase::Body:
                limit = limits_.bodyTimeout;
                break;
            case Phase::Writing:
                limit = limits_.writeTimeout;
                break;
            case Phase::Draining:
                limit = LINGER;
                break;
            case Phase::Working:
                continue;
        }
        if (now - c->since >= limit) {
            late.push_back(c.get());
        }
    }
    for (Connection* c : late) {
        const int fd = c->fd;
        // A client with a request under way is told why; in the other phases there is no request
        // to answer or the answer is stuck, so the connection is just closed.
        if (c->phase == Phase::Header || c->phase == Phase::Body) {
            refuse(*c, 408, "Request Timeout", "the request did not arrive in time");
            flush(*c);
            rearm(fd);
        } else {
            close(*c);
        }
    }
}

void HttpReactor::close(Connection& c) {
    // Copied because erase() destroys c. Closing the descriptor also takes it out of epoll.
    const int fd = c.fd;
    ::close(fd);
    --open_;
    connections_.erase(fd);
}

}  // namespace board
