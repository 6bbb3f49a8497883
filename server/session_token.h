#pragma once

#include <string>
#include <string_view>

namespace board {

/// Secrets of the service: random session tokens and player ids from the kernel's CSPRNG
/// (getrandom), and the SHA-256 (OpenSSL libcrypto) under which tokens and device ids are
/// stored, so the store never holds one in the clear.
class SessionToken {
  public:
    /// 32 random bytes as 64 lowercase hex digits. Throws std::runtime_error when the kernel
    /// gives no randomness.
    static std::string generate();
    /// bytes random bytes as 2 * bytes uppercase hex digits (player ids).
    static std::string randomHex(int bytes);
    /// SHA-256 of text as 64 lowercase hex digits.
    static std::string sha256Hex(std::string_view text);
};

}  // namespace board
