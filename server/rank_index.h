#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace board {

/// Where one entry stands on its board: higher score first, then who reached it first, then
/// the player id. Ids are held inline (the service's ids are 16 hex digits).
struct RankKey {
    static constexpr std::size_t MAX_ID = 16;

    std::int64_t score = 0;
    std::int64_t reachedMs = 0;
    std::array<char, MAX_ID> id{};

    /// Throws std::invalid_argument for an id longer than MAX_ID or holding a NUL.
    static RankKey of(std::int64_t score, std::int64_t reachedMs, std::string_view playerId);
    std::string playerId() const;
    bool operator==(const RankKey&) const = default;
};

/// What a page shows of an entry beside its key, for a store that keeps pages in memory.
struct RankRow {
    std::string displayName;
    std::string racerName;
    std::string date;
    std::optional<float> reactionTime;
    /// Counts the player's renames where several instances share a store, so that an older
    /// name arriving late never replaces a newer one.
    std::int64_t nameVersion = 0;
};

/// An entry in rank order with its row (null where the store keeps none).
struct RankedEntry {
    RankKey key;
    std::shared_ptr<const RankRow> row;
};

/// Every board's entries in rank order, in memory, so that a place is found and a page starts
/// in O(log n) at any depth: an order-statistic tree per board (each node counts the nodes
/// below it). The database stays the truth; this is rebuilt from it at start and moved on by
/// every change of a best score. A store may hang each entry's row on it, so that a page is
/// read from memory. Safe to use from many threads.
class RankIndex {
  public:
    RankIndex();
    ~RankIndex();
    RankIndex(const RankIndex&) = delete;
    RankIndex& operator=(const RankIndex&) = delete;
    RankIndex(RankIndex&&) noexcept;
    RankIndex& operator=(RankIndex&&) noexcept;

    /// Moves a player's entry on a board from before (absent: a first entry) to after, with
    /// its row.
    void replace(int board, const std::optional<RankKey>& before, const RankKey& after,
                 std::shared_ptr<const RankRow> row = nullptr);
    /// Gives the entry of key its new row; nothing when there is no such entry.
    void setRow(int board, const RankKey& key, std::shared_ptr<const RankRow> row);
    /// Entries ranked before key: the 0-based place key has or would have.
    std::int64_t placeOf(int board, const RankKey& key) const;
    /// Up to count entries from 0-based place start, in rank order.
    std::vector<RankKey> range(int board, std::int64_t start, int count) const;
    /// The same with their rows.
    std::vector<RankedEntry> entries(int board, std::int64_t start, int count) const;
    std::int64_t size(int board) const;
    /// The boards that have entries.
    std::vector<int> boards() const;

  private:
    struct Board;
    mutable std::shared_mutex mutex_;
    std::unordered_map<int, std::unique_ptr<Board>> boards_;
};

}  // namespace board
