/*
 * Finds a collider pair's slot in a step's list by linear probing. find() and insert() walk on
 * from home() until they meet the key or an entry with an old stamp, which counts as free, so
 * clear() need not touch the table.
 */
#include "engine/physics/pair_index.h"

namespace engine::detail {

namespace {

constexpr std::size_t FIRST_CAPACITY = 64;

}  // namespace

std::size_t PairIndex::home(const PairKey& key) const {
    const std::uint64_t h =
        (key.first * 0x9e3779b97f4a7c15ull) ^ (key.second * 0xc2b2ae3d27d4eb4full);
    // The mask works as a modulo because the size is a power of two.
    return static_cast<std::size_t>(h ^ (h >> 29)) & (table_.size() - 1);
}

std::size_t PairIndex::find(const PairKey& key) const {
    // Before the first insert there is no table to probe.
    if (size_ == 0)
        return NONE;
    for (std::size_t i = home(key);; i = (i + 1) & (table_.size() - 1)) {
        const Entry& e = table_[i];
        if (e.stamp != stamp_)
            return NONE;
        if (e.key == key)
            return e.index;
    }
}

std::pair<std::size_t, bool> PairIndex::insert(const PairKey& key, std::size_t index) {
    // At most half full, so a probe always ends at a free entry.
    if (2 * (size_ + 1) > table_.size())
        grow();
    for (std::size_t i = home(key);; i = (i + 1) & (table_.size() - 1)) {
        Entry& e = table_[i];
        if (e.stamp != stamp_) {
            e = {key, index, stamp_};
            ++size_;
            return {index, true};
        }
        if (e.key == key)
            return {e.index, false};
    }
}

void PairIndex::clear() {
    size_ = 0;
    if (++stamp_ == 0) {
        // After four billion steps: forget the old stamps for real.
        for (Entry& e : table_)
            e.stamp = 0;
        // Fresh entries carry stamp 0, so the live stamp must not be 0.
        stamp_ = 1;
    }
}

void PairIndex::grow() {
    std::vector<Entry> old;
    old.swap(table_);
    table_.resize(old.empty() ? FIRST_CAPACITY : old.size() * 2);
    const std::uint32_t oldStamp = stamp_;
    stamp_ = 1;
    size_ = 0;
    // Entries from earlier steps are dropped, and live ones get a new home under the wider mask.
    for (const Entry& e : old)
        if (e.stamp == oldStamp)
            insert(e.key, e.index);
}

}  // namespace engine::detail
