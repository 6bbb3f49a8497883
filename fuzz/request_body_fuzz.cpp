// The service's write requests with any body, through the handlers a socket reaches: the first
// byte picks the request, the rest is its body. Every answer is a status the API names.
#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "server/board_service.h"
#include "server/sqlite_store.h"

namespace {

constexpr std::array<const char*, 4> ROUTES = {"login", "display-name", "scores", "friends"};

struct Service {
    board::SqliteStore store{":memory:", 1};
    std::unique_ptr<board::BoardService> service;
    std::string token;

    Service() {
        board::ServiceLimits limits;
        // Every input reaches the body's check rather than the rate limit.
        limits.ratePerSecond = 1e12;
        limits.rateBurst = 1e12;
        service = std::make_unique<board::BoardService>(
            store, limits,
            std::make_shared<spdlog::logger>("fuzz",
                                             std::make_shared<spdlog::sinks::null_sink_mt>()));
        const auto answer = service->serveWrite("login", R"({"device_id": "fuzz-device"})", "");
        token = nlohmann::json::parse(answer.body).at("token").get<std::string>();
    }
};

bool isApiStatus(int status) {
    for (int known : {200, 400, 401, 403, 404, 413, 422, 429}) {
        if (status == known) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Service s;
    if (size == 0) {
        return 0;
    }
    const char* route = ROUTES[data[0] % ROUTES.size()];
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto answer = s.service->serveWrite(route, body, s.token);
    if (!isApiStatus(answer.status) || !nlohmann::json::accept(answer.body)) {
        std::abort();
    }
    return 0;
}
