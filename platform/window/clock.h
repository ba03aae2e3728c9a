// The millisecond clock and sleeping.
#pragma once

#include <cstdint>

namespace pwindow {

// Milliseconds since the library was loaded, in steps of 1, never going back. Unsigned 32-bit:
// it wraps after 49.7 days, and differences taken in unsigned arithmetic survive the wrap.
std::uint32_t TimeGetTime();
void Sleep(std::uint32_t milliseconds);

// Test hooks: move the clock forward without waiting, or make it read `now` at once (from
// there it counts on in real time, so a test can start just before the 32-bit wrap). Only
// SetClockForTesting with an earlier time makes the clock go back.
void AdvanceClockForTesting(std::uint32_t milliseconds);
void SetClockForTesting(std::uint32_t now);

}  // namespace pwindow
