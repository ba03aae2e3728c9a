#include "audio/wave_output.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "audio/sound_fixtures.h"
#include "platform/audio/audio.h"

namespace audio_test {
namespace {

// Stereo float output with plain amplitude panning between speakers at +-30 degrees, and
// nothing that changes levels behind the tests' backs.
struct WaveOutput {
  std::string path = ScratchDirectory() + "/output.wav";
  WaveOutput() {
    std::string config = ScratchDirectory() + "/alsoft.conf";
    std::ofstream(config) << "[general]\nchannels = stereo\nsample-type = float32\n"
                             "frequency = 48000\nperiod_size = 256\nstereo-mode = speakers\n"
                             "stereo-encoding = panpot\nhrtf = false\noutput-limiter = false\n"
                             "[wave]\nfile = "
                          << path << "\n";
    setenv("ALSOFT_CONF", config.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
  }
};

// Before main, so before test_main's defaults and before any OpenAL call.
const WaveOutput wave_output;

}  // namespace

const std::string& WaveOutputPath() { return wave_output.path; }

WaveSession::WaveSession() { EXPECT_EQ(paudio::Init(nullptr), 0); }

WaveSession::~WaveSession() { paudio::Free(); }

WaveRecording WaveSession::Finish() {
  paudio::Free();
  return WaveRecording(WaveOutputPath());
}

}  // namespace audio_test
