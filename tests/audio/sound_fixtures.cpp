#include "audio/sound_fixtures.h"

#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <vector>

namespace audio_test {
namespace {

struct Scratch {
  std::string path;
  Scratch() {
    path = (std::filesystem::temp_directory_path() / ("pelm-audio-" + std::to_string(getpid())))
               .string();
    std::filesystem::create_directories(path);
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

const std::string& ScratchDirectory() {
  static Scratch scratch;
  return scratch.path;
}

std::string WriteSoundFile(const std::string& name, int format, int rate, int channels,
                           double seconds, const std::function<float(int, double)>& value) {
  std::string path = ScratchDirectory() + "/" + name;
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) return "";
  auto frames = static_cast<size_t>(seconds * rate);
  std::vector<float> data(frames * static_cast<size_t>(channels));
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      data[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
          value(c, static_cast<double>(i) / rate);
  sf_writef_float(file, data.data(), static_cast<sf_count_t>(frames));
  sf_close(file);
  return path;
}

std::string WriteTone(const std::string& name, double hertz, double seconds, int rate) {
  return WriteSoundFile(
      name, SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate, 1, seconds,
      [hertz](int, double t) { return static_cast<float>(0.5 * std::sin(2 * M_PI * hertz * t)); });
}

}  // namespace audio_test
