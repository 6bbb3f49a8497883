// The leaderboard address, checked before the HTTP library parses it.
#include <gtest/gtest.h>

#include <string>

#include "game/online/play_fab_manager.h"
#include "game/online/service_url.h"
#include "game/shell/global_controller.h"
#include "tests/support/session_fixture.h"

namespace game::test {
namespace {

struct UrlCase {
    std::string url;
    /// A piece of the reason; empty when the address is usable.
    std::string problem;
};

class ServiceUrlCases : public testing::TestWithParam<UrlCase> {};

TEST_P(ServiceUrlCases, NamesWhatIsWrong) {
    const UrlCase& c = GetParam();
    const std::string problem = ServiceUrl::problem(c.url);
    // An empty expectation needs its own branch: find("") succeeds on any text, so the search
    // below would let a refused address pass as a usable one.
    if (c.problem.empty()) {
        EXPECT_EQ(problem, "") << c.url;
    } else {
        EXPECT_NE(problem.find(c.problem), std::string::npos) << c.url << ": " << problem;
    }
}

// Several cases sit right beside a limit. Port 65535 passes while 65536 and 0 fail. 254 letters
// make an address of 261 characters, well under 2048, so it is the host's own limit that refuses
// it; 16000 letters break both limits and must report the total length. What follows the host's
// colon is judged as a port, so `host:80/path` reports the port and `host/` the characters.
INSTANTIATE_TEST_SUITE_P(
    Addresses, ServiceUrlCases,
    testing::Values(UrlCase{"http://127.0.0.1:8347", ""}, UrlCase{"http://board.example.org", ""},
                    UrlCase{"http://[::1]:9000", ""}, UrlCase{"http://localhost:65535", ""},
                    UrlCase{"http://" + std::string(16000, 'a'), "longer than 2048"},
                    UrlCase{"http://" + std::string(254, 'a'), "host is longer"},
                    UrlCase{"ftp://host:21", "http://"}, UrlCase{"host:80", "http://"},
                    UrlCase{"https://host", "http://"}, UrlCase{"http://", "no host"},
                    UrlCase{"http://:80", "no host"}, UrlCase{"http://host:0", "port"},
                    UrlCase{"http://host:65536", "port"}, UrlCase{"http://host:", "port"},
                    UrlCase{"http://host:80/path", "port"}, UrlCase{"http://ho st", "characters"},
                    UrlCase{"http://user@host", "characters"},
                    UrlCase{"http://host/", "characters"}, UrlCase{"http://[::1", "IPv6"},
                    UrlCase{"http://[zz]:80", "IPv6"}, UrlCase{"http://[::1]x", "port"}));

class BadServiceUrl : public test_support::SessionTest {};

TEST_F(BadServiceUrl, AVeryLongAddressIsLoggedOnceAndTheGamePlaysOffline) {
    startGame(0);
    PlayFabManager& adapter = *session().gc().playFabManager;
    adapter.setServiceUrl("http://" + std::string(16000, '9'));
    runFrames(3);
    EXPECT_TRUE(adapter.loginError);
    EXPECT_FALSE(adapter.loggedIn);
    adapter.login();  // a second request stays offline, without a second log line
    runFrames(2);
    // Counted over both attempts, the one after setServiceUrl() and the explicit login(): 0 would
    // mean a silent refusal, 2 a repeated line.
    int lines = 0;
    for (const auto& line : session().logRecorder()->lines()) {
        if (line.text.find("cannot be used") != std::string::npos) {
            ++lines;
            // The address has 16007 characters, so a line under 300 can carry just a piece of it.
            EXPECT_LT(line.text.size(), 300u) << "the whole address went into the log";
        }
    }
    EXPECT_EQ(lines, 1);
}

}  // namespace
}  // namespace game::test
