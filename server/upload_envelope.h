#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace board {

/// The body of an upload, {"package": "...", "sim_version": 1, "lane": 3, "frames": "..."},
/// with an optional "player_id". Read by a scanner of its own: an upload is one long string,
/// and a general JSON tree of it would cost more than the rest of the upload.
struct UploadEnvelope {
    std::string package;
    std::optional<std::string> playerId;
    /// The lane the run was raced in, and the race simulation it was raced with; games from
    /// before these were sent leave them out.
    std::optional<long long> lane;
    std::optional<long long> simVersion;
    /// The run's frames as game::RunFrames writes them.
    std::optional<std::string> framesText;

    /// The envelope of a body, or why it does not read: the body must be one JSON object
    /// whose members are strings, whole numbers, true, false or null (no member twice), with
    /// "package", "player_id" and "frames" strings and "lane" and "sim_version" whole numbers.
    static std::variant<UploadEnvelope, std::string> read(std::string_view body);
};

}  // namespace board
