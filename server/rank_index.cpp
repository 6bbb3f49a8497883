/*
 * Holds a sorted tree per board, where the key carries score, time and player id, so it both
 * orders and identifies an entry. A new score is therefore a new key: replace() takes out the old
 * one, which the caller must give exactly, and inserts the new. Readers share the mutex, writers
 * hold it alone.
 */
#include "server/rank_index.h"

#include <cstring>
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <mutex>
#include <stdexcept>

namespace board {
namespace {

/// Rank order. Ids are NUL-padded, so comparing all their bytes orders them as text.
struct RanksBefore {
    // Keys are equivalent only when all three parts match: 500 reached at 1000 ms goes before 500
    // at 2000 ms, and both before 400.
    bool operator()(const RankKey& a, const RankKey& b) const {
        if (a.score != b.score) {
            return a.score > b.score;
        }
        if (a.reachedMs != b.reachedMs) {
            return a.reachedMs < b.reachedMs;
        }
        return std::memcmp(a.id.data(), b.id.data(), RankKey::MAX_ID) < 0;
    }
};

using Tree =
    __gnu_pbds::tree<RankKey, std::shared_ptr<const RankRow>, RanksBefore, __gnu_pbds::rb_tree_tag,
                     __gnu_pbds::tree_order_statistics_node_update>;

}  // namespace

RankKey RankKey::of(std::int64_t score, std::int64_t reachedMs, std::string_view playerId) {
    // A NUL inside an id would be lost among the padding, and playerId() would cut the id there.
    if (playerId.size() > MAX_ID || playerId.find('\0') != std::string_view::npos) {
        throw std::invalid_argument("a player id of the rank index is 1 to 16 characters");
    }
    RankKey k;
    k.score = score;
    k.reachedMs = reachedMs;
    std::memcpy(k.id.data(), playerId.data(), playerId.size());
    return k;
}

std::string RankKey::playerId() const {
    return std::string(id.data(), strnlen(id.data(), MAX_ID));
}

struct RankIndex::Board {
    Tree tree;
};

RankIndex::RankIndex() = default;
RankIndex::~RankIndex() = default;

RankIndex::RankIndex(RankIndex&& other) noexcept {
    std::unique_lock lock(other.mutex_);
    boards_ = std::move(other.boards_);
}

RankIndex& RankIndex::operator=(RankIndex&& other) noexcept {
    // Locking one mutex twice is undefined behaviour, hence the self check.
    if (this != &other) {
        std::scoped_lock lock(mutex_, other.mutex_);
        boards_ = std::move(other.boards_);
    }
    return *this;
}

void RankIndex::replace(int board, const std::optional<RankKey>& before, const RankKey& after,
                        std::shared_ptr<const RankRow> row) {
    std::unique_lock lock(mutex_);
    auto& b = boards_[board];
    if (!b) {
        b = std::make_unique<Board>();
    }
    if (before) {
        // Both steps run under one lock, so no reader finds the entry gone between them. A before
        // that is not in the tree erases nothing.
        b->tree.erase(*before);
    }
    b->tree[after] = std::move(row);
}

void RankIndex::setRow(int board, const RankKey& key, std::shared_ptr<const RankRow> row) {
    std::unique_lock lock(mutex_);
    const auto it = boards_.find(board);
    if (it == boards_.end()) {
        return;
    }
    // The row plays no part in the order, so it is swapped in place; pages already read keep the
    // old row through their shared pointer.
    if (const auto at = it->second->tree.find(key); at != it->second->tree.end()) {
        at->second = std::move(row);
    }
}

std::int64_t RankIndex::placeOf(int board, const RankKey& key) const {
    std::shared_lock lock(mutex_);
    const auto it = boards_.find(board);
    // Counts the keys strictly before this one: beside scores 900, 700 and 500, a key of 600 gets
    // 2 though it is absent.
    return it == boards_.end() ? 0 : static_cast<std::int64_t>(it->second->tree.order_of_key(key));
}

std::vector<RankKey> RankIndex::range(int board, std::int64_t start, int count) const {
    std::vector<RankKey> out;
    for (RankedEntry& e : entries(board, start, count)) {
        out.push_back(e.key);
    }
    return out;
}

std::vector<RankedEntry> RankIndex::entries(int board, std::int64_t start, int count) const {
    std::vector<RankedEntry> out;
    std::shared_lock lock(mutex_);
    const auto it = boards_.find(board);
    if (it == boards_.end() || start < 0 || count <= 0) {
        return out;
    }
    const Tree& tree = it->second->tree;
    out.reserve(static_cast<std::size_t>(count));
    // A start at or past the size gives end() and so an empty page; with 5 entries, start 3 and
    // count 10 give places 3 and 4.
    for (auto at = tree.find_by_order(static_cast<std::size_t>(start));
         at != tree.end() && static_cast<int>(out.size()) < count; ++at) {
        out.push_back({at->first, at->second});
    }
    return out;
}

std::int64_t RankIndex::size(int board) const {
    std::shared_lock lock(mutex_);
    const auto it = boards_.find(board);
    return it == boards_.end() ? 0 : static_cast<std::int64_t>(it->second->tree.size());
}

std::vector<int> RankIndex::boards() const {
    std::shared_lock lock(mutex_);
    std::vector<int> out;
    for (const auto& [board, b] : boards_) {
        out.push_back(board);
    }
    return out;
}

}  // namespace board
