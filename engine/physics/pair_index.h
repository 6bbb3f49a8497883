#pragma once

// Internal to engine/physics.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine::detail {

/// A collider pair's identity: the two collider keys, smaller first.
using PairKey = std::pair<std::uint64_t, std::uint64_t>;

/// Collider pair -> index into one step's pair list. Open addressing over a power-of-two
/// table, emptied by bumping a stamp: a step allocates nothing once the table has grown to
/// the race's number of touching pairs (a node-based map allocates for every pair, every step).
class PairIndex {
  public:
    static constexpr std::size_t NONE = static_cast<std::size_t>(-1);

    /// The index stored for `key`, or NONE.
    std::size_t find(const PairKey& key) const;
    /// Stores `index` for `key` unless the key is there; returns the index stored for it and
    /// whether it was new.
    std::pair<std::size_t, bool> insert(const PairKey& key, std::size_t index);
    void clear();
    std::size_t size() const { return size_; }

  private:
    struct Entry {
        PairKey key;
        std::size_t index = 0;
        std::uint32_t stamp = 0;  // in use when equal to the table's stamp
    };
    std::size_t home(const PairKey& key) const;
    void grow();

    std::vector<Entry> table_;
    std::uint32_t stamp_ = 1;
    std::size_t size_ = 0;
};

}  // namespace engine::detail
