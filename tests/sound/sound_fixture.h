// Graphics started the way a host starts them (which starts the sound library on OpenAL
// Soft's wave writer), the calls the sound library saw, and what it wrote.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "audio/sound_fixtures.h"
#include "audio/wave_output.h"
#include "audio/wave_recording.h"
#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/node.h"
#include "engine/sound.h"
#include "engine/soundmanager.h"
#include "pelm3d.h"
#include "platform/audio/audio.h"
#include "support/scene.h"

namespace sound_test {

using audio_test::Heard;
using audio_test::Segment;
using audio_test::Timed;
using audio_test::Wait;
using audio_test::WaveRecording;

// Never destroyed: a death test's child traces the library's unload after static destruction.
inline std::vector<std::string>& Calls() {
  static auto* calls = new std::vector<std::string>;
  return *calls;
}

inline long CountCalls(const std::string& name) {
  return std::count(Calls().begin(), Calls().end(), name);
}

constexpr double kPlay = 0.15;  // seconds each play is heard
constexpr double kGap = 0.06;   // quiet between plays, long enough to split segments

// The RMS of a mono sine of amplitude 0.5 heard whole on one speaker.
inline const double kFullMid = 0.5 / std::sqrt(2.0);

// The sound tests keep their own ending: the listener and the sound records go first.
class SoundTest : public pelm_test::HeadlessScene {
 protected:
  void SetUp() override {
    HeadlessScene::SetUp();
    Calls().clear();
    paudio::SetTraceHook([](const char* call) { Calls().push_back(call); });
  }
  void TearDown() override {
    paudio::SetTraceHook(nullptr);
    // The engine keeps sound records (freed ones too) and entities until the process ends.
    for (pelm::Sound* sound : pelm::SoundList) delete sound;
    pelm::SoundList.Clear();
    pelm::SoundManager::DestroyListener();
    while (!pelm::EntityList.Empty()) pFreeEntity(pelm::HandleOf(pelm::EntityList[0]));
  }

  void FreeSound(PHandle sound) { pFreeSound(sound); }

  // Closes the library, which completes the wave file.
  static WaveRecording Finish() {
    paudio::SetTraceHook(nullptr);
    paudio::Free();
    return WaveRecording(audio_test::WaveOutputPath());
  }

  static double Mid(const WaveRecording& out, const Segment& s) {
    return std::hypot(out.Rms(0, s), out.Rms(1, s));
  }

  // The engine's play sounds like the library's own play of the same sample on each speaker,
  // each measured once the calls that set it up (`settle` seconds of output) were heard.
  static void ExpectSameLevels(const WaveRecording& out, const Segment& engine, const Segment& library,
                               std::size_t index, double engine_settle = 0, double library_settle = 0) {
    Segment e = out.Inner(out.Skip(engine, engine_settle), 0.03);
    Segment l = out.Inner(out.Skip(library, library_settle), 0.03);
    for (int speaker = 0; speaker < 2; ++speaker)
      EXPECT_NEAR(out.Rms(speaker, e), out.Rms(speaker, l), kFullMid * 0.003)
          << "case " << index << " speaker " << speaker;
  }

  // Plays a sample through the library alone for kPlay seconds. Returns how long its set-up
  // took in the output.
  static double PlayInLibrary(PHandle sound, int volume, int pan) {
    int channel = 0;
    Heard setup = Timed([&] {
      channel = paudio::Sample_Play(reinterpret_cast<pelm::Sound*>(sound)->sample, 0, 0, 1);
      paudio::Channel_SetVolume(channel, volume);
      paudio::Channel_SetPan(channel, pan);
    });
    Wait(kPlay);
    paudio::Channel_Stop(channel);
    Wait(kGap);
    return setup.Seconds();
  }

  static std::string Tone(const std::string& name, double hertz, double seconds, int rate = 48000) {
    return audio_test::WriteTone(name, hertz, seconds, rate);
  }

 private:
};

}  // namespace sound_test
