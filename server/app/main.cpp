// sprint-board: the leaderboard service the game's online adapter talks to.
#include <malloc.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>
#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/common/number_flags.h"
#include "server/board_keys.h"
#include "server/board_service.h"
#include "server/leaderboard_store.h"
#include "server/postgres_store.h"
#include "server/run_verification.h"
#include "server/sample_upload.h"
#include "server/session_token.h"
#include "server/upload_check.h"

namespace {

// The flags' ranges: beyond them a value is a typo, not a configuration.
constexpr long long MAX_THREADS = 4096;
/// Threads for the connections' reading and writing, by default one per core the service may
/// run on: they also answer the requests read from memory, so pages use every core without a
/// hand-off to a worker.
constexpr int MOST_DEFAULT_IO_THREADS = 4;
constexpr long long MAX_IO_THREADS = 64;
/// Workers wait on the database's answers over the network, so more of them keep the service's
/// cores busy (uploads to a fresh store of 300,000 players on two cores: 5,600-6,200/s with 8,
/// 6,600-7,000/s with 16). On SQLite the writes take turns on one connection and 16 gained
/// nothing.
constexpr int POSTGRES_WORKERS = 16;
constexpr long long MAX_QUEUE = 1 << 20;
// Beyond what a process may keep open; the start raises the open-file limit towards it.
constexpr long long MAX_CONNECTIONS = 1 << 20;
constexpr double MIN_RATE = 0.001;
constexpr double MAX_RATE = 1e6;
constexpr long long MAX_BODY = 1LL << 30;
constexpr long long MAX_SEED_PLAYERS = 100'000'000;
// Each body is a run slower than the last by 0.01 s, from 2.5 times the event's floor.
constexpr long long MAX_SEED_BODIES = 1000;

struct SeedOptions {
    int players = 100'000;
    int board = 1;
    int tokens = 1000;
    /// Files for the load generator; empty: not written (the tokens are live credentials).
    std::string tokensFile;
    int bodies = 20;
    std::string bodiesFile;
};

/// Fills a store for a load test: players with scores on one board, session tokens for the
/// first of them (written one a line, for the load generator) and upload bodies of believable
/// runs, each faster than the one before, so that every upload of a token is a new best.
int seed(const std::string& db, const SeedOptions& o) {
    if (!board::BoardKeys::isRaceEvent(o.board)) {
        std::cerr << "sprint-board seed: --board must be a race event (0 to 3)\n";
        return 2;
    }
    const auto store = board::openLeaderboardStore(db, 2);
    std::ofstream tokens;
    if (!o.tokensFile.empty())
        tokens.open(o.tokensFile);
    const std::string e = board::BoardKeys::eventName(o.board);
    std::vector<board::SeedPlayer> batch;
    for (int i = 0; i < o.players; ++i) {
        board::SeedPlayer p;
        p.id = fmt::format("{:016X}", 0x5EED000000000000ULL + static_cast<unsigned>(i));
        p.displayName = fmt::format("Runner {}", i);
        p.deviceHash = board::SessionToken::sha256Hex(fmt::format("seed-device-{}", i));
        p.board = o.board;
        // Token holders start slow so that their uploads improve; the rest spread out.
        const double seconds = i < o.tokens ? 60.0 : 9.0 + (i * 7919 % 100'000) / 10'000.0;
        p.score = -static_cast<std::int64_t>(seconds * 10'000);
        p.data = {{"RacerName_" + e, fmt::format("Seed {}", i)}, {"Date_" + e, "2024-01-01"}};
        if (i < o.tokens) {
            const std::string token = board::SessionToken::generate();
            p.tokenHash = board::SessionToken::sha256Hex(token);
            if (tokens.is_open())
                tokens << token << '\n';
        }
        batch.push_back(std::move(p));
        if (batch.size() == 10'000) {
            store->seed(batch, 0);
            batch.clear();
        }
    }
    store->seed(batch, 0);
    std::ofstream bodies;
    if (!o.bodiesFile.empty())
        bodies.open(o.bodiesFile);
    const float slowest = board::UploadCheck::TIME_FLOOR[o.board] * 2.5f;
    for (int j = 0; j < o.bodies && bodies.is_open(); ++j) {
        const float t = slowest - 0.01f * static_cast<float>(j);
        bodies
            << nlohmann::json{{"package", board::SampleUpload::package(o.board, t, "Seed")}}.dump()
            << '\n';
    }
    std::cout << "seeded " << o.players << " players on board " << o.board << "\n";
    return 0;
}

bool splitListen(const std::string& listen, std::string& host, int& port) {
    const auto colon = listen.rfind(':');
    if (colon == std::string::npos) {
        return false;
    }
    host = listen.substr(0, colon);
    try {
        std::size_t used = 0;
        port = std::stoi(listen.substr(colon + 1), &used);
        return used == listen.size() - colon - 1 && port >= 0 && port <= 65535 && !host.empty();
    } catch (const std::exception&) {
        return false;
    }
}

/// Every open connection is a descriptor: take as many as the hard limit allows, so that the
/// connection limit, not the descriptor limit, is what refuses clients.
void raiseOpenFileLimit(int connections) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return;
    }
    const rlim_t wanted = static_cast<rlim_t>(connections) + 256;
    if (limit.rlim_cur < wanted) {
        limit.rlim_cur = std::min(wanted, limit.rlim_max);
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    if (limit.rlim_cur < wanted) {
        spdlog::warn("only {} descriptors may be open; fewer than {} connections will be served",
                     limit.rlim_cur, connections);
    }
}

/// Every upload passes a few buffers of tens of kilobytes through the heap. With the default
/// settings each one freed handed its pages back to the system and the next request faulted
/// them in again (a fifth of an upload's time): keep them, and serve buffers below 4 MB from
/// the heap.
void keepFreedRequestBuffers() {
    constexpr int TRIM_THRESHOLD = 64 << 20;
    constexpr int MMAP_THRESHOLD = 4 << 20;
    mallopt(M_TRIM_THRESHOLD, TRIM_THRESHOLD);
    mallopt(M_MMAP_THRESHOLD, MMAP_THRESHOLD);
}

}  // namespace

int coresToRunOn() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) {
        return 1;
    }
    return std::max(1, CPU_COUNT(&set));
}

int main(int argc, char** argv) {
    keepFreedRequestBuffers();
    CLI::App app{"sprint-board: the leaderboard service of the sprint game"};
    std::string listen = "127.0.0.1:8347";
    std::string db = "sprint-board.sqlite3";
    board::ServiceLimits limits;
    bool verbose = false;
    int verifyWorkers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency() / 2));
    std::size_t verifyQueue = 256;
    bool trustUploads = false;
    app.add_option("--listen", listen, "HOST:PORT to serve on (port 0 picks a free one)");
    app.add_option("--db", db,
                   "the store: a SQLite file (created when absent) or a postgresql:// URL");
    board::ConnectionLimits& connections = limits.connections;
    auto* threadsOption =
        app.add_option("--threads", connections.workers,
                       "worker threads (they run whole requests; connections wait without one; "
                       "default 8, 16 on PostgreSQL)")
            ->check(app::integerIn(1, MAX_THREADS));
    connections.ioThreads = std::min(coresToRunOn(), MOST_DEFAULT_IO_THREADS);
    app.add_option("--io-threads", connections.ioThreads,
                   "threads reading and writing connections (default: the cores to run on, at "
                   "most 4); they also answer pages and health checks read from memory")
        ->check(app::integerIn(1, MAX_IO_THREADS));
    app.add_option("--queue", connections.queueCapacity,
                   "whole requests that may wait for a worker (more are answered 503)")
        ->check(app::integerIn(1, MAX_QUEUE));
    app.add_option("--max-connections", connections.maxConnections, "open connections at most")
        ->check(app::integerIn(1, MAX_CONNECTIONS));
    app.add_option("--rate", limits.ratePerSecond, "requests per second per session token")
        ->check(app::finiteIn(MIN_RATE, MAX_RATE));
    app.add_option("--burst", limits.rateBurst, "requests at once per session token")
        ->check(app::finiteIn(1, MAX_RATE));
    app.add_option("--max-body", connections.maxBody, "largest request body in bytes")
        ->check(app::integerIn(1, MAX_BODY));
    app.add_flag("--verbose", verbose, "log every request line (never tokens or bodies)");
    app.add_option("--verify-workers", verifyWorkers, "uploaded runs raced again at once");
    app.add_option("--verify-queue", verifyQueue, "uploaded runs waiting to be raced again");
    app.add_flag("--trust-uploads", trustUploads,
                 "store plausible runs without racing them again (load tests only)");
    SeedOptions seedOptions;
    auto* seedCommand = app.add_subcommand("seed", "fill a store for a load test and exit");
    seedCommand->fallthrough();
    seedCommand->add_option("--players", seedOptions.players, "players to make")
        ->check(app::integerIn(0, MAX_SEED_PLAYERS));
    seedCommand->add_option("--board", seedOptions.board, "race event board (0 to 3)")
        ->check(app::integerIn(0, 3));
    seedCommand->add_option("--tokens", seedOptions.tokens, "players that get a session token")
        ->check(app::integerIn(0, MAX_SEED_PLAYERS));
    seedCommand->add_option("--tokens-file", seedOptions.tokensFile, "where the tokens go");
    seedCommand->add_option("--bodies", seedOptions.bodies, "upload bodies to write")
        ->check(app::integerIn(0, MAX_SEED_BODIES));
    seedCommand->add_option("--bodies-file", seedOptions.bodiesFile, "where the bodies go");
    if (auto exit = app::parseCommandLine(app, argc, argv, "sprint-board"))
        return *exit;

    try {
        if (*seedCommand) {
            return seed(db, seedOptions);
        }
        std::string host;
        int port = 0;
        if (!splitListen(listen, host, port)) {
            std::cerr << "sprint-board: --listen wants HOST:PORT, got \"" << listen << "\"\n";
            return 2;
        }
        // stdout carries only the "listening on" line that scripts read.
        spdlog::set_default_logger(spdlog::stderr_logger_mt("sprint-board"));
        spdlog::set_level(verbose ? spdlog::level::debug : spdlog::level::info);

        // Stop signals are taken by one thread with sigwait, so the workers never see them.
        sigset_t stopSignals;
        sigemptyset(&stopSignals);
        sigaddset(&stopSignals, SIGINT);
        sigaddset(&stopSignals, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

        if (threadsOption->count() == 0 && board::PostgresStore::isUrl(db)) {
            connections.workers = POSTGRES_WORKERS;
        }
        raiseOpenFileLimit(connections.maxConnections);
        // One store connection per worker: the workers run what reads the database.
        const auto store = board::openLeaderboardStore(db, std::clamp(connections.workers, 2, 64));
        std::unique_ptr<board::RunVerification> verification;
        if (trustUploads) {
            spdlog::warn("uploaded runs are stored without being raced again (--trust-uploads)");
        } else {
            verification = std::make_unique<board::RunVerification>(verifyWorkers, verifyQueue);
        }
        board::BoardService service(*store, limits, nullptr, verification.get());
        const int bound = service.bind(host, port);
        if (bound < 0) {
            std::cerr << "sprint-board: cannot listen on " << listen << "\n";
            return 1;
        }
        std::cout << "listening on " << host << ":" << bound << std::endl;
        std::atomic<bool> served{false};
        std::thread stopper([&] {
            int signal = 0;
            sigwait(&stopSignals, &signal);
            spdlog::info("stopping on signal {}", signal);
            // A signal in the first instant may come before the server runs, when stop()
            // would not reach it yet: repeat until listen() has returned.
            while (!served) {
                service.stop();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        service.listen();
        served = true;
        // listen() also returns when the server fails; wake the stopper so it can be joined.
        kill(getpid(), SIGTERM);
        stopper.join();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "sprint-board: " << e.what() << "\n";
        return 1;
    }
}
