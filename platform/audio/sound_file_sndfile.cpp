#include <sndfile.h>

#include <climits>
#include <cstring>

#include "platform/audio/sound_file.h"

namespace paudio {

namespace {

struct Memory {
  const unsigned char* data;
  sf_count_t size, at;
};

sf_count_t Length(void* user) { return static_cast<Memory*>(user)->size; }
sf_count_t Seek(sf_count_t offset, int whence, void* user) {
  auto* m = static_cast<Memory*>(user);
  const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->at : m->size;
  if (offset < -base || offset > m->size - base) return -1;
  m->at = base + offset;
  return m->at;
}
sf_count_t Read(void* out, sf_count_t count, void* user) {
  auto* m = static_cast<Memory*>(user);
  if (count < 0) return 0;
  const sf_count_t n = count < m->size - m->at ? count : m->size - m->at;
  std::memcpy(out, m->data + m->at, static_cast<size_t>(n));
  m->at += n;
  return n;
}
sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
sf_count_t Tell(void* user) { return static_cast<Memory*>(user)->at; }

bool Decode(SNDFILE* file, const SF_INFO& info, DecodedSound& sound) {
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

}  // namespace

bool DecodeSoundFile(const char* path, DecodedSound& sound) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path, SFM_READ, &info);
  if (file == nullptr) return false;
  return Decode(file, info, sound);
}

bool DecodeSoundMemory(const void* data, std::size_t size, DecodedSound& sound) {
  if (data == nullptr || size == 0) return false;
  Memory memory{static_cast<const unsigned char*>(data), static_cast<sf_count_t>(size), 0};
  SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
  SF_INFO info{};
  SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &memory);
  if (file == nullptr) return false;
  return Decode(file, info, sound);
}

}  // namespace paudio
