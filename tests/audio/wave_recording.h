// What OpenAL Soft's wave writer recorded, read back with libsndfile, and the measures the
// tests take of it.
#pragma once

#include <string>
#include <vector>

namespace audio_test {

// A stretch of output, in frames, where something was heard.
struct Segment {
  long begin = 0, end = 0;
};

class WaveRecording {
 public:
  explicit WaveRecording(const std::string& path);

  int rate() const { return rate_; }
  long frames() const { return frames_; }
  double Seconds(long frames) const { return static_cast<double>(frames) / rate_; }

  // Stretches louder than `threshold` (RMS of 5 ms windows, either channel), split where
  // at least `gap_seconds` are quiet.
  std::vector<Segment> Segments(double threshold = 0.01, double gap_seconds = 0.025) const;
  // The middle of a segment, without the `trim_seconds` where the sound starts and stops.
  Segment Inner(const Segment& segment, double trim_seconds = 0.015) const;
  // The segment without its first `seconds`: what was heard once a play's set-up had settled.
  Segment Skip(const Segment& segment, double seconds) const;

  // channel 0 left, 1 right.
  double Rms(int channel, const Segment& segment) const;
  // The frequency of a pure tone, from its zero crossings.
  double ToneFrequency(int channel, const Segment& segment) const;

 private:
  double At(int channel, long frame) const {
    return samples_[static_cast<size_t>(frame) * 2 + static_cast<size_t>(channel)];
  }

  int rate_ = 0;
  long frames_ = 0;
  std::vector<float> samples_;  // interleaved stereo
};

}  // namespace audio_test
