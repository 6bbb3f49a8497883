#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "server/http_reactor.h"

namespace spdlog {
class logger;
}

namespace board {

class LeaderboardStore;
class RunVerification;

/// Limits of the service; the defaults are the production ones.
struct ServiceLimits {
    /// Time-outs, keep-alive, body size, workers and their queue.
    ConnectionLimits connections;
    /// Sustained requests per second and burst, per session token (and per device for
    /// sign-ins).
    double ratePerSecond = 20;
    double rateBurst = 60;
    /// Most entries a page request may ask for.
    int maxPageCount = 100;
};

/// The leaderboard service's HTTP/JSON API, cpp-httplib's routes served by an HttpReactor:
///   POST   /v1/login {"device_id"}              -> {"player_id", "display_name", "token"}
///   PUT    /v1/me/display-name {"display_name"} -> {"player_id", "display_name"}
///   POST   /v1/scores {"package", "sim_version", "lane", "frames"}
///                                                -> {"race_event", "score", "best", "improved"}
///   GET    /v1/leaderboards/{id}?start=S&count=N&friends=0|1 -> {"entries": [entry...]}
///   GET    /v1/leaderboards/{id}/entries/{player_id}  -> entry + "racer_data", "user_total_score"
///   GET    /v1/leaderboards/{id}/me              -> entry (the caller's, with place)
///   POST   /v1/friends {"player_id"}, GET /v1/friends -> {"friends": [{"player_id",
///          "display_name"}]}
///   DELETE /v1/me/devices/{device_id}
///   GET    /v1/health                            -> {"ok": true}
/// An entry is {"player_id", "place" (0-based), "display_name", "score", "racer_name", "date"}.
/// All but login and health need "Authorization: Bearer TOKEN". Errors are {"error": "..."}
/// with 400, 401, 403, 404, 413, 422 or 429 (and from the reactor 408, 411, 431 or 503). Write
/// bodies may name "player_id": it must be the caller's (403 otherwise).
///
/// An uploaded run is raced again by `verification` before its time is stored: it must come
/// from a game of this race simulation version, name its lane and carry its frames, and it
/// must finish where and when it says (422 with the reason otherwise; 503 while the races
/// queue is full). The points boards are always worked out from the stored times.
class BoardService {
  public:
    /// The store (and verification) must outlive the service. logger may be null (then
    /// spdlog's default); request lines go to it at debug level, never with a token, a device
    /// id or a body. Without verification an upload is checked only for plausibility (load
    /// tests of the rest of the service).
    BoardService(LeaderboardStore& store, ServiceLimits limits = {},
                 std::shared_ptr<spdlog::logger> logger = nullptr,
                 RunVerification* verification = nullptr);
    ~BoardService();
    BoardService(const BoardService&) = delete;
    BoardService& operator=(const BoardService&) = delete;

    /// Binds host:port (port 0 picks a free one); returns the bound port, or -1.
    int bind(const std::string& host, int port);
    /// Serves until stop(); call after bind().
    void listen();
    /// bind() then listen() on a thread of its own; returns the port, or -1.
    int start(const std::string& host, int port);
    /// Stops serving and joins the thread start() made. Safe to call twice.
    void stop();

    /// What an in-process request got back.
    struct Answer {
        int status = 0;
        std::string body;
    };
    /// Serves one write request in-process, through the same handler a socket reaches, with
    /// `token` as its bearer token (may be empty): `route` is "login", "display-name", "scores"
    /// or "friends". For the fuzzing of request bodies; unknown routes answer 404.
    Answer serveWrite(std::string_view route, const std::string& body, const std::string& token);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace board
