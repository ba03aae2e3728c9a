// Channels as the host handles them: changes while playing, replays, pauses.
#include "sound/sound_fixture.h"

namespace sound_test {
namespace {

// Each changed channel is followed by the library's own play with the volume and pan the
// engine should have sent.
TEST_F(SoundTest, ChannelVolumeAndPanChangeThePlayingChannel) {
  struct Case {
    float volume, pan;
    int library_volume, library_pan;
  };
  // 0.999 is sent as 99, not rounded up to 100.
  const Case cases[] = {{0.999f, 0, 99, 50}, {2, 0, 100, 50},   {0.5f, -1, 50, 0},
                        {1, 0, 100, 50},     {1, 1, 100, 100}, {1, 5, 100, 100}, {1, -0.5f, 100, 25}};
  PHandle sound = pLoadSound(Tone("a.wav", 1000, 1).c_str());
  std::vector<double> settle;
  for (const Case& c : cases) {
    int channel = 0;
    Heard setup = Timed([&] {
      channel = pPlaySound(sound);
      pChannelVolume(channel, c.volume);
      pChannelPan(channel, c.pan);
    });
    settle.push_back(setup.Seconds());
    Wait(kPlay);
    pStopChannel(channel);
    Wait(kGap);
    settle.push_back(PlayInLibrary(sound, c.library_volume, c.library_pan));
  }
  WaveRecording out = Finish();
  auto segments = out.Segments();
  ASSERT_EQ(segments.size(), 2 * std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i)
    ExpectSameLevels(out, segments[2 * i], segments[2 * i + 1], i, settle[2 * i], settle[2 * i + 1]);
  // 99 is told apart from 100.
  auto level = [&](std::size_t i) { return Mid(out, out.Inner(out.Skip(segments[i], settle[i]), 0.03)); };
  EXPECT_LT(level(0) / level(2), 0.995);
}

TEST_F(SoundTest, ChannelPitchIsClampedAndHeardAtOnce) {
  PHandle sound = pLoadSound(Tone("a.wav", 400, 1).c_str());
  const int asked[] = {24000, 200000};
  const double heard[] = {200, 400.0 * 100000 / 48000};
  std::vector<double> settle;
  for (int hertz : asked) {
    int channel = 0;
    settle.push_back(Timed([&] {
                       channel = pPlaySound(sound);
                       pChannelPitch(channel, hertz);
                     }).Seconds());
    Wait(kPlay);
    pStopChannel(channel);
    Wait(kGap);
  }
  WaveRecording out = Finish();
  auto segments = out.Segments();
  ASSERT_EQ(segments.size(), 2u);
  for (int i = 0; i < 2; ++i)
    EXPECT_NEAR(out.ToneFrequency(0, out.Inner(out.Skip(segments[i], settle[i]), 0.03)), heard[i],
                heard[i] * 0.01)
        << i;
}

TEST_F(SoundTest, PlayingAgainStopsAPlayingChannelAndLeavesAPausedOne) {
  PHandle sound = pLoadSound(Tone("a.wav", 1000, 1).c_str());
  int first = pPlaySound(sound);
  EXPECT_EQ(CountCalls("Channel_Stop"), 0);
  int second = pPlaySound(sound);
  EXPECT_NE(second, first);
  EXPECT_EQ(CountCalls("Channel_Stop"), 1);
  EXPECT_EQ(pChannelPlaying(first), 0);
  EXPECT_EQ(pChannelPlaying(second), 1);

  pPauseChannel(second);
  int third = pPlaySound(sound);
  EXPECT_NE(third, second);
  EXPECT_EQ(CountCalls("Channel_Stop"), 1);
  EXPECT_EQ(paudio::Channel_Status(second), paudio::kPaused);
  EXPECT_EQ(pChannelPlaying(second), 1);  // paused counts as playing
  pResumeChannel(second);
  EXPECT_EQ(paudio::Channel_Status(second), paudio::kPlaying);
  EXPECT_EQ(paudio::Channel_Status(third), paudio::kPlaying);
}

// The sound lasts long enough that a mixer thread catching up after a stall cannot play it out
// between two calls the test makes in a row.
TEST_F(SoundTest, ChannelPlayingFollowsTheChannel) {
  PHandle sound = pLoadSound(Tone("short.wav", 440, 0.3).c_str());
  int channel = pPlaySound(sound);
  EXPECT_EQ(pChannelPlaying(channel), 1);
  pPauseChannel(channel);
  Wait(0.35);
  EXPECT_EQ(pChannelPlaying(channel), 1);
  pResumeChannel(channel);
  Wait(0.45);
  EXPECT_EQ(pChannelPlaying(channel), 0);  // ended
  int stopped = pPlaySound(sound);
  pStopChannel(stopped);
  EXPECT_EQ(pChannelPlaying(stopped), 0);
  EXPECT_EQ(pChannelPlaying(12345), 0);  // no such channel: passed on, not an error
}

TEST_F(SoundTest, MusicLoopsWithoutASoundRecord) {
  int channel = pPlayMusic(Tone("music.wav", 440, 0.05).c_str());
  Wait(0.15);
  EXPECT_EQ(pChannelPlaying(channel), 1);
  EXPECT_TRUE(pelm::SoundList.Empty());
}

// Music the host stopped gives its sample back at the next music play; music still playing
// keeps it.
TEST_F(SoundTest, StoppedMusicIsUnloadedAtTheNextPlay) {
  const std::string file = Tone("music.wav", 440, 0.05);
  const int first = pPlayMusic(file.c_str());
  const int second = pPlayMusic(file.c_str());
  EXPECT_EQ(CountCalls("Sample_Unload"), 0);
  pStopChannel(first);
  const int third = pPlayMusic(file.c_str());
  EXPECT_EQ(CountCalls("Sample_Unload"), 1);
  EXPECT_EQ(pChannelPlaying(second), 1);
  EXPECT_EQ(pChannelPlaying(third), 1);
}

// A play the library cannot start is no channel, and the sound's settings reach nothing.
TEST_F(SoundTest, AFailedPlayIsNoChannel) {
  PHandle sound = pLoadSound(Tone("a.wav", 440, 0.05).c_str());
  paudio::Sample_Unload(reinterpret_cast<pelm::Sound*>(sound)->sample);
  EXPECT_EQ(pPlaySound(sound), 0);
  EXPECT_EQ(reinterpret_cast<pelm::Sound*>(sound)->channel, 0);
}

}  // namespace
}  // namespace sound_test
