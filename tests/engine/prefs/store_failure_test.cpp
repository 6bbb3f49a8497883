// How the preference store copes with damaged files, unwritable places, a locked file and a
// process killed in the middle of writing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <thread>

#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "tests/engine/prefs/temp_dir.h"

namespace engine {
namespace {

using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

// Lists the entries whose file name begins with `prefix`, sorted because directory iteration has
// no fixed order.
std::vector<std::filesystem::path> filesStartingWith(const std::filesystem::path& dir,
                                                     const std::string& prefix) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        // rfind with position 0 can match at the very start only, so this is a starts-with test
        // that does not scan the rest of the name.
        if (entry.path().filename().string().rfind(prefix, 0) == 0) {
            found.push_back(entry.path());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

// 300 values of 900 bytes come to about 270 kB, far more than one database page, so cutting the
// file to its header really loses data. The store is closed on return, before the caller touches
// the file.
void makeStoreWithManyPages(const std::filesystem::path& file) {
    PreferenceStore store(file);
    for (int i = 0; i < 300; ++i) {
        store.setString("racer " + std::to_string(i), std::string(900, 'a' + i % 26));
    }
}

// sqlite3_open creates a missing file, which lets the damage cases build a foreign database from
// nothing. A failing ASSERT leaves this helper alone; the calling test goes on and fails as a
// whole at its end.
void runSql(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST(PreferenceStoreDamage, AnUnusableFileIsMovedAsideAndANewStoreStarted) {
    // The ways a file can be unusable, from bytes that are no database at all to valid SQLite
    // files that do not fit the store. The lambdas capture nothing, so they convert to plain
    // function pointers.
    const struct {
        const char* name;
        void (*damage)(const std::filesystem::path& file);
    } cases[] = {
        {"garbage", [](const auto& file) { writeFile(file, std::string(5000, '\x5a')); }},
        {"short garbage", [](const auto& file) { writeFile(file, "not a database"); }},
        {"header only",
         [](const auto& file) {
             makeStoreWithManyPages(file);
             // 100 bytes is exactly the SQLite header: the file still announces itself as a
             // database but has lost its pages.
             std::filesystem::resize_file(file, 100);
         }},
        {"another program's database",
         [](const auto& file) { runSql(file, "CREATE TABLE scores (name TEXT, score INT)"); }},
        {"another table layout",
         [](const auto& file) {
             // Unlike the case before, this file has a table called prefs and sets an
             // application_id, so it resembles a store more closely, yet the table has one column.
             runSql(file, "CREATE TABLE prefs (name TEXT); PRAGMA application_id = 1397773396;");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto file = dir / PreferenceStore::FILE_NAME;
        c.damage(file);
        // Has to be read before the store opens the file, since opening moves it aside and starts
        // a new one.
        const std::string damagedBytes = readFile(file);

        Log log;
        auto recorder = log.addRecorder();
        {
            PreferenceStore store(file, &log);
            EXPECT_TRUE(store.keys().empty());
            // There is no commit() here: closing the store at the end of the scope has to save the
            // value, and the reopening below checks that it did.
            store.setString("Display Mode", "Full screen");
        }
        const auto moved = filesStartingWith(dir.path(), "prefs.sqlite3.corrupt-");
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_TRUE(readFile(moved[0]) == damagedBytes);  // kept as it was, for whoever looks
        // "prefs.sqlite3.corrupt-YYYYMMDD-HHMMSS"
        EXPECT_EQ(moved[0].filename().string().size(),
                  std::string("prefs.sqlite3.corrupt-").size() + 15);
        EXPECT_TRUE(recorder->contains(LogLevel::error, "is damaged"));
        EXPECT_TRUE(recorder->contains(LogLevel::error, moved[0].string()));

        PreferenceStore reopened(file, &log);
        EXPECT_EQ(reopened.getString("Display Mode"), "Full screen");
    }
}

/// A store of 300 short rows and one long enough to need a chain of overflow pages.
std::map<std::string, std::string> makeStoreToDamage(const std::filesystem::path& file) {
    // The map is returned as the expected content, to compare the salvaged rows with.
    std::map<std::string, std::string> rows;
    for (int i = 0; i < 300; ++i) {
        char key[16];
        // Padding to three digits keeps one key from being the start of another, so searching the
        // raw bytes for "racer 150" cannot hit a longer number.
        std::snprintf(key, sizeof key, "racer %03d", i);
        rows[key] = std::string("the record of ") + key + std::string(40, 'a' + i % 26);
    }
    // 20000 bytes do not fit into one 4096-byte page, so SQLite spreads the value over a chain of
    // overflow pages, some of them filled with nothing but L after their link.
    rows["long row"] = std::string(20000, 'L');
    PreferenceStore store(file);
    // In key order "long row" comes first and the racers follow by number. The cut-short case
    // counts on racer 299 not lying before racer 200.
    for (const auto& [key, value] : rows) {
        store.setString(key, value);
    }
    return rows;
}

/// The number of the page of `file` that holds `text`.
std::size_t pageHolding(const std::string& bytes, const std::string& text) {
    // Counts pages from 0, so that page × 4096 is the page's offset: text at 10000 is in page 2,
    // which starts at 8192. SQLite itself counts from 1.
    const std::size_t at = bytes.find(text);
    EXPECT_NE(at, std::string::npos) << text;
    return at / 4096;
}

TEST(PreferenceStoreDamage, ADamagedStoreKeepsEveryRowThatStillReads) {
    const struct {
        const char* name;
        /// Damages the store's bytes; the keys it must cost.
        std::vector<std::string> (*damage)(std::string& bytes);
        /// The rows behind the damage are lost without a name.
        bool unnamedLoss;
    } cases[] = {
        {"a page of rows overwritten",
         [](std::string& bytes) {
             const std::size_t page = pageHolding(bytes, "the record of racer 150");
             // The first 64 bytes of a table page hold its header and the start of the list of its
             // rows. The row texts further down stay intact but can no longer be found, which is
             // why rows besides racer 150 may vanish unnamed.
             bytes.replace(page * 4096, 64, std::string(64, '\xee'));
             return std::vector<std::string>{"racer 150"};
         },
         true},
        {"cut short",
         [](std::string& bytes) {
             // Everything from the page of racer 200 on.
             bytes.resize(pageHolding(bytes, "the record of racer 200") * 4096);
             return std::vector<std::string>{"racer 200", "racer 299"};
         },
         true},
        {"an overflow chain broken",
         [](std::string& bytes) {
             // A full page of the long row's chain points on past the end of the file.
             const std::size_t page = pageHolding(bytes, std::string(4000, 'L'));
             // An overflow page begins with the big-endian number of the next page in the chain.
             // The new number is far past the end of the file, and as it has no zero byte, all
             // four bytes of the literal are copied.
             bytes.replace(page * 4096, 4, "\x7f\xff\xff\xff");
             return std::vector<std::string>{"long row"};
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto file = dir / PreferenceStore::FILE_NAME;
        const auto rows = makeStoreToDamage(file);
        std::string bytes = readFile(file);
        // Changes `bytes` in place and returns the keys that must be gone. The file is rewritten
        // afterwards, while no store has it open.
        const std::vector<std::string> lost = c.damage(bytes);
        writeFile(file, bytes);

        Log log;
        auto recorder = log.addRecorder();
        std::vector<std::string> copied;
        {
            PreferenceStore store(file, &log);
            // Taken from the store that did the salvaging; the second opening below then shows
            // that the copied rows reached the disk.
            copied = store.keys();
        }
        // Every row that came through is whole; the damaged ones did not; most did.
        PreferenceStore reopened(file, &log);
        for (const std::string& key : copied) {
            EXPECT_EQ(reopened.getString(key), rows.at(key)) << key;
        }
        for (const std::string& key : lost) {
            EXPECT_FALSE(reopened.hasKey(key)) << key;
        }
        EXPECT_TRUE(reopened.hasKey("racer 000"));
        // The damage has to stay local: at least 150 of the 301 rows survive in each case.
        EXPECT_GE(copied.size(), 150u);
        const auto moved = filesStartingWith(dir.path(), "prefs.sqlite3.corrupt-");
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_TRUE(readFile(moved[0]) == bytes);
        EXPECT_TRUE(recorder->contains(
            LogLevel::error, "copied its " + std::to_string(copied.size()) + " readable keys"));
        EXPECT_EQ(recorder->contains(LogLevel::error, "may be lost unnamed"), c.unnamedLoss);
        // Wrapping the literal in std::string compares the text; two char pointers would compare
        // addresses.
        EXPECT_EQ(recorder->contains(LogLevel::error, "pages short"),
                  c.name == std::string("cut short"));
        if (!c.unnamedLoss) {
            // When losses are named, the count is exact: 301 rows less the one broken leaves 300,
            // and the log quotes the lost key.
            EXPECT_EQ(copied.size(), rows.size() - lost.size());
            for (const std::string& key : lost) {
                EXPECT_TRUE(
                    recorder->contains(LogLevel::error, "\"" + key + "\" could not be read"));
            }
        }
    }
}

TEST(PreferenceStoreDamage, SecondDamageInTheSameSecondGetsItsOwnName) {
    TempDir dir;
    const auto file = dir / PreferenceStore::FILE_NAME;
    Log log;
    for (int i = 0; i < 2; ++i) {
        // Overwrites the new store that the pass before left behind. Both passes normally fall
        // into the same second, so a name made from the time alone would collide, and one damaged
        // file would replace the other.
        writeFile(file, "garbage " + std::to_string(i));
        PreferenceStore store(file, &log);
    }
    EXPECT_EQ(filesStartingWith(dir.path(), "prefs.sqlite3.corrupt-").size(), 2u);
}

TEST(PreferenceStoreOpen, APlaceThatCannotBeWrittenFailsWithTheFileNamed) {
    TempDir dir;
    writeFile(dir / "a file", "x");
    // One parent directory does not exist, the other is a regular file.
    const std::filesystem::path places[] = {
        dir / "missing dir" / PreferenceStore::FILE_NAME,
        dir / "a file" / PreferenceStore::FILE_NAME,
    };
    for (const auto& file : places) {
        try {
            PreferenceStore store(file);
            // Reached when the constructor returns without throwing. It does not end the test, so
            // the other place is still tried.
            ADD_FAILURE() << "opened " << file;
        } catch (const PreferenceStoreError& e) {
            EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
        }
    }
}

TEST(PreferenceStoreOpen, AReadOnlyDirectoryFails) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "permission bits do not stop root";
    }
    TempDir dir;
    const auto file = dir / PreferenceStore::FILE_NAME;
    { PreferenceStore store(file); }
    // The store file already exists; what is taken away is the right to create files next to it,
    // where SQLite puts its journal.
    std::filesystem::permissions(
        dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_THROW(PreferenceStore store(file), PreferenceStoreError);
    // Without write permission the files inside could not be deleted when the temporary directory
    // is cleaned up.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
}

TEST(PreferenceStoreCommit, AFailedCommitKeepsTheWritesAndRetries) {
    TempDir dir;
    const auto file = dir / PreferenceStore::FILE_NAME;
    Log log;
    auto recorder = log.addRecorder();
    PreferenceStore store(file, &log);

    // Another process holds the write lock, as the store tool might.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without writing anything, so the store's
    // commits fail until the rollback.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    store.setInt("Theme", 4);
    EXPECT_FALSE(store.commit());
    EXPECT_FALSE(store.commit());
    EXPECT_TRUE(store.hasPendingWrites());
    // The value is not in the file yet, so this read has to come from the pending writes.
    EXPECT_EQ(store.getInt("Theme"), 4);
    EXPECT_EQ(recorder->lines().size(), 1u);  // one report for a run of failures
    EXPECT_TRUE(recorder->contains(LogLevel::error, "cannot save preferences"));

    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // Nothing is set again before this call: the value that reaches the file is the one kept
    // through both failures.
    EXPECT_TRUE(store.commit());
    EXPECT_TRUE(recorder->contains(LogLevel::info, "saved again"));
    PreferenceStore reopened(file);
    EXPECT_EQ(reopened.getInt("Theme"), 4);
}

// The child writes and commits without pause and reports each commit that returned; the parent
// kills it at a random moment and then finds every reported commit in the file.
[[noreturn]] void writeUntilKilled(const std::filesystem::path& file, int reportFd) {
    PreferenceStore store(file);
    const std::string record(2000, 'q');
    // Goes on after the last number in the file, so the numbering runs through all trials and the
    // parent can check it from 1 up.
    for (int i = store.getInt("last") + 1;; ++i) {
        store.setInt("last", i);
        // Reuses 50 keys, so commits also overwrite older rows: i = 123 goes to "record 23" with a
        // text ending in 123. The "time" keys below are new for each i and pile up.
        store.setString("record " + std::to_string(i % 50), record + std::to_string(i));
        store.setFloat("time " + std::to_string(i), static_cast<float>(i) * 0.25f);
        if (!store.commit()) {
            _exit(3);
        }
        // Sent after the commit has returned, so a number in the pipe stands for a finished
        // commit. A kill between the two leaves one commit unreported.
        if (write(reportFd, &i, sizeof i) != sizeof i) {
            _exit(4);
        }
    }
}

TEST(PreferenceStoreCrash, SigkillWhileWritingLosesNothingCommitted) {
    TempDir dir;
    const auto file = dir / PreferenceStore::FILE_NAME;
    std::mt19937 rng(99);
    constexpr int TRIALS = 12;
    int lastReported = 0;
    for (int trial = 0; trial < TRIALS; ++trial) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            writeUntilKilled(file, pipeFds[1]);
        }
        // The child must hold the last write end. Otherwise the draining loop below would never
        // see the end of the pipe and would wait forever.
        close(pipeFds[1]);
        // The kill lands at a random moment after the first commit, however slow the
        // machine is to start the child.
        int reported = 0;
        ASSERT_EQ(read(pipeFds[0], &reported, sizeof reported),
                  static_cast<ssize_t>(sizeof reported));
        // Waits 0 to 119 ms; the fixed seed gives the same series of delays in each run, though
        // the moment hit in the child still varies.
        std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 120));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // A child that left through one of its _exit calls was not killed but had a failing commit
        // or write, and its code shows which.
        ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
        // The pipe keeps what the child wrote before it died; the last whole number read is the
        // newest reported commit.
        for (int value; read(pipeFds[0], &value, sizeof value) == sizeof value;) {
            reported = value;
        }
        close(pipeFds[0]);
        ASSERT_GT(reported, lastReported) << "trial " << trial << " committed nothing";
        lastReported = reported;

        Log log;
        auto recorder = log.addRecorder();
        PreferenceStore store(file, &log);
        // An empty log means the store opened the file without reporting damage or a repair.
        EXPECT_TRUE(recorder->lines().empty()) << recorder->lines()[0].text;
        const int last = store.getInt("last");
        EXPECT_GE(last, reported) << "trial " << trial;
        EXPECT_LE(last, reported + 1);  // at most the commit the kill interrupted
        for (int i = 1; i <= reported; ++i) {
            // Covers the values of the earlier trials too. Quarters are exact in a float, so plain
            // equality works, and the default of -1 cannot pass for a stored value, as these start
            // at 0.25.
            ASSERT_EQ(store.getFloat("time " + std::to_string(i), -1.0f),
                      static_cast<float>(i) * 0.25f)
                << "trial " << trial << " value " << i;
        }
        // An unreported extra commit cannot disturb this row, since it goes to the next slot:
        // after 123 in "record 23", 124 is in "record 24".
        EXPECT_EQ(store.getString("record " + std::to_string(reported % 50)),
                  std::string(2000, 'q') + std::to_string(reported));
    }
    EXPECT_TRUE(filesStartingWith(dir.path(), "prefs.sqlite3.corrupt-").empty());
    RecordProperty("commits", lastReported);
}

}  // namespace
}  // namespace engine
