// Decoding a whole sound file into 16-bit PCM, the form the channels play from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace paudio {

struct DecodedSound {
  std::vector<int16_t> frames;  // interleaved, `channels` values a frame
  int channels = 0;             // 1 or 2
  int frequency = 0;            // the file's rate in Hz
};

// WAV, OGG, FLAC, MP3 and whatever else libsndfile reads. False for a missing or unreadable
// file, an empty one, and one with more than two channels.
bool DecodeSoundFile(const char* path, DecodedSound& sound);
// The same for a file's bytes held in memory.
bool DecodeSoundMemory(const void* data, std::size_t size, DecodedSound& sound);

}  // namespace paudio
