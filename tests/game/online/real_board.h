#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace game::test {

/// The leaderboard service's executable of this build.
inline std::filesystem::path boardExecutable() {
    return std::filesystem::path(SPRINT_BIN_DIR) / "sprint-board";
}

/// The real service on a free loopback port, over an empty store in `dir`, with `extraArgs`
/// on its command line; stopped with the object. Players are added through the service's own
/// API, as any client would.
class RealBoard {
  public:
    RealBoard(const std::filesystem::path& exe, const std::filesystem::path& dir,
              const std::vector<std::string>& extraArgs = {}) {
        const std::string out = (dir / "board.out").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::string exeText = exe.string();
        std::vector<std::string> args = {exeText, "--db", (dir / "board.sqlite3").string(),
                                         "--listen", "127.0.0.1:0"};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, exeText.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        // It prints "listening on HOST:PORT" once it serves.
        for (int i = 0; pid_ > 0 && i < 500 && port_ == 0; ++i) {
            std::ifstream in(out);
            std::string word, address;
            if (in >> word >> word >> address)
                port_ = std::stoi(address.substr(address.rfind(':') + 1));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~RealBoard() {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    RealBoard(const RealBoard&) = delete;
    RealBoard& operator=(const RealBoard&) = delete;

    /// Empty when it did not start.
    std::string url() const {
        return port_ == 0 ? std::string() : "http://127.0.0.1:" + std::to_string(port_);
    }

    /// Signs a new device in, names its player and uploads `package` for them; "" on success,
    /// else what went wrong.
    std::string addPlayer(const std::string& deviceId, const std::string& displayName,
                          const std::string& package) {
        httplib::Client client("127.0.0.1", port_);
        const auto token = signIn(client, deviceId);
        if (!token)
            return "sign-in of " + deviceId + " failed";
        const httplib::Headers auth = {{"Authorization", "Bearer " + *token}};
        auto renamed =
            client.Put("/v1/me/display-name", auth,
                       nlohmann::json{{"display_name", displayName}}.dump(), "application/json");
        if (!renamed || renamed->status != 200)
            return "renaming " + deviceId + " failed";
        auto sent = client.Post("/v1/scores", auth, nlohmann::json{{"package", package}}.dump(),
                                "application/json");
        if (!sent || sent->status != 200)
            return "upload of " + deviceId + " refused: " + (sent ? sent->body : "no answer");
        return "";
    }

    /// A player's entry on a board as the service answers it to someone else; none when the
    /// player has no entry there.
    std::optional<nlohmann::json> entryOf(int board, const std::string& playerId) {
        httplib::Client client("127.0.0.1", port_);
        const auto token = signIn(client, "observer-device");
        if (!token)
            return std::nullopt;
        auto res = client.Get("/v1/leaderboards/" + std::to_string(board) + "/entries/" + playerId,
                              {{"Authorization", "Bearer " + *token}});
        if (!res || res->status != 200)
            return std::nullopt;
        auto body = nlohmann::json::parse(res->body, nullptr, false);
        return body.is_object() ? std::optional(body) : std::nullopt;
    }

    /// The first page of a board as the service answers it to someone else (none: no answer).
    std::optional<nlohmann::json> firstPage(int board) {
        httplib::Client client("127.0.0.1", port_);
        const auto token = signIn(client, "observer-device");
        if (!token)
            return std::nullopt;
        auto res = client.Get("/v1/leaderboards/" + std::to_string(board),
                              {{"Authorization", "Bearer " + *token}});
        if (!res || res->status != 200)
            return std::nullopt;
        auto body = nlohmann::json::parse(res->body, nullptr, false);
        if (!body.is_object() || !body.contains("entries"))
            return std::nullopt;
        return body["entries"];
    }

  private:
    static std::optional<std::string> signIn(httplib::Client& client, const std::string& device) {
        auto res = client.Post("/v1/login", nlohmann::json{{"device_id", device}}.dump(),
                               "application/json");
        if (!res || res->status != 200)
            return std::nullopt;
        const auto body = nlohmann::json::parse(res->body, nullptr, false);
        if (!body.is_object() || !body.contains("token") || !body["token"].is_string())
            return std::nullopt;
        return body["token"].get<std::string>();
    }

    pid_t pid_ = 0;
    int port_ = 0;
};

}  // namespace game::test
