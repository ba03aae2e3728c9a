// Bytes of heap the process has allocated and not freed: the sanitizer allocator's own count
// in a sanitizer build (it replaces the C library's), else the C library's.
#pragma once

#include <malloc.h>

#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELM_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PELM_TEST_ASAN 1
#endif

#ifdef PELM_TEST_ASAN
// The sanitizer runtime's public allocator interface (sanitizer/allocator_interface.h, which
// not every compiler installs).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace pelm_test {

inline std::size_t HeapInUse() {
#ifdef PELM_TEST_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

}  // namespace pelm_test
