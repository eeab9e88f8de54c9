#pragma once
// Counts the heap allocations of this executable: its global operator new is replaced
// (AllocationCounter.cpp) by one that counts and then takes the memory from malloc.
#include <cstdint>

namespace kv::bench {

/// Allocations made through any form of operator new since the program started.
uint64_t Allocations();

}  // namespace kv::bench
