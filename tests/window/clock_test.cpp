#include <gtest/gtest.h>

#include <cstdint>

#include "platform/window/clock.h"

namespace {

using pwindow::TimeGetTime;

TEST(Clock, CountsFromLoadAndNeverGoesBack) {
  std::uint32_t first = TimeGetTime();
  EXPECT_LT(first, 60'000u) << "the process has only just started";
  std::uint32_t previous = first;
  for (int i = 0; i < 100'000; ++i) {
    std::uint32_t now = TimeGetTime();
    ASSERT_LT(now - previous, 1u << 31) << "went back";
    previous = now;
  }
  std::uint32_t before = TimeGetTime();
  pwindow::Sleep(20);
  EXPECT_GE(TimeGetTime() - before, 20u);
}

TEST(Clock, TestHookAdvancesWithoutWaiting) {
  std::uint32_t before = TimeGetTime();
  pwindow::AdvanceClockForTesting(5000);
  std::uint32_t elapsed = TimeGetTime() - before;
  EXPECT_GE(elapsed, 5000u);
  EXPECT_LT(elapsed, 5000u + 1000u);
}

TEST(Clock, DifferencesSurviveTheWrap) {
  pwindow::SetClockForTesting(0xFFFFFFF0u);
  std::uint32_t before = TimeGetTime();
  EXPECT_GE(before, 0xFFFFFFF0u);
  pwindow::AdvanceClockForTesting(0x20);
  std::uint32_t after = TimeGetTime();
  EXPECT_LT(after, before) << "the counter wrapped";
  EXPECT_GE(after - before, 0x20u);
  EXPECT_LT(after - before, 0x20u + 1000u);
}

}  // namespace
