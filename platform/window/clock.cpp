#include "platform/window/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace pwindow {
namespace {

using SteadyClock = std::chrono::steady_clock;

SteadyClock::time_point Start() {
  static const SteadyClock::time_point start = SteadyClock::now();
  return start;
}

// Whatever asks first, a static constructor or a caller, fixes the start; this makes it happen
// while the library loads.
[[maybe_unused]] const SteadyClock::time_point g_start_at_load = Start();

std::atomic<std::uint32_t> g_test_offset{0};

std::uint32_t RealMilliseconds() {
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - Start());
  // Taken modulo 2^32: the clock wraps as a 32-bit millisecond counter does.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(elapsed.count()));
}

}  // namespace

std::uint32_t TimeGetTime() { return RealMilliseconds() + g_test_offset.load(std::memory_order_relaxed); }

void Sleep(std::uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void AdvanceClockForTesting(std::uint32_t milliseconds) {
  g_test_offset.fetch_add(milliseconds, std::memory_order_relaxed);
}

void SetClockForTesting(std::uint32_t now) {
  g_test_offset.store(now - RealMilliseconds(), std::memory_order_relaxed);
}

}  // namespace pwindow
