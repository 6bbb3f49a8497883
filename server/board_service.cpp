/*
 * Serves the leaderboard's HTTP interface: sign-in, renaming, run uploads, board pages, single
 * entries, friends and device unlinking. The reactor owns the connections and passes each whole
 * request to the router, which picks a handler in Impl. Handlers other than health and login
 * authenticate first; a helper that returns nothing has already written the refusal, so its caller
 * just returns. Handlers may run on several threads at once and share the store, the two rate
 * limiters and the run verification. bind() comes before listen(), or start() does both on a
 * thread of its own, and stop() ends either.
 */
#include "server/board_service.h"

#include <httplib.h>
#include <spdlog/spdlog.h>

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "game/race/race_simulation_version.h"
#include "game/racer/run_frames.h"
#include "game/sim/run_verifier.h"
#include "server/board_keys.h"
#include "server/leaderboard_store.h"
#include "server/page_json.h"
#include "server/points_recount.h"
#include "server/rate_limiter.h"
#include "server/request_router.h"
#include "server/run_verification.h"
#include "server/session_token.h"
#include "server/upload_check.h"
#include "server/upload_envelope.h"

namespace board {
namespace {

using httplib::Request;
using httplib::Response;
using nlohmann::json;

constexpr std::size_t MAX_DEVICE_ID = 256;
constexpr std::size_t MAX_DISPLAY_NAME = 25;
// loggedPath() hides device ids by this prefix, so it has to change together with the unlink route
// in routes().
constexpr std::string_view DEVICES_PATH = "/v1/me/devices/";

// The dump is compact and keeps UTF-8 as it is. The replace handler puts U+FFFD in place of
// invalid bytes; the default handler would throw while the answer is being written.
void sendJson(Response& res, const json& body, int status = 200) {
    res.status = status;
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void sendError(Response& res, int status, const std::string& message) {
    sendJson(res, json{{"error", message}}, status);
}

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

/// The date text beside an uploaded score: the service's UTC date, "2024-05-31".
std::string today() {
    const std::time_t t = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
    return text;
}

// The whole text must be one decimal number: "-1" reads, while "", "+5", " 5", "12x" and a value
// too large for long long give nothing. from_chars stops at the first foreign character, hence the
// comparison of end with the text's end.
std::optional<long long> parseWhole(std::string_view text) {
    long long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return v;
}

// The range 0x21 to 0x7e leaves out the blank as well as control characters. Empty text passes, so
// callers check the length themselves.
bool printableAscii(std::string_view text) {
    for (unsigned char ch : text) {
        if (ch < 0x21 || ch > 0x7e) {
            return false;
        }
    }
    return true;
}

/// Player ids are the service's own uppercase hex.
bool plausiblePlayerId(std::string_view id) {
    if (id.empty() || id.size() > 64) {
        return false;
    }
    // Digits of either case pass. This only spares the store a lookup for text that cannot be an
    // id; whether the player exists is the store's answer.
    for (char ch : id) {
        if (!std::isxdigit(static_cast<unsigned char>(ch))) {
            return false;
        }
    }
    return true;
}

/// Display names sit between the separators of the page text and inside racer ids, so they
/// hold none of "#&:*_", no control characters, and are 1 to 25 characters without blanks at
/// the ends. The JSON reader has already checked that the text is UTF-8.
std::optional<std::string> displayNameProblem(const std::string& name) {
    std::size_t chars = 0;
    for (unsigned char ch : name) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so the limit is in
        // code points: "José" is five bytes but four characters.
        if ((ch & 0xc0) != 0x80) {
            ++chars;
        }
        if (ch < 0x20 || ch == 0x7f) {
            return "the display name holds a control character";
        }
    }
    if (chars == 0 || chars > MAX_DISPLAY_NAME) {
        return "the display name must be 1 to 25 characters";
    }
    if (name.find_first_of("#&:*_") != std::string::npos) {
        return "the display name may not hold any of # & : * _";
    }
    // front() and back() need a non-empty name, which the count check above has ensured.
    if (name.front() == ' ' || name.back() == ' ') {
        return "the display name may not begin or end with a blank";
    }
    return std::nullopt;
}

// The reaction time is left out here; boardEntryJson() adds it for race events.
json entryJson(const Entry& e) {
    return json{{"player_id", e.playerId},       {"place", e.place},
                {"display_name", e.displayName}, {"score", e.score},
                {"racer_name", e.racerName},     {"date", e.date}};
}

/// The request line as logged: never a header, a body, or a device id (it signs a player in).
std::string loggedPath(const Request& req) {
    if (req.path.rfind(DEVICES_PATH, 0) == 0) {
        return std::string(DEVICES_PATH) + "*";
    }
    return req.path;
}

}  // namespace

// The service's state and its handlers. The store and the verification are borrowed and must
// outlive this object; a null verification means that runs are not raced again. The reactor's
// callbacks use the router and the store, so the reactor is declared after both and is destroyed
// before them.
struct BoardService::Impl {
    LeaderboardStore& store;
    ServiceLimits limits;
    std::shared_ptr<spdlog::logger> log;
    RunVerification* verification;
    // Keyed by the hash of the session token, while deviceLimiter is keyed by the hash of the
    // device id, since a sign-in has no session yet. Both use the same rate and burst.
    RateLimiter sessionLimiter;
    RateLimiter deviceLimiter;
    RequestRouter http;
    HttpReactor reactor;
    std::thread thread;

    // The reactor gets two callbacks: one produces the answer to a request, the other says whether
    // that answer needs a worker. Routes are added in the body, after the reactor exists but
    // before bind() or run() can be called on it.
    Impl(LeaderboardStore& s, ServiceLimits l, std::shared_ptr<spdlog::logger> lg,
         RunVerification* v)
        : store(s),
          limits(l),
          log(lg ? std::move(lg) : spdlog::default_logger()),
          verification(v),
          sessionLimiter(l.ratePerSecond, l.rateBurst),
          deviceLimiter(l.ratePerSecond, l.rateBurst),
          reactor([this](std::string_view request, const PeerAddress& peer,
                         bool last) { return http.answer(request, peer, last); },
                  l.connections, [this](std::string_view request) { return fromMemory(request); }) {
        configure();
        routes();
    }

    void configure() {
        // The reactor enforces these; the router's answers announce them.
        const ConnectionLimits& c = limits.connections;
        http.set_keep_alive_max_count(static_cast<std::size_t>(c.maxRequestsPerConnection));
        http.set_keep_alive_timeout(
            std::chrono::duration_cast<std::chrono::seconds>(c.idleTimeout).count());
        http.set_payload_max_length(c.maxBody);
        // Fills in a JSON message for failures that have no body, such as an unknown path. Answers
        // already written by sendError() keep their more exact message.
        http.set_error_handler([](const Request&, Response& res) {
            if (!res.body.empty()) {
                return;
            }
            const char* message = res.status == 404   ? "no such request"
                                  : res.status == 413 ? "the request body is too large"
                                  : res.status == 400 ? "the request does not read"
                                                      : "the request failed";
            sendError(res, res.status, message);
        });
        // Whatever a handler throws ends here. The details go to the log only, and the client gets
        // a general 500.
        http.set_exception_handler(
            [this](const Request& req, Response& res, std::exception_ptr ep) {
                try {
                    std::rethrow_exception(ep);
                } catch (const std::exception& e) {
                    log->error("{} {} failed: {}", req.method, loggedPath(req), e.what());
                } catch (...) {
                    log->error("{} {} failed", req.method, loggedPath(req));
                }
                sendError(res, 500, "the service could not complete the request");
            });
        http.set_logger([this](const Request& req, const Response& res) {
            log->debug("{} {} {}", req.method, loggedPath(req), res.status);
        });
    }

    /// Whether a whole request is answered from memory alone: the health check, and a page of
    /// a board (not of friends) asked with a session the store holds in memory. Those need not
    /// wait for a worker. Anything this does not recognise goes to the workers.
    bool fromMemory(std::string_view request) {
        // The blank at the end closes the path, so "/v1/healthz" or a health request with a query
        // does not match.
        constexpr std::string_view HEALTH = "GET /v1/health ";
        constexpr std::string_view PAGE = "GET /v1/leaderboards/";
        if (request.starts_with(HEALTH)) {
            return true;
        }
        if (!request.starts_with(PAGE)) {
            return false;
        }
        const std::string_view line = request.substr(0, request.find("\r\n"));
        const std::string_view target = line.substr(PAGE.size());
        // For "GET /v1/leaderboards/1?start=0&count=10 HTTP/1.1" the path is "1". Cutting at the
        // blank as well keeps the slash of "HTTP/1.1" out of the test below.
        const std::string_view path = target.substr(0, target.find_first_of("? "));
        // A further slash means a single entry or the caller's own one, which are not pages. The
        // word "friends" in the query sends even "friends=0" to the workers, which is slower but
        // gives the same answer.
        if (path.empty() || path.find('/') != std::string_view::npos ||
            target.find("friends") != std::string_view::npos) {
            return false;
        }
        // The rest starts at the request line's own "\r\n". bearerToken() needs it, because it
        // looks for each header name together with the line break before it.
        const auto token = bearerToken(request.substr(line.size()));
        return token && store.pageFromMemory(SessionToken::sha256Hex(*token));
    }

    /// The token of a request header's "Authorization: Bearer TOKEN" line.
    static std::optional<std::string> bearerToken(std::string_view header) {
        constexpr std::string_view NAME = "\r\nauthorization:";
        constexpr std::string_view BEARER = "Bearer ";
        // The search ends at the blank line that closes the header, so text in a body is not taken
        // for an authorization line.
        const std::size_t end = header.find("\r\n\r\n");
        for (std::size_t at = header.find("\r\n"); at < end; at = header.find("\r\n", at + 2)) {
            const std::string_view name = header.substr(at, NAME.size());
            // Only the request's side is lowercased, so NAME must stay in lower case. The
            // four-iterator form also compares lengths, so a header cut short within the name does
            // not match.
            if (!std::equal(name.begin(), name.end(), NAME.begin(), NAME.end(), [](char a, char b) {
                    return std::tolower(static_cast<unsigned char>(a)) == b;
                })) {
                continue;
            }
            std::string_view value = header.substr(at + NAME.size());
            value = value.substr(0, value.find("\r\n"));
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
                value.remove_prefix(1);
            }
            // Another scheme ends the search without a token. The request then goes to a worker,
            // where authenticate() writes the 401.
            if (!value.starts_with(BEARER)) {
                return std::nullopt;
            }
            return std::string(value.substr(BEARER.size()));
        }
        return std::nullopt;
    }

    /// The caller, or an answer already written: 401 without a valid token, 429 over its rate.
    std::optional<Player> authenticate(const Request& req, Response& res) {
        const std::string header = req.get_header_value("Authorization");
        constexpr std::string_view BEARER = "Bearer ";
        if (header.rfind(BEARER, 0) != 0) {
            sendError(res, 401, "a session token is needed (Authorization: Bearer TOKEN)");
            return std::nullopt;
        }
        const std::string token = header.substr(BEARER.size());
        if (token.size() != 64 || !printableAscii(token)) {
            sendError(res, 401, "the session token is not valid");
            return std::nullopt;
        }
        // The store knows sessions by the hash of their token, so the token itself is not passed
        // on.
        const std::string hash = SessionToken::sha256Hex(token);
        auto player = store.playerForSession(hash);
        // An unknown token gets the same words as a malformed one.
        if (!player) {
            sendError(res, 401, "the session token is not valid");
            return std::nullopt;
        }
        if (!sessionLimiter.allow(hash)) {
            res.set_header("Retry-After", "1");
            sendError(res, 429, "too many requests; slow down");
            return std::nullopt;
        }
        return player;
    }

    /// The JSON object of a body, or a 400 already written.
    std::optional<json> body(const Request& req, Response& res) {
        // With exceptions turned off, a parse error gives a discarded value instead of a throw.
        // Valid JSON that is an array, a string or a number is refused as well, since the callers
        // look members up by name.
        json j = json::parse(req.body, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            sendError(res, 400, "the body is not a JSON object");
            return std::nullopt;
        }
        return j;
    }

    /// A string member, or a 400 already written.
    std::optional<std::string> stringField(const json& j, const char* name, Response& res) {
        auto it = j.find(name);
        if (it == j.end() || !it->is_string()) {
            sendError(res, 400, std::string("the body needs \"") + name + "\" as a string");
            return std::nullopt;
        }
        return it->get<std::string>();
    }

    /// A write may name its player; only the caller's own is allowed.
    bool ownsWrite(const json& j, const Player& caller, Response& res) {
        auto it = j.find("player_id");
        if (it == j.end()) {
            return true;
        }
        if (!it->is_string() || it->get<std::string>() != caller.id) {
            sendError(res, 403, "a player writes only their own data and scores");
            return false;
        }
        return true;
    }

    /// A write request by its signed-in owner: the caller and the parsed body, or nothing (the
    /// refusal already sent).
    struct OwnWrite {
        Player caller;
        json body;
    };
    // Authentication comes before parsing, so a caller without a session gets a 401 whatever the
    // body holds. addFriend() cannot use this, because its "player_id" names the friend and
    // ownsWrite() would refuse it; upload() reads its body with another parser.
    std::optional<OwnWrite> ownWrite(const Request& req, Response& res) {
        auto caller = authenticate(req, res);
        if (!caller) {
            return std::nullopt;
        }
        auto j = body(req, res);
        if (!j || !ownsWrite(*j, *caller, res)) {
            return std::nullopt;
        }
        return OwnWrite{std::move(*caller), std::move(*j)};
    }

    std::optional<int> boardOf(const Request& req, Response& res) {
        const auto id = parseWhole(req.matches[1].str());
        // The id is clamped before it is narrowed to int. A plain cast could turn 4294967297 into
        // board 1; clamped it is 1048576, which is no board. Every negative id becomes -1 and is
        // refused too.
        if (!id || !BoardKeys::exists(static_cast<int>(std::clamp(*id, -1LL, 1LL << 20)))) {
            sendError(res, 404, "no such leaderboard");
            return std::nullopt;
        }
        // exists() has limited the id to 0 to 63, so this cast loses nothing.
        return static_cast<int>(*id);
    }

    void routes() {
        http.Get("/v1/health", [](const Request&, Response& res) {
            sendJson(res, {{"ok", true}});
        });
        http.Post("/v1/login", [this](const Request& req, Response& res) { login(req, res); });
        http.Put("/v1/me/display-name",
                 [this](const Request& req, Response& res) { rename(req, res); });
        http.Post("/v1/scores", [this](const Request& req, Response& res) { upload(req, res); });
        // The optional minus lets a negative id reach boardOf(), which answers "no such
        // leaderboard" instead of the general 404.
        http.Get(R"(/v1/leaderboards/(-?\d+))",
                 [this](const Request& req, Response& res) { page(req, res); });
        http.Get(R"(/v1/leaderboards/(-?\d+)/entries/([^/]+))",
                 [this](const Request& req, Response& res) { entry(req, res); });
        http.Get(R"(/v1/leaderboards/(-?\d+)/me)",
                 [this](const Request& req, Response& res) { ownEntry(req, res); });
        http.Post("/v1/friends",
                  [this](const Request& req, Response& res) { addFriend(req, res); });
        http.Get("/v1/friends", [this](const Request& req, Response& res) { friends(req, res); });
        // The pattern takes slashes too, because a device id may hold any printable ASCII
        // character.
        http.Delete(R"(/v1/me/devices/(.+))",
                    [this](const Request& req, Response& res) { unlink(req, res); });
    }

    // The one write without a session: knowing the device id is what signs a player in. The
    // limiter is asked before a token is made and before the store is touched.
    void login(const Request& req, Response& res) {
        auto j = body(req, res);
        if (!j) {
            return;
        }
        auto device = stringField(*j, "device_id", res);
        if (!device) {
            return;
        }
        if (device->empty() || device->size() > MAX_DEVICE_ID || !printableAscii(*device)) {
            sendError(res, 400, "the device id must be 1 to 256 printable ASCII characters");
            return;
        }
        const std::string deviceHash = SessionToken::sha256Hex(*device);
        if (!deviceLimiter.allow(deviceHash)) {
            res.set_header("Retry-After", "1");
            sendError(res, 429, "too many sign-ins; slow down");
            return;
        }
        // The plain token appears only in this answer; the store receives its hash, so a lost
        // token cannot be read back from there.
        const std::string token = SessionToken::generate();
        // The new id and the name made from it, such as "Runner 3FA9" for an id that begins with
        // 3FA9, are offers to the store. The answer uses the player the store returns, whose id
        // and name may be others.
        const std::string newId = SessionToken::randomHex(8);
        const Player p = store.signIn(deviceHash, SessionToken::sha256Hex(token), newId,
                                      "Runner " + newId.substr(0, 4));
        sendJson(res, {{"player_id", p.id}, {"display_name", p.displayName}, {"token", token}});
    }

    void rename(const Request& req, Response& res) {
        auto write = ownWrite(req, res);
        if (!write) {
            return;
        }
        const Player& caller = write->caller;
        auto name = stringField(write->body, "display_name", res);
        if (!name) {
            return;
        }
        if (auto problem = displayNameProblem(*name)) {
            sendError(res, 400, *problem);
            return;
        }
        store.setDisplayName(caller.id, *name);
        sendJson(res, {{"player_id", caller.id}, {"display_name", *name}});
    }

    // An upload passes the session, the envelope, the ownership check, the plausibility check and,
    // if configured, a second race before anything is stored. The costly steps come last, and a
    // refusal at any of them leaves the store unchanged.
    void upload(const Request& req, Response& res) {
        auto caller = authenticate(req, res);
        if (!caller) {
            return;
        }
        // An upload is one long string: read by the envelope's own scanner, not a JSON tree.
        auto read = UploadEnvelope::read(req.body);
        if (auto* problem = std::get_if<std::string>(&read)) {
            sendError(res, 400, *problem);
            return;
        }
        const UploadEnvelope& envelope = std::get<UploadEnvelope>(read);
        // The same rule as ownsWrite(), applied to the envelope because there is no JSON tree
        // here.
        if (envelope.playerId && *envelope.playerId != caller->id) {
            sendError(res, 403, "a player writes only their own data and scores");
            return;
        }
        auto checked = UploadCheck::check(envelope.package);
        if (auto* rejected = std::get_if<UploadRejection>(&checked)) {
            sendError(res, rejected->status, rejected->message);
            return;
        }
        // Not const, because the recount inside the transaction works on this object before its
        // writes are made.
        CheckedUpload& u = std::get<CheckedUpload>(checked);
        if (verification && !verified(envelope, u, res)) {
            return;
        }
        // The points come from the bests as they stand in the write's own transaction, so two
        // uploads of one player at once still count each other's times.
        std::int64_t best = u.encodedTime;
        // The callback borrows the locals by reference and sets best, which is read only after
        // submitRun() has returned. The recount has to precede writes(), or the points would not
        // reflect the bests just read.
        const auto improved = store.submitRun(
            caller->id,
            [&](const std::vector<RaceBest>& bests) {
                PointsRecount::apply(bests, u);
                for (const RaceBest& b : bests) {
                    if (b.board == u.raceEvent) {
                        // Times are encoded as -10000 x seconds, so the larger score is the faster
                        // run: 9.58 s is -95800 and beats 10.00 s at -100000. Without an earlier
                        // best for this event, best keeps the uploaded time.
                        best = std::max(b.score, u.encodedTime);
                    }
                }
                return u.writes(today());
            },
            nowMs());
        // The answer is a success even when the run is no new best; "improved" tells the two
        // apart. It takes the first flag, so the list must not be empty.
        sendJson(res, {{"race_event", u.raceEvent},
                       {"score", u.encodedTime},
                       {"best", best},
                       {"improved", improved.front()}});
    }

    /// Whether the run holds when raced again; a refusal is already written when not.
    bool verified(const UploadEnvelope& envelope, const CheckedUpload& u, Response& res) {
        if (!envelope.simVersion) {
            sendError(res, 422,
                      fmt::format("the upload names no race simulation version: it comes from a "
                                  "game older than version {}, whose runs cannot be raced again",
                                  game::RACE_SIMULATION_VERSION));
            return false;
        }
        // The versions must be equal, not just recent enough: another version of the simulation
        // may turn the same frames into another time.
        if (*envelope.simVersion != game::RACE_SIMULATION_VERSION) {
            sendError(res, 422,
                      fmt::format("the run was raced by race simulation version {}, this service "
                                  "races version {}: a game of version {} is needed to send it",
                                  *envelope.simVersion, game::RACE_SIMULATION_VERSION,
                                  game::RACE_SIMULATION_VERSION));
            return false;
        }
        if (!envelope.lane || !envelope.framesText) {
            sendError(res, 422,
                      "the upload needs the run's \"lane\" and \"frames\" to race it again");
            return false;
        }
        // The range check also lets the lane be narrowed to int for the claim below.
        if (*envelope.lane < 1 || *envelope.lane > 8) {
            sendError(res, 400, "the lane must be 1 to 8");
            return false;
        }
        auto frames = game::RunFrames::decode(*envelope.framesText);
        if (!frames) {
            sendError(res, 400, frames.error());
            return false;
        }
        const auto data = game::RacerData::decode(u.racerData);
        // The claim sets the uploaded time beside the inputs of the race, the racer, the lane and
        // the frames, so that the second race can be held against it.
        game::RunClaim claim;
        claim.raceEvent = u.raceEvent;
        claim.time = u.time;
        claim.data = data.value();
        claim.lane = static_cast<int>(*envelope.lane);
        claim.frames = std::move(frames.value());
        // The frames can be large, so the claim is moved in and must not be used afterwards. No
        // verdict handle means the run was not accepted for racing, and the client is asked to try
        // again in 5 seconds.
        auto verdict = verification->submit(std::move(claim));
        if (!verdict) {
            res.set_header("Retry-After", "5");
            sendError(res, 503, "too many runs are being raced again; send it later");
            return false;
        }
        // Waits for the verdict, so an upload keeps its worker for as long as its run is queued
        // and raced.
        const game::RunVerdict v = verdict->get();
        log->debug("a {} run raced again in {:.1f} ms: {}", BoardKeys::eventName(u.raceEvent),
                   v.wallMs, v.verified ? "it holds" : v.reason);
        if (!v.verified) {
            sendError(res, 422, "raced again, the run does not hold: " + v.reason);
            return false;
        }
        return true;
    }

    void page(const Request& req, Response& res) {
        auto caller = authenticate(req, res);
        if (!caller) {
            return;
        }
        auto board = boardOf(req, res);
        if (!board) {
            return;
        }
        // A missing parameter gives its fallback, while one that is present but malformed gives
        // nothing and leads to a 400: "count=abc" is refused, not read as 10.
        auto param = [&](const char* name, long long fallback) -> std::optional<long long> {
            if (!req.has_param(name)) {
                return fallback;
            }
            return parseWhole(req.get_param_value(name));
        };
        const auto start = param("start", 0);
        const auto count = param("count", 10);
        const auto friendsOnly = param("friends", 0);
        if (!start || *start < 0 || *start > 1'000'000'000) {
            sendError(res, 400, "start must be a place from 0");
            return;
        }
        // This limit also keeps the cast of count to int below within range.
        if (!count || *count < 1 || *count > limits.maxPageCount) {
            sendError(res, 400,
                      "count must be 1 to " + std::to_string(limits.maxPageCount) + " entries");
            return;
        }
        if (!friendsOnly || (*friendsOnly != 0 && *friendsOnly != 1)) {
            sendError(res, 400, "friends must be 0 or 1");
            return;
        }
        // The caller's id restricts the page to their friends board; nullopt asks for the whole
        // board.
        const auto entries =
            store.page(BoardKeys::view(*board), *start, static_cast<int>(*count),
                       *friendsOnly ? std::optional<std::string>(caller->id) : std::nullopt);
        res.set_content(PageJson::entries(entries, BoardKeys::isRaceEvent(*board)),
                        "application/json");
    }

    /// An entry as sent; a time entry also gives the reaction of its run (null: never pressed,
    /// or sent before reactions were kept).
    json boardEntryJson(int board, const Entry& e) {
        json j = entryJson(e);
        if (BoardKeys::isRaceEvent(board)) {
            j["reaction_time"] = e.reactionTime ? json(*e.reactionTime) : json(nullptr);
        }
        return j;
    }

    void entry(const Request& req, Response& res) {
        auto caller = authenticate(req, res);
        if (!caller) {
            return;
        }
        auto board = boardOf(req, res);
        if (!board) {
            return;
        }
        const std::string playerId = req.matches[2].str();
        std::optional<Entry> e;
        // An id that is not hex skips the store and gets the same 404 as a player without an
        // entry.
        if (plausiblePlayerId(playerId)) {
            e = store.entry(BoardKeys::view(*board), playerId);
        }
        if (!e) {
            sendError(res, 404, "that player has no entry on this leaderboard");
            return;
        }
        json j = boardEntryJson(*board, *e);
        // Score boards and players without stored data give "", so both this member and the total
        // are present as strings in every such answer.
        j["racer_data"] =
            BoardKeys::isRaceEvent(*board)
                ? store.playerData(playerId, BoardKeys::racerDataKey(*board)).value_or("")
                : std::string();
        j["user_total_score"] = store.playerData(playerId, "UserTotalScore").value_or("");
        sendJson(res, j);
    }

    void ownEntry(const Request& req, Response& res) {
        auto caller = authenticate(req, res);
        if (!caller) {
            return;
        }
        auto board = boardOf(req, res);
        if (!board) {
            return;
        }
        auto e = store.entry(BoardKeys::view(*board), caller->id);
        if (!e) {
            sendError(res, 404, "you have no entry on this leaderboard");
            return;
        }
        sendJson(res, boardEntryJson(*board, *e));
    }

    void addFriend(const Request& req, Response& res) {
        auto caller = authenticate(req, res);
        if (!caller) {
            return;
        }
        auto j = body(req, res);
        if (!j) {
            return;
        }
        auto friendId = stringField(*j, "player_id", res);
        if (!friendId) {
            return;
        }
        // Compared before the store is asked, so one's own id gets this explanation and is not
        // stored as a friend.
        if (*friendId == caller->id) {
            sendError(res, 400, "you are always on your own friends board");
            return;
        }
        if (!plausiblePlayerId(*friendId) || !store.playerExists(*friendId)) {
            sendError(res, 404, "no such player");
            return;
        }
        store.addFriend(caller->id, *friendId);
        sendJson(res, {{"ok", true}});
    }

    void friends(const Request& req, Response& res) {
        auto caller = authenticate(req, res);
        if (!caller) {
            return;
        }
        json list = json::array();
        for (const Player& p : store.friends(caller->id)) {
            list.push_back({{"player_id", p.id}, {"display_name", p.displayName}});
        }
        sendJson(res, {{"friends", std::move(list)}});
    }

    void unlink(const Request& req, Response& res) {
        auto caller = authenticate(req, res);
        if (!caller) {
            return;
        }
        // The id is hashed as in login(), since devices are stored by hash. The store is given the
        // caller's id too, and so can tell a device of another player from an unknown one.
        switch (store.unlinkDevice(caller->id, SessionToken::sha256Hex(req.matches[1].str()))) {
            case UnlinkResult::Unlinked:
                sendJson(res, {{"ok", true}});
                return;
            case UnlinkResult::NotFound:
                sendError(res, 404, "no such device is linked");
                return;
            case UnlinkResult::NotYours:
                sendError(res, 403, "that device is linked to another player");
                return;
        }
    }
};

BoardService::BoardService(LeaderboardStore& store, ServiceLimits limits,
                           std::shared_ptr<spdlog::logger> logger, RunVerification* verification)
    : impl_(std::make_unique<Impl>(store, limits, std::move(logger), verification)) {}

// The thread started by start() uses this object and must be joined before the members go;
// destroying a thread that is still joinable would end the process.
BoardService::~BoardService() {
    stop();
}

int BoardService::bind(const std::string& host, int port) {
    return impl_->reactor.bind(host, port);
}

// Blocks the calling thread until the reactor stops.
void BoardService::listen() {
    impl_->reactor.run();
}

// Binding happens on the caller's thread, so a failure comes back as -1 before a thread exists.
// With port 0 the return value is the way to learn the chosen port.
int BoardService::start(const std::string& host, int port) {
    const int bound = bind(host, port);
    if (bound < 0) {
        return -1;
    }
    impl_->thread = std::thread([this] { listen(); });
    // The socket already queues connections, but stop() only reaches a running server.
    while (!impl_->reactor.running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return bound;
}

// Calls a write handler directly, without the reactor and the router. Authentication and rate
// limits still apply, but the router's handlers do not: an exception reaches the caller, and an
// unknown route gives a 404 with an empty body.
BoardService::Answer BoardService::serveWrite(std::string_view route, const std::string& body,
                                              const std::string& token) {
    Request req;
    req.method = route == "display-name" ? "PUT" : "POST";
    req.path = "/v1/" + std::string(route == "display-name" ? "me/display-name" : route);
    req.body = body;
    // An empty token sends no header at all, as login needs none; the other routes then answer
    // 401.
    if (!token.empty()) {
        req.headers.emplace("Authorization", "Bearer " + token);
    }
    Response res;
    if (route == "login") {
        impl_->login(req, res);
    } else if (route == "display-name") {
        impl_->rename(req, res);
    } else if (route == "scores") {
        impl_->upload(req, res);
    } else if (route == "friends") {
        impl_->addFriend(req, res);
    } else {
        res.status = 404;
    }
    return {res.status, res.body};
}

// The reactor is stopped first, because the thread ends only when run() returns; joining first
// would wait forever. Repeated calls are fine, since a joined thread is no longer joinable. It
// must not be called on the thread made by start(), which cannot join itself.
void BoardService::stop() {
    impl_->reactor.stop();
    if (impl_->thread.joinable()) {
        impl_->thread.join();
    }
}

}  // namespace board
