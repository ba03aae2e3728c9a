#include <sndfile.h>

#include <climits>

#include "platform/audio/sound_file.h"

namespace paudio {

bool DecodeSoundFile(const char* path, DecodedSound& sound) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path, SFM_READ, &info);
  if (file == nullptr) return false;
  bool ok = (info.channels == 1 || info.channels == 2) && info.samplerate > 0;
  sound.channels = info.channels;
  sound.frequency = info.samplerate;
  sound.frames.clear();
  if (ok) {
    // The frame count of compressed files (MP3 above all) is an estimate, so read to the end
    // rather than trusting it.
    constexpr sf_count_t kChunkFrames = 16384;
    size_t used = 0;
    for (;;) {
      sound.frames.resize(used + static_cast<size_t>(kChunkFrames * info.channels));
      sf_count_t got = sf_readf_short(file, sound.frames.data() + used, kChunkFrames);
      if (got <= 0) break;
      used += static_cast<size_t>(got * info.channels);
      // OpenAL takes the byte size as an int.
      if (used > INT_MAX / sizeof(int16_t) - static_cast<size_t>(kChunkFrames * 2)) {
        ok = false;
        break;
      }
    }
    sound.frames.resize(used);
    ok = ok && used > 0;
  }
  sf_close(file);
  if (!ok) sound.frames = {};
  return ok;
}

}  // namespace paudio
