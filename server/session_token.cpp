/*
 * Draws random bytes from the kernel, or hashes a text with SHA-256, and writes the result as hex.
 * Both random generators fill their buffer through fillRandom(), and hex() spells out their bytes
 * and the digest alike, two digits to a byte.
 */
#include "server/session_token.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include <openssl/sha.h>

namespace board {
namespace {

void fillRandom(unsigned char* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        // getrandom may give fewer bytes than asked for or be interrupted by a signal, so the loop
        // asks for the rest until the buffer is full.
        const ssize_t got = getrandom(out + done, size - done, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error("the kernel gives no random bytes (getrandom failed)");
        }
        done += static_cast<std::size_t>(got);
    }
}

std::string hex(const unsigned char* bytes, std::size_t size, const char* digits) {
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        // The high half goes first: 0x3a becomes 3a.
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0xf];
    }
    return out;
}

constexpr const char* LOWER = "0123456789abcdef";
constexpr const char* UPPER = "0123456789ABCDEF";

}  // namespace

std::string SessionToken::generate() {
    std::array<unsigned char, 32> bytes{};
    fillRandom(bytes.data(), bytes.size());
    return hex(bytes.data(), bytes.size(), LOWER);
}

std::string SessionToken::randomHex(int bytes) {
    std::vector<unsigned char> raw(static_cast<std::size_t>(bytes));
    fillRandom(raw.data(), raw.size());
    return hex(raw.data(), raw.size(), UPPER);
}

std::string SessionToken::sha256Hex(std::string_view text) {
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest.data());
    // The store matches hashes as text, so another digit case would leave the stored ones unfound.
    return hex(digest.data(), digest.size(), LOWER);
}

}  // namespace board
