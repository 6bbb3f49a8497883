/*
 * Finds or starts one PostgreSQL server for the process and hands out databases on it. The
 * constructor settles the server's URL, from a state folder the environment names or from one it
 * makes by running the script. Each new database's URL is derived from that one, and dropping a
 * database takes the name back out of its URL.
 */
#include "tests/server/test_postgres.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <pqxx/pqxx>
#include <stdexcept>

namespace board::testing {
namespace {

std::string script() {
    return std::string("bash ") + SPRINT_SOURCE_DIR + "/scripts/test-postgres";
}

std::string readUrl(const std::filesystem::path& state) {
    std::string url;
    // A missing file and an empty one both leave url empty, so the one check below covers both.
    std::ifstream(state / "url") >> url;
    if (url.empty()) {
        throw std::runtime_error("no test PostgreSQL server is running in " + state.string());
    }
    return url;
}

}  // namespace

TestPostgres& TestPostgres::shared() {
    static TestPostgres server;
    return server;
}

TestPostgres::TestPostgres() {
    if (const char* state = std::getenv("SPRINT_TEST_POSTGRES")) {
        // ownState_ stays empty here, which keeps the destructor from stopping a server that other
        // test processes may share.
        serverUrl_ = readUrl(state);
        return;
    }
    ownState_ = std::filesystem::temp_directory_path() /
                ("sprint-board-pg-state-" + std::to_string(getpid()));
    if (std::system((script() + " start " + ownState_.string() + " >/dev/null").c_str()) != 0) {
        throw std::runtime_error("the test PostgreSQL server did not start");
    }
    serverUrl_ = readUrl(ownState_);
}

TestPostgres::~TestPostgres() {
    if (!ownState_.empty()) {
        [[maybe_unused]] const int rc =
            std::system((script() + " stop " + ownState_.string()).c_str());
        std::filesystem::remove_all(ownState_);
    }
}

std::string TestPostgres::freshDatabase() {
    static std::atomic<int> counter{0};
    const std::string name = "board_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    {
        pqxx::connection c(serverUrl_);
        // PostgreSQL refuses CREATE DATABASE and DROP DATABASE inside a transaction block, so no
        // transaction is opened.
        pqxx::nontransaction n(c);
        n.exec("DROP DATABASE IF EXISTS " + name);
        n.exec("CREATE DATABASE " + name);
    }
    // The server's URL names its maintenance database: ".../postgres?host=...".
    const auto at = serverUrl_.find("/postgres?");
    // The 9 skips "/postgres" and keeps the question mark: ".../postgres?host=x" becomes
    // ".../board_71_0?host=x" for process 71.
    return serverUrl_.substr(0, at) + "/" + name + serverUrl_.substr(at + 9);
}

void TestPostgres::dropDatabase(const std::string& url) {
    // The search for the slash runs backwards from the question mark, so slashes in the query, as
    // in "?host=/tmp", aren't taken for the one before the name.
    const auto begin = url.rfind('/', url.find('?')) + 1;
    const std::string name = url.substr(begin, url.find('?') - begin);
    pqxx::connection c(serverUrl_);
    pqxx::nontransaction n(c);
    n.exec("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
}

}  // namespace board::testing
