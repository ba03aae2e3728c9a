// Ids, states and the bookkeeping of samples and channels.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <climits>
#include <fstream>
#include <functional>

#include "audio/sound_fixtures.h"
#include "audio/wave_output.h"
#include "platform/audio/audio.h"
#include "platform/audio/library_state.h"

namespace audio_test {
namespace {

int LoadTone(double seconds) {
  return paudio::Sample_LoadFile(WriteTone("tone.wav", 440, seconds).c_str(), 1, nullptr);
}

TEST(Channels, IdsKeepGrowingAndTheOldestPlayMakesRoomWhenAllAreBusy) {
  WaveSession session;
  int sample = LoadTone(0.2);
  constexpr int kPlays = 70;
  int channels[kPlays];
  for (int i = 0; i < kPlays; ++i) {
    channels[i] = paudio::Sample_Play(sample, 1, 0, 1);
    ASSERT_GT(channels[i], i == 0 ? 0 : channels[i - 1]);
  }
  int playing = 0;
  for (int i = 0; i < kPlays; ++i) playing += paudio::Channel_Status(channels[i]) == paudio::kPlaying;
  EXPECT_GE(playing, 16);
  EXPECT_LT(playing, kPlays);
  // The ones that made room were the first.
  for (int i = 0; i < kPlays - playing; ++i) EXPECT_EQ(paudio::Channel_Status(channels[i]), paudio::kNone) << i;
  for (int i = kPlays - playing; i < kPlays; ++i) EXPECT_EQ(paudio::Channel_Status(channels[i]), paudio::kPlaying) << i;
  for (int channel : channels) paudio::Channel_Stop(channel);
  EXPECT_GT(paudio::Sample_Play(sample, 0, 0, 1), channels[kPlays - 1]);
}

// The tones last long enough that a mixer thread catching up after a stall cannot play one out
// between two calls the test makes in a row.
TEST(Channels, LoopRepeatsThePlayUntilTurnedOff) {
  WaveSession session;
  int sample = LoadTone(0.3);
  int once = paudio::Sample_Play(sample, 0, 0, 1);
  int looped = paudio::Sample_Play(sample, 1, 0, 1);
  int looped_later = paudio::Sample_Play(sample, 0, 0, 1);
  int unlooped_later = paudio::Sample_Play(sample, 1, 0, 1);
  paudio::Channel_SetLoop(looped_later, 1);
  paudio::Channel_SetLoop(unlooped_later, 0);
  Wait(0.45);
  EXPECT_EQ(paudio::Channel_Status(once), paudio::kNone);
  EXPECT_EQ(paudio::Channel_Status(looped), paudio::kPlaying);
  EXPECT_EQ(paudio::Channel_Status(looped_later), paudio::kPlaying);
  EXPECT_EQ(paudio::Channel_Status(unlooped_later), paudio::kNone);
  paudio::Channel_SetLoop(looped, 0);
  Wait(0.45);  // the turn in progress, at most 0.3 s, plays out
  EXPECT_EQ(paudio::Channel_Status(looped), paudio::kNone);
}

TEST(Channels, CallsOnChannelZeroUnknownOrEndedChannelsChangeNothing) {
  WaveSession session;
  int sample = LoadTone(0.05);
  int ended = paudio::Sample_Play(sample, 0, 0, 1);
  Wait(0.15);
  ASSERT_EQ(paudio::Channel_Status(ended), paudio::kNone);
  int live = paudio::Sample_Play(sample, 1, 0, 1);
  paudio::Vector somewhere{1, 2, 3};
  const std::function<int(int)> calls[] = {
      [](int c) { return paudio::Channel_Stop(c); },
      [](int c) { return paudio::Channel_Pause(c, 1); },
      [](int c) { return paudio::Channel_Pause(c, 0); },
      [](int c) { return paudio::Channel_SetLoop(c, 0); },
      [](int c) { return paudio::Channel_SetFrequency(c, 1000); },
      [](int c) { return paudio::Channel_SetVolume(c, 0); },
      [](int c) { return paudio::Channel_SetPan(c, 0); },
      [&](int c) { return paudio::Channel_Set3DPosition(c, &somewhere); },
  };
  // live + kSourceCount would be the next id of the live play's source.
  const int ids[] = {0, -1, ended, live + 64, 2000000000};
  for (int id : ids) {
    EXPECT_EQ(paudio::Channel_Status(id), paudio::kNone) << id;
    for (const auto& call : calls) EXPECT_LT(call(id), 0) << id;
    EXPECT_EQ(paudio::Channel_Status(id), paudio::kNone) << id;
  }
  EXPECT_EQ(paudio::Channel_Status(live), paudio::kPlaying);
  // A 2D play takes no 3D position; a 3D play no pan.
  EXPECT_LT(paudio::Channel_Set3DPosition(live, &somewhere), 0);
  int placed = paudio::Sample_Play3D(sample, 1, 0, 1, &somewhere, nullptr);
  EXPECT_LT(paudio::Channel_SetPan(placed, 0), 0);
  EXPECT_EQ(paudio::Channel_Set3DPosition(placed, &somewhere), 0);
}

TEST(Channels, StartZeroLeavesTheChannelPausedUntilResumed) {
  WaveSession session;
  int sample = LoadTone(0.3);
  int channel = paudio::Sample_Play(sample, 0, 0, 0);
  Wait(0.15);
  EXPECT_EQ(paudio::Channel_Status(channel), paudio::kPaused);
  paudio::Channel_Pause(channel, 0);
  EXPECT_EQ(paudio::Channel_Status(channel), paudio::kPlaying);
  Wait(0.45);
  EXPECT_EQ(paudio::Channel_Status(channel), paudio::kNone);
}

TEST(Samples, UnloadStopsItsChannelsAndItsIdNamesNothingAfter) {
  WaveSession session;
  int first = LoadTone(0.5);
  int second = LoadTone(0.5);
  ASSERT_GT(second, first);
  int first_2d = paudio::Sample_Play(first, 1, 0, 1);
  int first_3d = paudio::Sample_Play3D(first, 1, 0, 1, nullptr, nullptr);
  int second_channel = paudio::Sample_Play(second, 1, 0, 1);
  EXPECT_EQ(paudio::Sample_Unload(first), 0);
  EXPECT_EQ(paudio::Channel_Status(first_2d), paudio::kNone);
  EXPECT_EQ(paudio::Channel_Status(first_3d), paudio::kNone);
  EXPECT_EQ(paudio::Channel_Status(second_channel), paudio::kPlaying);
  EXPECT_LT(paudio::Sample_Unload(first), 0);
  EXPECT_LT(paudio::Sample_GetFileFrequency(first), 0);
  EXPECT_LT(paudio::Sample_Play(first, 0, 0, 1), 0);
  EXPECT_LT(paudio::Sample_Play3D(first, 0, 0, 1, nullptr, nullptr), 0);
  paudio::Sample_UnloadAll();
  EXPECT_EQ(paudio::Channel_Status(second_channel), paudio::kNone);
  EXPECT_LT(paudio::Sample_GetFileFrequency(second), 0);
  EXPECT_GT(LoadTone(0.1), second);
}

// A host that loads and unloads for ever keeps only what it holds, and an unloaded id names
// nothing later: ids count up, and only once they run out start again from 1, passing over
// the ones in use.
TEST(Samples, UnloadedSamplesLeaveNothingAndTheirIdsAreNotGivenAgain) {
  WaveSession session;
  const std::string tone = WriteTone("tone.wav", 440, 0.05);
  const int kept = paudio::Sample_LoadFile(tone.c_str(), 1, nullptr);
  int previous = kept;
  for (int i = 0; i < 200; ++i) {
    const int id = paudio::Sample_LoadFile(tone.c_str(), 1, nullptr);
    ASSERT_GT(id, previous);
    previous = id;
    ASSERT_EQ(paudio::Sample_Unload(id), 0);
  }
  EXPECT_EQ(paudio::State().samples.size(), 1u);
  paudio::State().next_sample = INT_MAX;
  EXPECT_EQ(paudio::Sample_LoadFile(tone.c_str(), 1, nullptr), INT_MAX);
  paudio::State().next_sample = kept;
  EXPECT_EQ(paudio::Sample_LoadFile(tone.c_str(), 1, nullptr), kept + 1);
  EXPECT_GT(paudio::Sample_GetFileFrequency(kept), 0);
  paudio::Sample_UnloadAll();
  EXPECT_TRUE(paudio::State().samples.empty());
}

TEST(Samples, LoadFailuresAnswerBelowZero) {
  std::string tone = WriteTone("tone.wav", 440, 0.1);
  EXPECT_LT(paudio::Sample_LoadFile(tone.c_str(), 1, nullptr), 0);  // before Init
  WaveSession session;
  std::string text = ScratchDirectory() + "/notes.wav";
  std::ofstream(text) << "not a sound\n";
  std::string three =
      WriteSoundFile("three.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 3, 0.1, [](int, double) { return 0.25f; });
  std::string empty =
      WriteSoundFile("empty.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 0, [](int, double) { return 0.0f; });
  const std::string bad[] = {ScratchDirectory() + "/missing.wav", text, three, empty, ScratchDirectory()};
  for (const std::string& path : bad) EXPECT_LT(paudio::Sample_LoadFile(path.c_str(), 1, nullptr), 0) << path;
  EXPECT_LT(paudio::Sample_LoadFile(nullptr, 1, nullptr), 0);
  EXPECT_GT(paudio::Sample_LoadFile(tone.c_str(), 1, nullptr), 0);
}

TEST(AudioLibrary, FreeAndUnloadAllAreSafeWithoutInitAndTwice) {
  paudio::Sample_UnloadAll();
  paudio::Free();
  paudio::Free();
  ASSERT_EQ(paudio::Init(nullptr), 0);
  int sample = LoadTone(0.5);
  int channel = paudio::Sample_Play(sample, 1, 0, 1);
  EXPECT_EQ(paudio::Init(nullptr), 0);  // a second start keeps what plays
  EXPECT_EQ(paudio::Channel_Status(channel), paudio::kPlaying);
  paudio::Sample_UnloadAll();
  paudio::Sample_UnloadAll();
  paudio::Free();
  paudio::Free();
  paudio::Sample_UnloadAll();
  EXPECT_EQ(paudio::Channel_Status(channel), paudio::kNone);
  EXPECT_LT(paudio::Sample_GetFileFrequency(sample), 0);
  // Opened again, the library hands out ids it never gave before.
  ASSERT_EQ(paudio::Init(nullptr), 0);
  int again = LoadTone(0.5);
  EXPECT_GT(again, sample);
  EXPECT_GT(paudio::Sample_Play(again, 0, 0, 1), channel);
  paudio::Free();
}

bool Equal(const paudio::Vector& a, const paudio::Vector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

TEST(Listener, StartsAtTheDefaultsAndANullVectorStaysUnchanged) {
  paudio::Vector position{9, 9, 9}, front, top, velocity;
  EXPECT_LT(paudio::Listener_GetParameters(&position, nullptr, nullptr, nullptr), 0);
  EXPECT_TRUE(Equal(position, {9, 9, 9}));
  EXPECT_LT(paudio::Listener_SetRolloffFactor(1), 0);
  WaveSession session;
  ASSERT_EQ(paudio::Listener_GetParameters(&position, &front, &top, &velocity), 0);
  EXPECT_TRUE(Equal(position, {0, 0, 0}));
  EXPECT_TRUE(Equal(front, {0, 0, 1}));
  EXPECT_TRUE(Equal(top, {0, 1, 0}));
  EXPECT_TRUE(Equal(velocity, {0, 0, 0}));
  paudio::Vector moved{1, 2, 3}, turned{1, 0, 0};
  ASSERT_EQ(paudio::Listener_SetParameters(&moved, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(paudio::Listener_SetParameters(nullptr, &turned, nullptr, nullptr), 0);
  ASSERT_EQ(paudio::Listener_GetParameters(&position, &front, &top, &velocity), 0);
  EXPECT_TRUE(Equal(position, moved));
  EXPECT_TRUE(Equal(front, turned));
  EXPECT_TRUE(Equal(top, {0, 1, 0}));
  EXPECT_TRUE(Equal(velocity, {0, 0, 0}));
  EXPECT_LT(paudio::Listener_SetRolloffFactor(-1), 0);
  EXPECT_LT(paudio::Listener_SetDistanceFactor(0), 0);
  EXPECT_LT(paudio::Listener_SetDopplerFactor(-1), 0);
  EXPECT_EQ(paudio::Listener_SetRolloffFactor(0), 0);
}

// The mixer is made at the first sound: the listener and the factors set before it reach
// OpenAL as they stand when it opens.
TEST(Listener, WhatWasSetBeforeTheFirstSoundReachesTheMixer) {
  WaveSession session;
  EXPECT_FALSE(paudio::State().device.IsOpen());
  const paudio::Vector moved{1, 2, 3}, turned{1, 0, 0}, up{0, 0, 1};
  ASSERT_EQ(paudio::Listener_SetParameters(&moved, &turned, &up, nullptr), 0);
  ASSERT_EQ(paudio::Listener_SetDopplerFactor(0.5f), 0);
  ASSERT_EQ(paudio::Listener_SetDistanceFactor(2), 0);
  EXPECT_FALSE(paudio::State().device.IsOpen());
  ASSERT_GT(LoadTone(0.1), 0);
  ASSERT_TRUE(paudio::State().device.IsOpen());
  // Left-handed at the interface, right-handed in OpenAL: z turns over.
  ALfloat x = 0, y = 0, z = 0, orientation[6] = {};
  alGetListener3f(AL_POSITION, &x, &y, &z);
  EXPECT_EQ(x, 1.0f);
  EXPECT_EQ(y, 2.0f);
  EXPECT_EQ(z, -3.0f);
  alGetListenerfv(AL_ORIENTATION, orientation);
  const ALfloat want[6] = {1, 0, 0, 0, 0, -1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(orientation[i], want[i]) << i;
  EXPECT_EQ(alGetFloat(AL_DOPPLER_FACTOR), 0.5f);
  EXPECT_FLOAT_EQ(alGetFloat(AL_SPEED_OF_SOUND), 343.3f / 2);
}

}  // namespace
}  // namespace audio_test
