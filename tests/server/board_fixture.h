#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "server/board_service.h"
#include "server/leaderboard_store.h"

namespace board::testing {

/// One answer: status and JSON body (null when the body is not JSON).
struct Reply {
    int status = 0;
    nlohmann::json body;
    std::string error() const {
        return body.is_object() && body.contains("error") ? body["error"].get<std::string>()
                                                          : std::string();
    }
};

/// A signed-in player of the fixture's service.
struct Signed {
    std::string deviceId;
    std::string playerId;
    std::string displayName;
    std::string token;
};

/// The stores every service test runs against.
enum class Backend { Sqlite, Postgres };

inline auto allBackends() {
    return ::testing::Values(Backend::Sqlite, Backend::Postgres);
}

inline void PrintTo(Backend b, std::ostream* os) {
    *os << (b == Backend::Sqlite ? "SQLite" : "PostgreSQL");
}

inline std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

/// A sprint-board on a free loopback port over a fresh store of the test's backend (a SQLite
/// file, or a new database on the test PostgreSQL server), and an HTTP client for it.
class BoardFixture : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override { startService({}); }
    void TearDown() override;

    /// Restarts the service with these limits (and logger, and the races it verifies runs
    /// with) over a new store.
    void startService(ServiceLimits limits, std::shared_ptr<spdlog::logger> logger = nullptr,
                      RunVerification* verification = nullptr);
    /// Another store over the same data, as a second service process would open it.
    std::unique_ptr<LeaderboardStore> openStore(int connections = 4) const;
    /// Stops the service and its store and starts them again over the same data.
    void restartService();

    Reply request(const std::string& method, const std::string& path, const std::string& token = "",
                  const std::string& body = "");
    Reply get(const std::string& path, const std::string& token) {
        return request("GET", path, token);
    }
    Reply post(const std::string& path, const nlohmann::json& body, const std::string& token) {
        return request("POST", path, token, body.dump());
    }
    Signed signIn(const std::string& deviceId);
    /// Uploads a believable run of event in time seconds; returns the answer.
    Reply upload(const Signed& who, int event, float time, const std::string& racerName = "Ann",
                 int userTotal = -1, int racerScore = -1);
    Reply uploadPackage(const Signed& who, const std::string& package) {
        return post("/v1/scores", {{"package", package}}, who.token);
    }
    /// The entries of a page as returned.
    nlohmann::json page(const Signed& who, int board, const std::string& query = "");

    std::filesystem::path dir_;
    /// The store's --db value.
    std::string location_;
    std::unique_ptr<LeaderboardStore> store_;
    std::unique_ptr<BoardService> service_;
    std::unique_ptr<httplib::Client> client_;
    int port_ = 0;
};

}  // namespace board::testing
