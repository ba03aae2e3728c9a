// What loaded sounds sound like when played, read back from the wave writer.
#include "sound/sound_fixture.h"

#include <filesystem>

namespace sound_test {
namespace {

TEST_F(SoundTest, ALoadedSoundPlaysOnceAtItsOwnRateFullVolumeCentred) {
  // 0.2 s of 440 Hz at 22050 Hz: played at any other rate it would be heard at another pitch
  // and for another time.
  PHandle once = pLoadSound(Tone("once.wav", 440, 0.2, 22050).c_str());
  PHandle looped = pLoadSound(Tone("looped.wav", 660, 0.1).c_str());
  int channel = pPlaySound(once);
  EXPECT_GT(channel, 0);
  Wait(0.3);
  EXPECT_EQ(pChannelPlaying(channel), 0);
  Wait(kGap);
  // Looping set before the first play holds for that play.
  pLoopSound(looped);
  channel = pPlaySound(looped);
  Wait(0.35);
  EXPECT_EQ(pChannelPlaying(channel), 1);
  pStopChannel(channel);
  Wait(kGap);
  // Full volume and centre as the library plays them.
  double library_settle = PlayInLibrary(once, 100, 50);
  WaveRecording out = Finish();
  auto segments = out.Segments();
  ASSERT_EQ(segments.size(), 3u);
  EXPECT_NEAR(out.Seconds(segments[0].end - segments[0].begin), 0.2, 0.02);
  Segment s = out.Inner(segments[0]);
  EXPECT_NEAR(out.ToneFrequency(0, s), 440, 440 * 0.01);
  EXPECT_NEAR(out.Rms(0, s), out.Rms(1, s), out.Rms(0, s) * 0.01);
  ExpectSameLevels(out, segments[0], segments[2], 0, 0, library_settle);
  EXPECT_GT(out.Seconds(segments[1].end - segments[1].begin), 0.3);
}

TEST_F(SoundTest, SoundPitchIsClampedAndHeardFromTheNextPlayOnly) {
  struct Case {
    int asked, stored;
  };
  const Case cases[] = {{50, 100}, {99, 100}, {100, 100}, {22050, 22050}, {100000, 100000}, {200000, 100000}};
  PHandle table = pLoadSound(Tone("table.wav", 440, 0.1).c_str());
  for (const Case& c : cases) {
    pSoundPitch(table, c.asked);
    EXPECT_EQ(reinterpret_cast<pelm::Sound*>(table)->frequency, c.stored) << c.asked;
  }

  PHandle sound = pLoadSound(Tone("pitch.wav", 500, 1).c_str());
  int first = pPlaySound(sound);
  Wait(kPlay / 2);
  pSoundPitch(sound, 200000);  // 100000 Hz: 100000 / 48000 times the tone
  Wait(kPlay / 2);
  pStopChannel(first);
  Wait(kGap);
  int second = pPlaySound(sound);
  Wait(kPlay);
  pStopChannel(second);
  WaveRecording out = Finish();
  auto segments = out.Segments();
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_NEAR(out.ToneFrequency(0, out.Inner(segments[0])), 500, 5);
  double heard = 500.0 * 100000 / 48000;
  EXPECT_NEAR(out.ToneFrequency(0, out.Inner(segments[1])), heard, heard * 0.01);
}

// Each play through the engine is followed by the library's own play with the volume and pan
// the engine should have sent.
TEST_F(SoundTest, SoundVolumeAndPanAreHeardAtThePlay) {
  struct Case {
    float volume, pan;
    int library_volume, library_pan;
  };
  // Not numbers clamp: NaN to the low end, infinities to the nearer one.
  const float nan = std::nanf(""), inf = INFINITY;
  const Case cases[] = {{0.5f, 0, 50, 50}, {7, 0, 100, 50},      {1, -1, 100, 0},   {1, -3, 100, 0},
                        {1, 1, 100, 100},  {0.25f, 0.5f, 25, 75}, {inf, 0.5f, 100, 75}, {1, nan, 100, 0},
                        {1, inf, 100, 100}, {1, -inf, 100, 0}};
  PHandle sound = pLoadSound(Tone("a.wav", 1000, 1).c_str());
  std::vector<double> library_settle;
  for (const Case& c : cases) {
    pSoundVolume(sound, c.volume);
    pSoundPan(sound, c.pan);
    int channel = pPlaySound(sound);
    Wait(kPlay);
    pStopChannel(channel);
    Wait(kGap);
    library_settle.push_back(PlayInLibrary(sound, c.library_volume, c.library_pan));
  }
  // A volume of NaN or minus infinity is silence: the plays add no sound to the output.
  for (float volume : {nan, -inf}) {
    pSoundVolume(sound, volume);
    EXPECT_EQ(reinterpret_cast<pelm::Sound*>(sound)->volume, 0.0f);
    int channel = pPlaySound(sound);
    Wait(kPlay);
    pStopChannel(channel);
    Wait(kGap);
  }
  WaveRecording out = Finish();
  auto segments = out.Segments();
  ASSERT_EQ(segments.size(), 2 * std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i)
    ExpectSameLevels(out, segments[2 * i], segments[2 * i + 1], i, 0, library_settle[i]);
}

// Host names are Windows paths: either separator, any case.
TEST_F(SoundTest, HostFileNamesFindTheirFile) {
  std::filesystem::create_directories(audio_test::ScratchDirectory() + "/Media");
  std::filesystem::rename(Tone("step.wav", 440, 0.1), audio_test::ScratchDirectory() + "/Media/Step.wav");
  std::string name = audio_test::ScratchDirectory() + "\\MEDIA\\step.WAV";
  PHandle sound = pLoadSound(name.c_str());
  EXPECT_EQ(reinterpret_cast<pelm::Sound*>(sound)->frequency, 48000);
  EXPECT_GT(pPlayMusic(name.c_str()), 0);
}

}  // namespace
}  // namespace sound_test
