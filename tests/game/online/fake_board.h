/*
 * Runs a small HTTP server inside the test process and answers leaderboard requests with made-up,
 * predictable data. A handler first lets the current mode spoil the reply, then, except for login,
 * checks the bearer token, and only then records or answers the request. Tests steer it through
 * atomics while it runs and read what arrived through getters that copy under the mutex. The
 * constructor returns once the server is running, and stop or the destructor ends its thread.
 */
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace game::test {

/// A stand-in for the leaderboard service on a loopback port, answering as the real one does
/// (or, by mode, with garbage, an error status, or too slowly). Every board holds `entries`
/// players at places 0, 1, 2...; the signed-in user is "p-me" at place `myPlace`.
class FakeBoard {
  public:
    enum class Mode { Normal, Garbage, ErrorStatus, Slow };
    static constexpr const char* TOKEN = "tok-secret-123";

    // The switches are atomic because the test thread sets them while server threads read them.
    std::atomic<Mode> mode{Mode::Normal};
    /// Uploads are refused with 503 (the rest still answers).
    std::atomic<bool> refuseScores{false};
    /// Uploads from this one on (counted from 0) are refused too.
    std::atomic<int> refuseFrom{1 << 30};
    std::atomic<int> entries{23};
    // With 23 entries the listed places are 0 to 22, so by default the user's own place is just
    // past the end of the list.
    std::atomic<int> myPlace{23};
    /// A time board's entry at this place scores 0 (-1: none).
    std::atomic<int> zeroScorePlace{-1};
    std::atomic<int> slowMs{1500};

    FakeBoard() {
        server_.set_tcp_nodelay(true);
        using httplib::Request;
        using httplib::Response;
        // Login needs no token, as it is the request that hands it out.
        server_.Post("/v1/login", [this](const Request& req, Response& res) {
            if (misbehave(res))
                return;
            // With exceptions switched off, a malformed body parses to a discarded value. It is
            // not an object, so an empty id is recorded instead of the handler throwing.
            const auto body = nlohmann::json::parse(req.body, nullptr, false);
            {
                std::lock_guard lock(mutex_);
                deviceIds_.push_back(body.is_object() ? body.value("device_id", "") : "");
            }
            reply(res, {{"player_id", "p-me"}, {"display_name", "Me"}, {"token", TOKEN}});
        });
        server_.Put("/v1/me/display-name", [this](const Request& req, Response& res) {
            if (misbehave(res) || !authorised(req, res))
                return;
            const auto body = nlohmann::json::parse(req.body, nullptr, false);
            reply(res, {{"player_id", "p-me"},
                        {"display_name", body.is_object() ? body.value("display_name", "") : ""}});
        });
        server_.Delete(R"(/v1/me/devices/([0-9a-f]+))", [this](const Request& req, Response& res) {
            if (misbehave(res) || !authorised(req, res))
                return;
            std::lock_guard lock(mutex_);
            unlinked_.push_back(req.matches[1]);
            reply(res, {{"ok", true}});
        });
        server_.Post("/v1/scores", [this](const Request& req, Response& res) {
            if (misbehave(res) || !authorised(req, res))
                return;
            const auto body = nlohmann::json::parse(req.body, nullptr, false);
            std::size_t index = 0;
            {
                std::lock_guard lock(mutex_);
                // The index is taken under the same lock as the push, so uploads that arrive
                // together still get different numbers. A refused package is recorded as well:
                // with refuseFrom at 2 the third upload gets a 503 but appears in packages().
                index = packages_.size();
                packages_.push_back(body.is_object() ? body.value("package", "") : "");
            }
            if (refuseScores || static_cast<int>(index) >= refuseFrom) {
                res.status = 503;
                reply(res, {{"error", "busy"}});
                return;
            }
            reply(res, {{"improved", true}});
        });
        // The pattern has to match the whole path, so requests ending in /me or /entries/... do
        // not land here.
        server_.Get(R"(/v1/leaderboards/(\d+))", [this](const Request& req, Response& res) {
            if (misbehave(res) || !authorised(req, res))
                return;
            const int board = std::stoi(req.matches[1]);
            // start and count must both be in the query, because stoi throws on an empty string.
            const int start = std::stoi(req.get_param_value("start"));
            const int count = std::stoi(req.get_param_value("count"));
            {
                std::lock_guard lock(mutex_);
                pageQueries_.push_back(
                    {board, start, count, req.get_param_value("friends") == "1"});
            }
            nlohmann::json list = nlohmann::json::array();
            // The page is cut off at the end of the board: start 20 and count 10 with 23 entries
            // give places 20, 21 and 22, and start 23 gives an empty list.
            for (int place = start; place < std::min(start + count, entries.load()); ++place)
                list.push_back(entry(board, place));
            reply(res, {{"entries", list}});
        });
        server_.Get(R"(/v1/leaderboards/(\d+)/entries/([^/]+))",
                    [this](const Request& req, Response& res) {
                        if (misbehave(res) || !authorised(req, res))
                            return;
                        const int board = std::stoi(req.matches[1]);
                        const std::string id = req.matches[2];
                        // Ids have the form p followed by the place. "p-me" is turned away here
                        // because stoi below could not read a number from "-me".
                        if (id.rfind("p", 0) != 0 || id == "p-me") {
                            res.status = 404;
                            reply(res, {{"error", "no such entry"}});
                            return;
                        }
                        nlohmann::json e = entry(board, std::stoi(id.substr(1)));
                        // The lock covers racerData_, which setRacerData may replace from the test
                        // thread.
                        std::lock_guard lock(mutex_);
                        e["racer_data"] = racerData_;
                        e["user_total_score"] = "4321";
                        reply(res, e);
                    });
        server_.Get(R"(/v1/leaderboards/(\d+)/me)", [this](const Request& req, Response& res) {
            if (misbehave(res) || !authorised(req, res))
                return;
            nlohmann::json e = entry(std::stoi(req.matches[1]), myPlace);
            // The generated entry carries the id and name of an ordinary player, so both are
            // overwritten; score and racer name stay those of the place.
            e["player_id"] = "p-me";
            e["display_name"] = "Me";
            reply(res, e);
        });
        // Binding comes before the thread starts, so the port is known to url() and a free one is
        // picked for each instance.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Without this wait a test could send its first request, or call stop, before the server
        // is running.
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FakeBoard() { stop(); }
    FakeBoard(const FakeBoard&) = delete;
    FakeBoard& operator=(const FakeBoard&) = delete;

    /// Closes the port: later requests find nothing listening.
    void stop() {
        // Stopping makes the listening call return, which lets the join finish. The joinable check
        // allows the destructor to call this again after a test already has.
        server_.stop();
        if (thread_.joinable())
            thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    struct PageQuery {
        int board, start, count;
        bool friends;
        bool operator==(const PageQuery&) const = default;
    };
    // A copy is returned because handlers may still append while the test looks at the result.
    std::vector<PageQuery> pageQueries() const {
        std::lock_guard lock(mutex_);
        return pageQueries_;
    }
    std::vector<std::string> packages() const {
        std::lock_guard lock(mutex_);
        return packages_;
    }
    std::vector<std::string> deviceIds() const {
        std::lock_guard lock(mutex_);
        return deviceIds_;
    }
    std::vector<std::string> unlinked() const {
        std::lock_guard lock(mutex_);
        return unlinked_;
    }
    void setRacerData(std::string data) {
        std::lock_guard lock(mutex_);
        racerData_ = std::move(data);
    }

    /// Place p on a time board: -(90000 + 100 p), 9.000 s, 9.010 s...; on a score board 1234 - p.
    static long long scoreAt(int board, int place) {
        // Boards up to 3 hold times, negated so that a faster run has the higher score. Place 12
        // gives -91200 there, which is 9.120 s, and 1222 on a score board.
        return board <= 3 ? -(90000 + 100LL * place) : 1234 - place;
    }

  private:
    nlohmann::json entry(int board, int place) const {
        const long long score = place == zeroScorePlace && board <= 3 ? 0 : scoreAt(board, place);
        return {{"player_id", "p" + std::to_string(place)},         {"place", place},
                {"display_name", "Player" + std::to_string(place)}, {"score", score},
                {"racer_name", "Racer" + std::to_string(place)},    {"date", ""}};
    }
    static void reply(httplib::Response& res, const nlohmann::json& body) {
        res.set_content(body.dump(), "application/json");
    }
    bool authorised(const httplib::Request& req, httplib::Response& res) const {
        if (req.get_header_value("Authorization") == std::string("Bearer ") + TOKEN)
            return true;
        res.status = 401;
        reply(res, {{"error", "bad token"}});
        return false;
    }
    /// Answers as the mode says; false when the request is to be answered properly.
    bool misbehave(httplib::Response& res) const {
        // As handlers ask this first, a request answered with garbage or an error status leaves no
        // trace in the recorded lists.
        switch (mode.load()) {
            case Mode::Normal:
                return false;
            case Mode::Garbage:
                // The content type still claims JSON, so a client finds out only when it parses
                // the body.
                res.set_content("<html>not json{", "application/json");
                return true;
            case Mode::ErrorStatus:
                res.status = 500;
                reply(res, {{"error", "down for maintenance"}});
                return true;
            case Mode::Slow:
                // After the delay the request is handled as usual, so a client that gave up
                // waiting may still find it recorded.
                std::this_thread::sleep_for(std::chrono::milliseconds(slowMs.load()));
                return false;
        }
        return false;
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
    // Mutable, so that the const getters can lock it.
    mutable std::mutex mutex_;
    std::vector<PageQuery> pageQueries_;
    std::vector<std::string> packages_;
    std::vector<std::string> deviceIds_;
    std::vector<std::string> unlinked_;
    std::string racerData_;
};

}  // namespace game::test
