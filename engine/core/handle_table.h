#pragma once

#include <cstdint>
#include <vector>

namespace engine {

/// The scene's table of live objects and components that Ref handles resolve through. A slot
/// holds a pointer and a generation; freeing a slot bumps its generation, so every handle to the
/// old occupant turns stale (resolves to nothing) even after the slot is reused.
class HandleTable {
  public:
    struct Id {
        std::uint32_t index = 0;
        std::uint32_t generation = 0;  // 0 = null
    };

    /// Stores `ptr` in a free slot.
    Id add(void* ptr);
    /// Frees the slot: handles to it resolve to nothing from now on.
    void remove(Id id);
    /// The pointer stored under `id`, or nullptr when the id is null or stale.
    void* get(Id id) const {
        if (id.generation == 0 || id.index >= slots_.size())
            return nullptr;
        const Slot& s = slots_[id.index];
        return s.generation == id.generation ? s.ptr : nullptr;
    }
    /// Slots in use.
    std::size_t size() const { return live_; }

  private:
    struct Slot {
        void* ptr = nullptr;
        std::uint32_t generation = 1;
        std::uint32_t nextFree = 0;  // 1-based, 0 = end of list
    };
    std::vector<Slot> slots_;
    std::uint32_t freeHead_ = 0;
    std::size_t live_ = 0;
};

}  // namespace engine
