// Radiance RGBE (.hdr): a text header ending in an empty line, the resolution line, then
// scanlines flat or in the adaptive run-length form. Texels become linear 8-bit values clamped
// to [0, 1], as an A32B32G32R32F image converted to A8R8G8B8.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gpukit/image_decoders.h"

namespace pgpukit {
namespace {

constexpr std::size_t kMaxHeader = 64 * 1024;
// A run is two bytes for up to 127 bytes of one channel of four.
constexpr std::uint64_t kRleRatio = 128;

// The next line without its end, from `at`; false past the data or a header this long.
bool Line(const std::uint8_t* d, std::size_t size, std::size_t* at, std::string* line) {
  line->clear();
  while (*at < size && *at < kMaxHeader) {
    const char c = static_cast<char>(d[(*at)++]);
    if (c == '\n') return true;
    line->push_back(c);
  }
  return false;
}

std::uint32_t Texel(const std::uint8_t* rgbe) {
  if (rgbe[3] == 0) return 0xFF000000u;
  const float f = std::ldexp(1.0f, int{rgbe[3]} - (128 + 8));
  return 0xFF000000u | UnitFloatToByte(rgbe[0] * f) << 16 | UnitFloatToByte(rgbe[1] * f) << 8 |
         UnitFloatToByte(rgbe[2] * f);
}

}  // namespace

bool DecodeRadiance(const std::uint8_t* data, std::size_t size, bool header_only, DecodedImage* out) {
  *out = DecodedImage{};
  if (!data || size < 2 || data[0] != '#' || data[1] != '?') return false;
  std::size_t at = 0;
  std::string line;
  if (!Line(data, size, &at, &line)) return false;
  for (;;) {
    if (!Line(data, size, &at, &line)) return false;
    if (line.empty()) break;
    if (line.rfind("FORMAT=", 0) == 0 && line != "FORMAT=32-bit_rle_rgbe") return false;
  }
  if (!Line(data, size, &at, &line)) return false;
  char y_sign = 0;
  unsigned long h = 0, w = 0;
  {
    char ys = 0, yaxis = 0, xs = 0, xaxis = 0;
    int used = 0;
    if (std::sscanf(line.c_str(), "%c%c %lu %c%c %lu%n", &ys, &yaxis, &h, &xs, &xaxis, &w, &used) != 6 ||
        used != static_cast<int>(line.size()) || yaxis != 'Y' || xaxis != 'X' || xs != '+' ||
        (ys != '-' && ys != '+'))
      return false;
    y_sign = ys;
  }
  if (w == 0 || h == 0 || w > kMaxImageEdge || h > kMaxImageEdge) return false;
  const std::uint64_t flat_bytes = std::uint64_t{w} * h * 4;
  if (flat_bytes > size - at && !DecodedSizeAllowed(w, h, size, kRleRatio)) return false;
  out->width = static_cast<std::uint32_t>(w), out->height = static_cast<std::uint32_t>(h);
  if (header_only) return true;

  out->argb.resize(std::size_t{w} * h);
  std::vector<std::uint8_t> scan(w * 4);
  for (std::size_t y = 0; y < h; ++y) {
    const bool rle = w >= 8 && w < 32768 && at + 4 <= size && data[at] == 2 && data[at + 1] == 2 &&
                     (data[at + 2] & 0x80) == 0;
    if (rle) {
      if ((std::size_t{data[at + 2]} << 8 | data[at + 3]) != w) return false;
      at += 4;
      // Channel by channel: a count above 128 repeats the next byte, else that many bytes follow.
      for (std::size_t c = 0; c < 4; ++c) {
        std::size_t x = 0;
        while (x < w) {
          if (at >= size) return false;
          std::size_t count = data[at++];
          if (count > 128) {
            count -= 128;
            if (count > w - x || at >= size) return false;
            for (std::size_t k = 0; k < count; ++k) scan[(x++) * 4 + c] = data[at];
            ++at;
          } else {
            if (count == 0 || count > w - x || at + count > size) return false;
            for (std::size_t k = 0; k < count; ++k) scan[(x++) * 4 + c] = data[at++];
          }
        }
      }
    } else {
      if (at + w * 4 > size) return false;
      std::memcpy(scan.data(), data + at, w * 4);
      at += w * 4;
    }
    std::uint32_t* row = out->argb.data() + (y_sign == '-' ? y : h - 1 - y) * w;
    for (std::size_t x = 0; x < w; ++x) row[x] = Texel(&scan[x * 4]);
  }
  return true;
}

}  // namespace pgpukit
