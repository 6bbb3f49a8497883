/*
 * Checks an address piece by piece without changing it: length, scheme, host and then port,
 * stopping at the first fault. Each check returns a clause such as "it names no host", with the
 * empty string meaning no objection, so the first non-empty result becomes the answer. The checks
 * work on views into the caller's text, and a string is built only for the result.
 */
#include "game/online/service_url.h"

#include <algorithm>
#include <charconv>

#include <fmt/core.h>

namespace game {
namespace {

constexpr std::string_view SCHEME = "http://";
constexpr int MAX_PORT = 65535;
/// Characters of an address a log line shows.
constexpr std::size_t SHOWN_LENGTH = 60;

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.';
}

bool isIpv6Char(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' ||
           c == '.';
}

std::string hostProblem(std::string_view host) {
    if (host.empty()) {
        return "it names no host";
    }
    if (host.front() == '[') {
        // For a lone "[" the count wraps round to a huge value, which substr clamps, so inside is
        // empty and the size test rejects the host. The shortest host that passes has four
        // characters, such as "[::]".
        const std::string_view inside = host.substr(1, host.size() - 2);
        if (host.size() < 4 || host.back() != ']' ||
            !std::all_of(inside.begin(), inside.end(), isIpv6Char)) {
            return "its IPv6 host is not an address in brackets";
        }
        return {};
    }
    if (host.size() > ServiceUrl::MAX_HOST_LENGTH) {
        return fmt::format("its host is longer than {} characters", ServiceUrl::MAX_HOST_LENGTH);
    }
    if (!std::all_of(host.begin(), host.end(), isNameChar)) {
        return "its host holds characters other than letters, digits, \"-\" and \".\"";
    }
    return {};
}

std::string portProblem(std::string_view port) {
    int value = 0;
    // from_chars stops at the first character that is no digit, so "80/x" leaves `at` short of the
    // end and fails; "99999999999" fails through the error code, and "-1" parses but is below 1.
    const auto [at, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (port.empty() || error != std::errc{} || at != port.data() + port.size() || value < 1 ||
        value > MAX_PORT) {
        return fmt::format("its port is not a number from 1 to {}", MAX_PORT);
    }
    return {};
}

}  // namespace

std::string ServiceUrl::problem(std::string_view url) {
    if (url.size() > MAX_LENGTH) {
        return fmt::format("it is longer than {} characters", MAX_LENGTH);
    }
    if (!url.starts_with(SCHEME)) {
        return "it does not start with \"http://\"";
    }
    const std::string_view rest = url.substr(SCHEME.size());
    // A bracketed IPv6 host holds ":" itself; the port's ":" comes after its "]".
    const std::size_t hostEnd = rest.starts_with('[') ? rest.find(']') : rest.find(':');
    std::string_view host = rest, port;
    if (rest.starts_with('[')) {
        // Without a "]" everything left counts as host, which hostProblem then refuses for its
        // missing bracket. "[::1]:8080" splits into "[::1]" and "8080".
        host = hostEnd == std::string_view::npos ? rest : rest.substr(0, hostEnd + 1);
        const std::string_view after = rest.substr(host.size());
        if (!after.empty()) {
            if (!after.starts_with(':')) {
                return "something other than a port follows its host";
            }
            port = after.substr(1);
        }
    } else if (hostEnd != std::string_view::npos) {
        host = rest.substr(0, hostEnd);
        port = rest.substr(hostEnd + 1);
    }
    if (std::string p = hostProblem(host); !p.empty()) {
        return p;
    }
    // Comparing sizes tells "host" from "host:": both leave port empty, but the second has a colon
    // and so must pass the port check, which refuses it.
    if (host.size() != rest.size()) {
        return portProblem(port);
    }
    return {};
}

std::string ServiceUrl::shortened(std::string_view url) {
    if (url.size() <= SHOWN_LENGTH) {
        return std::string(url);
    }
    return fmt::format("{}... ({} characters)", url.substr(0, SHOWN_LENGTH), url.size());
}

}  // namespace game
