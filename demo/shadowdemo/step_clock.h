// The program's time: whole milliseconds since the program started, as an unsigned 32-bit
// count. Differences are taken in unsigned arithmetic, so they stay right when the count
// wraps (after 49.7 days) and never stop advancing the way a float sum would.
#pragma once

#include <cstdint>

namespace demo {

inline constexpr std::uint32_t kUpdatePeriod = 16;  // milliseconds per update step

// Milliseconds since the program started.
std::uint32_t ProgramMilliseconds();

// The time of the last update step. Made one period in the past, so that the first pass of
// the loop finds one step due.
class StepClock {
 public:
  explicit StepClock(std::uint32_t now) : last_step_(now - kUpdatePeriod) {}

  std::uint32_t Elapsed(std::uint32_t now) const { return now - last_step_; }
  // Whole steps due at `now`; the remainder carries over to the next frame.
  std::uint32_t StepsDue(std::uint32_t now) const { return Elapsed(now) / kUpdatePeriod; }
  void Step() { last_step_ += kUpdatePeriod; }

 private:
  std::uint32_t last_step_;
};

}  // namespace demo
