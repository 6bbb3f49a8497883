#include "server/request_router.h"

#include <algorithm>
#include <cstring>

namespace board {
namespace {

/// A request in memory as the stream cpp-httplib reads, and the answer's bytes as the stream
/// it writes.
class MemoryStream final : public httplib::Stream {
  public:
    MemoryStream(std::string_view in, const PeerAddress& peer, std::string& out)
        : in_(in), peer_(peer), out_(out) {}

    bool is_readable() const override { return pos_ < in_.size(); }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override {
        const std::size_t n = std::min(size, in_.size() - pos_);
        std::memcpy(ptr, in_.data() + pos_, n);
        pos_ += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        out_.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = peer_.ip;
        port = peer_.port;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = peer_.localIp;
        port = peer_.localPort;
    }
    // No socket: cpp-httplib then never waits on one (nor refuses a descriptor above
    // FD_SETSIZE, which its select() could not watch).
    socket_t socket() const override { return INVALID_SOCKET; }

  private:
    std::string_view in_;
    std::size_t pos_ = 0;
    const PeerAddress& peer_;
    std::string& out_;
};

}  // namespace

HttpAnswer RequestRouter::answer(std::string_view request, const PeerAddress& peer, bool last) {
    HttpAnswer a;
    MemoryStream stream(request, peer, a.bytes);
    bool closed = false;
    const bool ok = process_request(stream, last, closed, nullptr);
    a.close = last || closed || !ok;
    return a;
}

}  // namespace board
