// Any bytes as a sound file: decoding fails or gives whole frames of one or two channels.
#include <cstdlib>

#include "platform/audio/sound_file.h"

// Debian's libvorbis leaks its info block when a damaged Ogg stream fails to open; that is
// theirs, not a finding of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libvorbis.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  paudio::DecodedSound sound;
  if (paudio::DecodeSoundMemory(data, size, sound)) {
    if (sound.channels < 1 || sound.channels > 2 || sound.frequency <= 0 || sound.frames.empty() ||
        sound.frames.size() % static_cast<std::size_t>(sound.channels) != 0)
      std::abort();
  }
  return 0;
}
