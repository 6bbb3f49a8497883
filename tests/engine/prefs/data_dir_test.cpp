/*
 * Checks which directory holds preferences by default and how that directory is created. ScopedEnv
 * pins HOME and XDG_DATA_HOME for the length of a block, so the expected paths do not depend on
 * the machine running the tests. The creation tests work inside a TempDir and cover repeated calls
 * as well as places that cannot be used.
 */
#include "engine/prefs/data_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "tests/engine/prefs/temp_dir.h"

namespace engine {
namespace {

using testing_support::TempDir;

/// Sets an environment variable for one scope (nullptr unsets it).
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied into a std::string because the buffer getenv returns may change once setenv runs.
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        value != nullptr ? setenv(name, value, 1) : unsetenv(name);
    }
    // Distinguishes a variable that was unset from one that was set to an empty string, since the
    // optional is filled in the second case.
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DataDir, DefaultFollowsXdgDataHomeElseHome) {
    ScopedEnv home("HOME", "/home/runner");
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/data/xdg");
        EXPECT_EQ(defaultDataDir(), "/data/xdg/sprint");
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(defaultDataDir(), "/home/runner/.local/share/sprint");
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", "relative/path");  // not absolute: ignored
        EXPECT_EQ(defaultDataDir(), "/home/runner/.local/share/sprint");
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", "");
        EXPECT_EQ(defaultDataDir(), "/home/runner/.local/share/sprint");
    }
}

TEST(DataDir, EnsureMakesMissingDirectoriesAndLeavesNoTrace) {
    TempDir dir;
    const auto nested = dir / "a" / "b" / "sprint";
    ensureDataDir(nested);
    ensureDataDir(nested);  // already there: fine
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    EXPECT_TRUE(std::filesystem::is_empty(nested));
}

TEST(DataDir, EnsureFailsClearlyWhereNothingCanBeWritten) {
    TempDir dir;
    testing_support::writeFile(dir / "file", "x");
    // A plain file, a path below a plain file, and an empty path.
    const std::filesystem::path places[] = {dir / "file", dir / "file" / "sprint", ""};
    for (const auto& place : places) {
        try {
            ensureDataDir(place);
            ADD_FAILURE() << "accepted " << place;
        } catch (const DataDirError& e) {
            const std::string message = e.what();
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test.
            EXPECT_EQ(message.rfind("cannot use data directory " + place.string(), 0), 0u)
                << message;
        }
    }
    if (geteuid() != 0) {
        const auto readOnly = dir / "read-only";
        std::filesystem::create_directory(readOnly);
        // The directory exists and can be listed but takes no new files, so existence alone must
        // not be enough.
        std::filesystem::permissions(
            readOnly, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        EXPECT_THROW(ensureDataDir(readOnly), DataDirError);
        std::filesystem::permissions(readOnly, std::filesystem::perms::owner_all);
    }
}

}  // namespace
}  // namespace engine
