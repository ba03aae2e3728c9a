// Counts the heap allocations made through operator new, for the benchmarks that show how many
// allocations a call or a frame makes (the hot paths should make none).
#pragma once

#include <atomic>

namespace pelm_bench {

extern std::atomic<long> allocations;

}  // namespace pelm_bench
