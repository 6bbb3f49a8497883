#pragma once

namespace engine::testing {

/// Counts the heap allocations (operator new) this test program makes while counting is on.
/// The program's own operator new does the counting (allocation_counter.cpp).
class AllocationCounter {
  public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    /// Whether this build counts (not under the address sanitizer, which owns operator new).
    static bool available();
    /// Allocations since this counter was made.
    long count() const;
};

}  // namespace engine::testing
