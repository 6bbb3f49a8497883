/*
 * Drives a blocking IPv4 loopback socket directly, so a test decides which bytes leave and when.
 * Both read calls share one loop bounded by a single deadline, and the check for a close drains
 * through that loop before it looks for the end of the stream. A failed connect leaves the
 * descriptor at -1, which ok() reports, so ask it before sending or reading.
 */
#include "tests/server/raw_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace board::testing {

RawConnection::RawConnection(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

RawConnection::~RawConnection() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool RawConnection::send(std::string_view bytes) {
    while (!bytes.empty()) {
        // The kernel may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a closed
        // peer an error return, where SIGPIPE would end the test process.
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string RawConnection::readUntilClosed(std::chrono::milliseconds wait) {
    // No string reaches npos bytes, so only a close, an error or the deadline ends the read.
    return readAtLeast(std::string::npos, wait);
}

std::string RawConnection::readAtLeast(std::size_t bytes, std::chrono::milliseconds wait) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + wait;
    std::string got;
    char buffer[4096];
    while (got.size() < bytes) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        pollfd p{fd_, POLLIN, 0};
        // The time left is worked out anew each round: with a wait of 500 ms, data after 200 ms
        // leaves 300. A negative timeout would make poll wait forever.
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            return got;
        }
        const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return got;
        }
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

bool RawConnection::silentAndOpen() const {
    pollfd p{fd_, POLLIN, 0};
    // Both waiting data and a close make the socket readable, so 0 means neither has happened.
    return poll(&p, 1, 0) == 0;
}

bool RawConnection::closedWithin(std::chrono::milliseconds wait) {
    readUntilClosed(wait);
    pollfd p{fd_, POLLIN, 0};
    char byte;
    return poll(&p, 1, 0) == 1 && recv(fd_, &byte, 1, MSG_DONTWAIT) <= 0;
}

}  // namespace board::testing
