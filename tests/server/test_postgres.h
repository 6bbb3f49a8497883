#pragma once

#include <filesystem>
#include <string>

namespace board::testing {

/// The PostgreSQL server of this test process: the one ctest started for the suite (the
/// environment's SPRINT_TEST_POSTGRES names its state folder) or, when the tests run alone,
/// one of its own (scripts/test-postgres), stopped when the process ends.
class TestPostgres {
  public:
    static TestPostgres& shared();
    ~TestPostgres();
    TestPostgres(const TestPostgres&) = delete;
    TestPostgres& operator=(const TestPostgres&) = delete;

    /// The URL of a new, empty database on the server.
    std::string freshDatabase();
    /// Drops a database freshDatabase made, closing whatever is still connected to it.
    void dropDatabase(const std::string& url);

  private:
    TestPostgres();

    std::string serverUrl_;
    /// The state folder of a server this process started itself; empty otherwise.
    std::filesystem::path ownState_;
};

}  // namespace board::testing
