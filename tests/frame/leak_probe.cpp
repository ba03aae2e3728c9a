// A leak made by the project's own code: run under the shared test main, it must be reported,
// so that the leak checker's suppressions for the system libraries cannot hide ours.
#include <gtest/gtest.h>

namespace {

void* volatile g_sink = nullptr;

TEST(LeakProbe, DroppedBuffer) {
  g_sink = new char[40];
  g_sink = nullptr;
}

}  // namespace
