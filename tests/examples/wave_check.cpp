// wave_check: tests the sound an example played, as OpenAL Soft's wave writer recorded it.
//
//   wave_check <sound.wav> <least peak>
//
// Every channel must reach the least peak (0..1 of full scale) somewhere: the example's sound
// was played and mixed to both sides. The file is read with libsndfile; the peaks are printed.
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: wave_check <sound.wav> <least peak>\n", stderr);
    return 2;
  }
  SF_INFO info{};
  SNDFILE* file = sf_open(argv[1], SFM_READ, &info);
  if (file == nullptr) {
    std::printf("FAILED: cannot read %s (%s)\n", argv[1], sf_strerror(nullptr));
    return 1;
  }
  const double least = std::atof(argv[2]);
  std::vector<double> peaks(static_cast<std::size_t>(info.channels), 0.0);
  std::vector<float> block(4096 * static_cast<std::size_t>(info.channels));
  sf_count_t frames = 0, total = 0;
  while ((frames = sf_readf_float(file, block.data(), 4096)) > 0) {
    total += frames;
    for (sf_count_t f = 0; f < frames; ++f)
      for (int c = 0; c < info.channels; ++c)
        peaks[static_cast<std::size_t>(c)] =
            std::fmax(peaks[static_cast<std::size_t>(c)],
                      std::fabs(block[static_cast<std::size_t>(f * info.channels + c)]));
  }
  sf_close(file);
  int failures = 0;
  std::printf("%lld frames at %d Hz\n", static_cast<long long>(total), info.samplerate);
  for (int c = 0; c < info.channels; ++c) {
    const double peak = peaks[static_cast<std::size_t>(c)];
    std::printf("channel %d peak %.4f\n", c, peak);
    if (!(peak >= least)) {
      std::printf("FAILED: channel %d never reaches %.4f\n", c, least);
      ++failures;
    }
  }
  if (info.channels == 0 || total == 0) {
    std::printf("FAILED: nothing was recorded\n");
    ++failures;
  }
  if (failures == 0) std::printf("sound checks passed\n");
  return failures == 0 ? 0 : 1;
}
