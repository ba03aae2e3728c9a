#include "audio/wave_recording.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace audio_test {

WaveRecording::WaveRecording(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return;
  if (info.channels == 2) {
    rate_ = info.samplerate;
    samples_.resize(static_cast<size_t>(info.frames) * 2);
    frames_ = static_cast<long>(sf_readf_float(file, samples_.data(), info.frames));
  }
  sf_close(file);
}

std::vector<Segment> WaveRecording::Segments(double threshold, double gap_seconds) const {
  std::vector<Segment> segments;
  if (rate_ == 0) return segments;
  const long window = rate_ / 200;
  const long gap = static_cast<long>(gap_seconds * rate_);
  for (long start = 0; start + window <= frames_; start += window) {
    Segment w{start, start + window};
    if (std::max(Rms(0, w), Rms(1, w)) < threshold) continue;
    if (!segments.empty() && start - segments.back().end < gap)
      segments.back().end = w.end;
    else
      segments.push_back(w);
  }
  return segments;
}

Segment WaveRecording::Inner(const Segment& segment, double trim_seconds) const {
  long trim = static_cast<long>(trim_seconds * rate_);
  return Segment{segment.begin + trim, std::max(segment.begin + trim, segment.end - trim)};
}

Segment WaveRecording::Skip(const Segment& segment, double seconds) const {
  long skip = static_cast<long>(seconds * rate_);
  return Segment{std::min(segment.begin + skip, segment.end), segment.end};
}

double WaveRecording::Rms(int channel, const Segment& segment) const {
  if (segment.end <= segment.begin) return 0;
  double sum = 0;
  for (long i = segment.begin; i < segment.end; ++i) sum += At(channel, i) * At(channel, i);
  return std::sqrt(sum / static_cast<double>(segment.end - segment.begin));
}

double WaveRecording::ToneFrequency(int channel, const Segment& segment) const {
  // Times of the upward zero crossings, interpolated between frames.
  double first = -1, last = -1;
  int crossings = 0;
  for (long i = segment.begin + 1; i < segment.end; ++i) {
    double a = At(channel, i - 1), b = At(channel, i);
    if (a < 0 && b >= 0) {
      double t = static_cast<double>(i - 1) + a / (a - b);
      if (first < 0) first = t;
      last = t;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  return (crossings - 1) * rate_ / (last - first);
}

}  // namespace audio_test
