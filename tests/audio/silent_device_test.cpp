// The library on a machine without any audio device.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/wait.h>

#include "audio/output_clock.h"
#include "audio/sound_fixtures.h"
#include "platform/audio/audio.h"

namespace audio_test {
namespace {

// Before main and before any OpenAL call: a driver that does not exist leaves OpenAL Soft
// with no device to open.
const bool no_device = setenv("ALSOFT_DRIVERS", "no-such-driver", 1) == 0;

TEST(SilentDevice, InitSucceedsAndPlaysStillEndInRealTime) {
  ASSERT_TRUE(no_device);
  const auto opened = std::chrono::steady_clock::now();
  ASSERT_EQ(paudio::Init(nullptr), 0);
  int sample = paudio::Sample_LoadFile(WriteTone("tone.wav", 440, 0.5).c_str(), 1, nullptr);
  ASSERT_GT(sample, 0);
  int channel = paudio::Sample_Play(sample, 0, 0, 1);
  int looped = paudio::Sample_Play(sample, 1, 0, 1);
  // The silent device's own clock moves on (Wait fails if it stalls), and plays end by it.
  Wait(0.1);
  EXPECT_EQ(paudio::Channel_Status(channel), paudio::kPlaying);
  Wait(0.5);
  EXPECT_EQ(paudio::Channel_Status(channel), paudio::kNone);
  EXPECT_EQ(paudio::Channel_Status(looped), paudio::kPlaying);
  // It never runs ahead of real time (it mixes in 10 ms steps, the first one at once).
  double mixed = paudio::OutputSeconds();
  double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count();
  EXPECT_LE(mixed, elapsed + 0.011);
  EXPECT_GE(mixed, 0.6);
  paudio::Free();
}

std::string RunHost(const std::string& arguments) {
  std::string command =
      std::string(std::getenv("PELM_BIN_DIR")) + "/unload_trace_host " + arguments;
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "popen failed";
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  int status = pclose(pipe);
  if (status != 0) out += "exit code " + std::to_string(WEXITSTATUS(status)) + "\n";
  return out;
}

TEST(SilentDevice, EngineUnloadUnloadsEverySampleThenFreesTheLibrary) {
  struct Case {
    const char* arguments;
    const char* calls;
  };
  const Case cases[] = {
      {"", "Sample_UnloadAll\nFree\n"},
      {"start", "Init\nSample_UnloadAll\nFree\n"},
      {"start exit", "Init\nSample_UnloadAll\nFree\nexit code 1\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RunHost(c.arguments), std::string("Pelm3D engine loaded!\n") + c.calls)
        << c.arguments;
}

}  // namespace
}  // namespace audio_test
