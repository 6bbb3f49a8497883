#include "tests/engine/render/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

// The sanitizers keep their own operator new, which knows every form the GL driver uses;
// replacing some forms beside it would pair one allocator's memory with the other's free.
#ifndef __SANITIZE_ADDRESS__
// Every other form of operator new comes here through the library's defaults.
void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#endif

namespace engine::testing {

AllocationCounter::AllocationCounter() {
    allocations = 0;
    counting = true;
}

AllocationCounter::~AllocationCounter() {
    counting = false;
}

bool AllocationCounter::available() {
#ifdef __SANITIZE_ADDRESS__
    return false;
#else
    return true;
#endif
}

long AllocationCounter::count() const {
    return allocations.load();
}

}  // namespace engine::testing
