// What a play sounds like, read back from OpenAL Soft's wave writer.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <vector>

#include "audio/sound_fixtures.h"
#include "audio/wave_output.h"
#include "platform/audio/audio.h"

namespace audio_test {
namespace {

constexpr double kPlay = 0.15;  // seconds each play is heard
constexpr double kGap = 0.06;   // quiet between plays, long enough to split segments

// Plays `sample` once per entry of `setups`, each for kPlay seconds, then stops it. Returns how
// long each set-up took in the output: until then a play may still sound as it started.
template <class Setup>
std::vector<double> PlayEach(int sample, int count, Setup setup) {
  std::vector<double> settle;
  for (int i = 0; i < count; ++i) {
    int channel = 0;
    settle.push_back(Timed([&] { channel = setup(i, sample); }).Seconds());
    EXPECT_GT(channel, 0);
    Wait(kPlay);
    paudio::Channel_Stop(channel);
    Wait(kGap);
  }
  return settle;
}

int Play2D(int sample) { return paudio::Sample_Play(sample, 1, 0, 1); }

int Play3DAt(int sample, float x, float y, float z, const paudio::Vector* velocity = nullptr) {
  paudio::Vector at{x, y, z};
  return paudio::Sample_Play3D(sample, 1, 0, 1, &at, velocity);
}

double Mid(const WaveRecording& out, const Segment& s) {
  return std::hypot(out.Rms(0, s), out.Rms(1, s));
}

TEST(Playback, EachFormatPlaysItsToneAtItsOwnRate) {
  struct Case {
    const char* name;
    int format, rate;
    double hertz;
  };
  const Case cases[] = {
      {"tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 440},
      {"tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 550},
      {"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 48000, 660},
      {"tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 32000, 770},
  };
  WaveSession session;
  int samples[4];
  for (int i = 0; i < 4; ++i) {
    const Case& c = cases[i];
    std::string path = WriteSoundFile(c.name, c.format, c.rate, 1, 0.5, [&](int, double t) {
      return static_cast<float>(0.5 * std::sin(2 * M_PI * c.hertz * t));
    });
    samples[i] = paudio::Sample_LoadFile(path.c_str(), 1, nullptr);
    ASSERT_GT(samples[i], 0) << c.name;
    EXPECT_EQ(paudio::Sample_GetFileFrequency(samples[i]), c.rate) << c.name;
  }
  for (int sample : samples) PlayEach(sample, 1, [](int, int s) { return Play2D(s); });
  WaveRecording out = session.Finish();
  auto segments = out.Segments();
  ASSERT_EQ(segments.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    Segment s = out.Inner(segments[i], 0.04);  // past MP3's encoder delay
    EXPECT_NEAR(out.ToneFrequency(0, s), cases[i].hertz, cases[i].hertz * 0.01) << cases[i].name;
  }
}

TEST(Playback, PanMovesAMonoSampleBetweenTheSpeakers) {
  WaveSession session;
  int sample = paudio::Sample_LoadFile(WriteTone("a.wav", 440, 1).c_str(), 1, nullptr);
  const int pans[] = {0, 25, 50, 75, 100, 50};
  auto settle = PlayEach(sample, 6, [&](int i, int s) {
    if (i == 5) {
      // A 2D play goes with the listener, wherever it stands and looks.
      paudio::Vector away{40, 0, 30}, turned{1, 0, 0};
      paudio::Listener_SetParameters(&away, &turned, nullptr, nullptr);
    }
    int channel = Play2D(s);
    paudio::Channel_SetPan(channel, pans[i]);
    return channel;
  });
  WaveRecording out = session.Finish();
  auto segments = out.Segments();
  ASSERT_EQ(segments.size(), 6u);
  double left[6], right[6];
  for (int i = 0; i < 6; ++i) {
    Segment s = out.Inner(out.Skip(segments[i], settle[i]));
    left[i] = out.Rms(0, s);
    right[i] = out.Rms(1, s);
  }
  EXPECT_LT(right[0], left[0] * 0.01);
  EXPECT_LT(left[4], right[4] * 0.01);
  EXPECT_NEAR(left[2], right[2], left[2] * 0.02);
  EXPECT_GT(left[1], 2 * right[1]);
  EXPECT_GT(right[3], 2 * left[3]);
  EXPECT_NEAR(left[5], left[2], left[2] * 0.02);
  EXPECT_NEAR(right[5], right[2], right[2] * 0.02);
}

TEST(Playback, VolumeScalesTheAmplitudeLinearly) {
  WaveSession session;
  int sample = paudio::Sample_LoadFile(WriteTone("a.wav", 440, 1).c_str(), 1, nullptr);
  const int volumes[] = {100, 50, 25};
  auto settle = PlayEach(sample, 3, [&](int i, int s) {
    int channel = Play2D(s);
    paudio::Channel_SetVolume(channel, volumes[i]);
    return channel;
  });
  // A change while playing is heard at once.
  int channel = 0;
  Heard started = Timed([&] { channel = Play2D(sample); });
  Wait(kPlay);
  Heard silenced = Timed([&] { paudio::Channel_SetVolume(channel, 0); });
  Wait(kPlay);
  EXPECT_EQ(paudio::Channel_Status(channel), paudio::kPlaying);
  WaveRecording out = session.Finish();
  auto segments = out.Segments();
  ASSERT_EQ(segments.size(), 4u);
  auto level = [&](int i) { return Mid(out, out.Inner(out.Skip(segments[i], settle[i]))); };
  double full = level(0);
  EXPECT_GT(full, 0.2);
  EXPECT_NEAR(level(1) / full, 0.5, 0.02);
  EXPECT_NEAR(level(2) / full, 0.25, 0.02);
  ExpectHeardBetween(out.Seconds(segments[3].end - segments[3].begin), started, silenced);
}

TEST(Playback, FrequencySetsThePitchAgainstTheFileRate) {
  WaveSession session;
  int sample = paudio::Sample_LoadFile(WriteTone("a.wav", 440, 1, 22050).c_str(), 1, nullptr);
  const int hertz[] = {22050, 44100, 11025, 100000};
  auto settle = PlayEach(sample, 4, [&](int i, int s) {
    int channel = Play2D(s);
    paudio::Channel_SetFrequency(channel, hertz[i]);
    return channel;
  });
  WaveRecording out = session.Finish();
  auto segments = out.Segments();
  ASSERT_EQ(segments.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    double expected = 440.0 * hertz[i] / 22050;
    EXPECT_NEAR(out.ToneFrequency(0, out.Inner(out.Skip(segments[i], settle[i]))), expected,
                expected * 0.01)
        << hertz[i];
  }
}

TEST(Playback, PauseSilencesAndResumeGoesOnWhereItStopped) {
  WaveSession session;
  int sample = paudio::Sample_LoadFile(WriteTone("a.wav", 440, 0.5).c_str(), 1, nullptr);
  int channel = 0;
  Heard started = Timed([&] { channel = paudio::Sample_Play(sample, 0, 0, 1); });
  Wait(0.1);
  paudio::Channel_Pause(channel, 0);  // already playing: must not start again
  Wait(0.05);
  Heard paused = Timed([&] { paudio::Channel_Pause(channel, 1); });
  EXPECT_EQ(paudio::Channel_Status(channel), paudio::kPaused);
  Wait(0.2);
  EXPECT_EQ(paudio::Channel_Status(channel), paudio::kPaused);
  Heard resumed = Timed([&] { paudio::Channel_Pause(channel, 0); });
  EXPECT_EQ(paudio::Channel_Status(channel), paudio::kPlaying);
  Wait(0.5);
  EXPECT_EQ(paudio::Channel_Status(channel), paudio::kNone);  // ended by itself
  WaveRecording out = session.Finish();
  auto segments = out.Segments();
  ASSERT_EQ(segments.size(), 2u);
  double heard = out.Seconds(segments[0].end - segments[0].begin) +
                 out.Seconds(segments[1].end - segments[1].begin);
  EXPECT_NEAR(heard, 0.5, 2 * kEdgeSeconds);
  ExpectHeardBetween(out.Seconds(segments[0].end - segments[0].begin), started, paused);
  ExpectHeardBetween(out.Seconds(segments[1].begin - segments[0].end), paused, resumed);
}

TEST(Playback, StopEndsTheChannelAndItsIdThenNamesNothing) {
  WaveSession session;
  int sample = paudio::Sample_LoadFile(WriteTone("a.wav", 440, 0.2).c_str(), 1, nullptr);
  int stopped = 0;
  Heard started = Timed([&] { stopped = paudio::Sample_Play(sample, 1, 0, 1); });
  Wait(0.1);
  EXPECT_EQ(paudio::Channel_Stop(stopped), 0);
  EXPECT_EQ(paudio::Channel_Status(stopped), paudio::kNone);
  // None of these may bring it back or reach the play that now uses its source.
  int next = paudio::Sample_Play(sample, 1, 0, 1);
  EXPECT_GT(next, stopped);
  paudio::Channel_Pause(stopped, 0);
  paudio::Channel_SetVolume(stopped, 0);
  paudio::Channel_SetPan(stopped, 0);
  paudio::Channel_SetFrequency(stopped, 100);
  paudio::Channel_SetLoop(stopped, 0);
  paudio::Channel_Pause(stopped, 1);
  paudio::Channel_Stop(stopped);
  EXPECT_EQ(paudio::Channel_Status(stopped), paudio::kNone);
  EXPECT_EQ(paudio::Channel_Status(next), paudio::kPlaying);
  Wait(0.3);  // past the sample's length: the loop still holds
  Heard ended = Timed([&] { paudio::Channel_Stop(next); });
  Wait(0.1);
  WaveRecording out = session.Finish();
  auto segments = out.Segments();
  ASSERT_EQ(segments.size(), 1u);  // the second play follows the first without a gap
  ExpectHeardBetween(out.Seconds(segments[0].end - segments[0].begin), started, ended);
  Segment s = out.Inner(segments[0]);
  EXPECT_NEAR(out.ToneFrequency(0, s), 440, 4.4);
  EXPECT_NEAR(out.Rms(0, s), out.Rms(1, s), 0.02 * out.Rms(0, s));
  EXPECT_GT(out.Seconds(out.frames() - segments[0].end), 0.07);
}

TEST(Playback, AStereoFileKeepsItsChannelsAndPanMovesThemToOneSide) {
  WaveSession session;
  std::string path = WriteSoundFile(
      "stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 1, [](int c, double t) {
        return static_cast<float>(0.5 * std::sin(2 * M_PI * (c == 0 ? 440 : 660) * t));
      });
  int sample = paudio::Sample_LoadFile(path.c_str(), 1, nullptr);
  ASSERT_GT(sample, 0);
  const int pans[] = {50, 100, 0};
  auto settle = PlayEach(sample, 3, [&](int i, int s) {
    int channel = Play2D(s);
    paudio::Channel_SetPan(channel, pans[i]);
    return channel;
  });
  WaveRecording out = session.Finish();
  auto segments = out.Segments();
  ASSERT_EQ(segments.size(), 3u);
  auto settled = [&](int i) { return out.Inner(out.Skip(segments[i], settle[i])); };
  Segment centre = settled(0);
  EXPECT_NEAR(out.ToneFrequency(0, centre), 440, 4.4);
  EXPECT_NEAR(out.ToneFrequency(1, centre), 660, 6.6);
  EXPECT_NEAR(out.Rms(0, centre), out.Rms(1, centre), 0.02 * out.Rms(0, centre));
  Segment right = settled(1), left = settled(2);
  EXPECT_LT(out.Rms(0, right), 0.01 * out.Rms(1, right));
  EXPECT_LT(out.Rms(1, left), 0.01 * out.Rms(0, left));
}

TEST(Playback, DistanceAttenuatesByInverseDistanceWithTheRolloff) {
  WaveSession session;
  int sample = paudio::Sample_LoadFile(WriteTone("a.wav", 440, 1).c_str(), 1, nullptr);
  struct Case {
    float rolloff, distance, listener_z;
  };
  const Case cases[] = {{1, 1, 0}, {1, 2, 0},    {1, 4, 0}, {0.5f, 4, 0},
                        {0, 8, 0}, {1, 0.5f, 0}, {1, 2, 10}};
  PlayEach(sample, 7, [&](int i, int s) {
    paudio::Vector listener{0, 0, cases[i].listener_z};
    paudio::Listener_SetParameters(&listener, nullptr, nullptr, nullptr);
    paudio::Listener_SetRolloffFactor(cases[i].rolloff);
    return Play3DAt(s, 0, 0, cases[i].listener_z + cases[i].distance);
  });
  paudio::Vector origin{0, 0, 0};
  paudio::Listener_SetParameters(&origin, nullptr, nullptr, nullptr);
  // A new rolloff reaches a play already going.
  paudio::Listener_SetRolloffFactor(1);
  int channel = 0;
  Heard started = Timed([&] { channel = Play3DAt(sample, 0, 0, 4); });
  Wait(kPlay);
  Heard changed = Timed([&] { paudio::Listener_SetRolloffFactor(0); });
  Wait(kPlay);
  paudio::Channel_Stop(channel);
  Wait(kGap);
  WaveRecording out = session.Finish();
  auto segments = out.Segments();
  ASSERT_EQ(segments.size(), 8u);
  double near = Mid(out, out.Inner(segments[0]));
  for (int i = 0; i < 7; ++i) {
    double d = std::max(1.0f, cases[i].distance);
    double expected = 1 / (1 + cases[i].rolloff * (d - 1));
    EXPECT_NEAR(Mid(out, out.Inner(segments[i])) / near, expected, 0.02) << i;
  }
  // Before and after the change, each as far as the calls place it.
  Segment both = segments[7];
  Segment before{both.begin, out.Skip(both, changed.from - started.to).begin};
  Segment after = out.Skip(both, changed.to - started.from);
  EXPECT_NEAR(Mid(out, out.Inner(before)) / near, 0.25, 0.02);
  EXPECT_NEAR(Mid(out, out.Inner(after)) / near, 1, 0.02);
}

TEST(Playback, LeftHandedPositionsAreHeardOnTheRightSide) {
  WaveSession session;
  int sample = paudio::Sample_LoadFile(WriteTone("a.wav", 440, 1).c_str(), 1, nullptr);
  paudio::Vector default_front, default_top;
  ASSERT_EQ(paudio::Listener_GetParameters(nullptr, &default_front, &default_top, nullptr), 0);
  // Looking along +x with y up, a left-handed listener has -z on its right.
  paudio::Vector along_x{1, 0, 0};
  struct Case {
    const paudio::Vector* front;
    float x, z;
    bool right;
  };
  const Case cases[] = {{nullptr, 3, 0, true},
                        {nullptr, -3, 0, false},
                        {&along_x, 0, -3, true},
                        {&along_x, 0, 3, false}};
  PlayEach(sample, 4, [&](int i, int s) {
    paudio::Listener_SetParameters(nullptr, cases[i].front ? cases[i].front : &default_front,
                                   nullptr, nullptr);
    return Play3DAt(s, cases[i].x, 0, cases[i].z);
  });
  WaveRecording out = session.Finish();
  auto segments = out.Segments();
  ASSERT_EQ(segments.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    Segment s = out.Inner(segments[i]);
    double near = cases[i].right ? out.Rms(1, s) : out.Rms(0, s);
    double far = cases[i].right ? out.Rms(0, s) : out.Rms(1, s);
    EXPECT_LT(far, 0.01 * near) << i;
  }
}

TEST(Playback, AStereoFilePlaysIn3DToo) {
  WaveSession session;
  std::string path = WriteSoundFile(
      "stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 1,
      [](int, double t) { return static_cast<float>(0.5 * std::sin(2 * M_PI * 440 * t)); });
  int sample = paudio::Sample_LoadFile(path.c_str(), 1, nullptr);
  PlayEach(sample, 2, [](int i, int s) { return Play3DAt(s, 0, 0, i == 0 ? 1.0f : 4.0f); });
  WaveRecording out = session.Finish();
  auto segments = out.Segments();
  ASSERT_EQ(segments.size(), 2u);
  double near = Mid(out, out.Inner(segments[0]));
  EXPECT_GT(near, 0.1);
  EXPECT_NEAR(Mid(out, out.Inner(segments[1])) / near, 0.25, 0.02);
}

TEST(Playback, DopplerShiftFollowsTheDopplerAndDistanceFactors) {
  WaveSession session;
  int sample = paudio::Sample_LoadFile(WriteTone("a.wav", 440, 1).c_str(), 1, nullptr);
  // A source coming straight at the listener at speed v is heard at f c / (c - v), where c is
  // the speed of sound in units: 343.3 m/s over the metres a unit stands for.
  struct Case {
    float doppler, distance_factor, speed;
  };
  const Case cases[] = {{1, 1, 34.33f}, {0, 1, 34.33f}, {1, 10, 3.433f}, {2, 1, 34.33f}};
  PlayEach(sample, 4, [&](int i, int s) {
    paudio::Listener_SetDopplerFactor(cases[i].doppler);
    paudio::Listener_SetDistanceFactor(cases[i].distance_factor);
    paudio::Vector towards{0, 0, -cases[i].speed};
    return Play3DAt(s, 0, 0, 2, &towards);
  });
  WaveRecording out = session.Finish();
  auto segments = out.Segments();
  ASSERT_EQ(segments.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    double c = 343.3 / cases[i].distance_factor;
    double v = cases[i].doppler * cases[i].speed;
    double expected = 440 * c / (c - v);
    EXPECT_NEAR(out.ToneFrequency(0, out.Inner(segments[i])), expected, expected * 0.01) << i;
  }
}

}  // namespace
}  // namespace audio_test
