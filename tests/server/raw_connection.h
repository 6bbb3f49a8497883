#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace board::testing {

/// A bare loopback TCP connection, to be the client no HTTP library would be: one that says
/// nothing, sends a byte at a time or stops in the middle of a request.
class RawConnection {
  public:
    /// Connects at once; ok() tells whether it did.
    explicit RawConnection(int port);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool ok() const { return fd_ >= 0; }
    bool send(std::string_view bytes);
    /// What the server sends until it closes the connection, or until wait has passed.
    std::string readUntilClosed(std::chrono::milliseconds wait);
    /// What the server sends until bytes have come, it closes, or wait has passed.
    std::string readAtLeast(std::size_t bytes, std::chrono::milliseconds wait);
    /// Whether the server has sent nothing and not closed, looking without waiting.
    bool silentAndOpen() const;
    /// Whether the server has closed, waiting at most wait (bytes sent before are dropped).
    bool closedWithin(std::chrono::milliseconds wait);

  private:
    int fd_ = -1;
};

}  // namespace board::testing
