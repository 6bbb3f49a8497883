/*
 * Recycles slots through a free list threaded through the slots themselves, last freed first
 * reused, and grows the vector only when that list is empty.
 */
#include "engine/core/handle_table.h"

namespace engine {

HandleTable::Id HandleTable::add(void* ptr) {
    std::uint32_t index;
    if (freeHead_ != 0) {
        index = freeHead_ - 1;
        freeHead_ = slots_[index].nextFree;
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[index];
    s.ptr = ptr;
    s.nextFree = 0;
    ++live_;
    return {index, s.generation};
}

void HandleTable::remove(Id id) {
    if (get(id) == nullptr)
        return;
    Slot& s = slots_[id.index];
    s.ptr = nullptr;
    if (++s.generation == 0)
        s.generation = 1;  // 0 stays the null generation
    s.nextFree = freeHead_;
    // Kept 1-based so that 0 can mean an empty list: freeing slot 0 stores 1.
    freeHead_ = id.index + 1;
    --live_;
}

}  // namespace engine
