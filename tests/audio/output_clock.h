// Time as the sound output counts it. The mixer runs on its own thread; on a busy machine it
// falls behind the wall clock and then catches up in a burst, so a test that sleeps for a play
// may find it heard for much less (or two plays merged). The tests wait on the output's own
// clock instead, and take where a call was heard from the clock read on both sides of it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/audio/audio.h"

namespace audio_test {

// Waits until the output has mixed `seconds` more than when called: a play or a quiet stretch
// then lasts at least that long in what is heard. Fails the test if the output stops moving.
inline void Wait(double seconds) {
  using Clock = std::chrono::steady_clock;
  constexpr auto kStalled = std::chrono::seconds(60);
  const double until = paudio::OutputSeconds() + seconds;
  double mixed = paudio::OutputSeconds();
  auto moved = Clock::now();
  while (mixed < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    double now = paudio::OutputSeconds();
    if (now > mixed) {
      mixed = now;
      moved = Clock::now();
    } else if (Clock::now() - moved > kStalled) {
      ADD_FAILURE() << "the sound output stopped at " << mixed << " s";
      return;
    }
  }
}

// Where in the output something was heard: the output clock before and after the calls.
struct Heard {
  double from = 0, to = 0;
  double Seconds() const { return to - from; }
};

template <class Calls>
Heard Timed(Calls&& calls) {
  Heard heard;
  heard.from = paudio::OutputSeconds();
  calls();
  heard.to = paudio::OutputSeconds();
  return heard;
}

// How far a heard edge may lie outside the calls that made it: the mixing period a call
// waits for (256 frames at 48 kHz) and the 5 ms window a segment is measured in.
constexpr double kEdgeSeconds = 0.02;

// `seconds` (a length measured in the output) lies between the calls `start` and `end`.
inline void ExpectHeardBetween(double seconds, const Heard& start, const Heard& end) {
  EXPECT_GE(seconds, end.from - start.to - kEdgeSeconds);
  EXPECT_LE(seconds, end.to - start.from + kEdgeSeconds);
}

}  // namespace audio_test
