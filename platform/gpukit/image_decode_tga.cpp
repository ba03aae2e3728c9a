// Truevision TGA: colour-mapped, true-colour and grey images, raw or run-length encoded, 8 to
// 32 bits, with either origin. The format has no signature, so the header is checked closely
// before anything is taken as a TGA.
#include <algorithm>
#include <cstring>

#include "platform/gpukit/image_decoders.h"

namespace pgpukit {
namespace {

// A run packet is one byte and one pixel for up to 128 pixels.
constexpr std::uint64_t kRleRatio = 512;

struct Header {
  std::uint32_t id_length, map_type, type, map_first, map_length, map_bits;
  std::uint32_t width, height, bits, descriptor;
};

std::uint32_t Expand5(std::uint32_t v) { return (v << 3) | (v >> 2); }

// One stored pixel of `bytes` bytes as ARGB. 16-bit pixels carry alpha in their top bit when
// the header gives them an attribute bit.
std::uint32_t Pixel(const std::uint8_t* p, std::uint32_t bytes, bool grey, bool alpha16) {
  switch (bytes) {
    case 1: return grey ? 0xFF000000u | p[0] * 0x010101u : p[0];
    case 2: {
      const std::uint32_t v = ReadU16(p);
      const std::uint32_t a = alpha16 ? (v & 0x8000 ? 0xFFu : 0u) : 0xFFu;
      if (grey) return std::uint32_t{p[1]} << 24 | p[0] * 0x010101u;  // grey and alpha
      return a << 24 | Expand5((v >> 10) & 31) << 16 | Expand5((v >> 5) & 31) << 8 | Expand5(v & 31);
    }
    case 3: return 0xFF000000u | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
    default: return ReadU32(p);
  }
}

bool ReadHeader(const std::uint8_t* d, std::size_t size, Header* h) {
  if (size < 18) return false;
  *h = {d[0], d[1], d[2], ReadU16(d + 3), ReadU16(d + 5), d[7], ReadU16(d + 12), ReadU16(d + 14), d[16], d[17]};
  if (h->map_type > 1 || h->width == 0 || h->height == 0) return false;
  const std::uint32_t base = h->type & ~8u;
  if ((h->type & ~11u) != 0 || base == 0) return false;  // 1, 2, 3, 9, 10, 11
  if (base == 1) {
    if (h->map_type != 1 || (h->bits != 8 && h->bits != 16) || h->map_length == 0) return false;
    if (h->map_bits != 15 && h->map_bits != 16 && h->map_bits != 24 && h->map_bits != 32) return false;
  } else if (base == 2) {
    if (h->bits != 15 && h->bits != 16 && h->bits != 24 && h->bits != 32) return false;
  } else if (h->bits != 8 && h->bits != 16) {
    return false;
  }
  if (h->map_type == 1 && base != 1 && h->map_bits != 15 && h->map_bits != 16 && h->map_bits != 24 &&
      h->map_bits != 32)
    return false;
  return h->width <= kMaxImageEdge && h->height <= kMaxImageEdge;
}

}  // namespace

bool DecodeTga(const std::uint8_t* data, std::size_t size, bool header_only, DecodedImage* out) {
  *out = DecodedImage{};
  Header h;
  if (!data || !ReadHeader(data, size, &h)) return false;
  const bool rle = (h.type & 8) != 0;
  const bool mapped = (h.type & 7) == 1, grey = (h.type & 7) == 3;
  const std::uint32_t bytes = (h.bits + 7) / 8;
  const std::uint32_t map_bytes = h.map_type ? (h.map_bits + 7) / 8 : 0;
  const std::size_t map_at = 18 + std::size_t{h.id_length};
  std::size_t at = map_at + std::size_t{h.map_length} * map_bytes;
  const std::uint64_t pixels = std::uint64_t{h.width} * h.height;
  if (at > size) return false;
  if (rle ? !DecodedSizeAllowed(h.width, h.height, size, kRleRatio) : at + pixels * bytes > size) return false;
  out->width = h.width, out->height = h.height;
  if (header_only) return true;

  const bool alpha16 = (h.descriptor & 15) >= 1;
  std::vector<std::uint32_t> map;
  if (mapped) {
    map.resize(h.map_length);
    for (std::uint32_t i = 0; i < h.map_length; ++i)
      map[i] = Pixel(data + map_at + std::size_t{i} * map_bytes, map_bytes, false, alpha16);
  }
  auto colour = [&](const std::uint8_t* p) {
    if (!mapped) return Pixel(p, bytes, grey, alpha16);
    const std::uint32_t index = (bytes == 1 ? p[0] : ReadU16(p)) - h.map_first;
    return index < map.size() ? map[index] : 0xFF000000u;
  };

  // Pixels in file order, then placed by the origin bits.
  std::vector<std::uint32_t> stored(pixels);
  std::uint64_t n = 0;
  if (!rle) {
    for (; n < pixels; ++n, at += bytes) stored[n] = colour(data + at);
  } else {
    while (n < pixels) {
      if (at >= size) return false;  // the data ends before the image does
      const std::uint32_t packet = data[at++];
      const std::uint64_t count = std::min<std::uint64_t>((packet & 127) + 1, pixels - n);
      if (packet & 128) {
        if (at + bytes > size) return false;
        const std::uint32_t c = colour(data + at);
        at += bytes;
        for (std::uint64_t k = 0; k < count; ++k) stored[n++] = c;
      } else {
        if (at + count * bytes > size) return false;
        for (std::uint64_t k = 0; k < count; ++k, at += bytes) stored[n++] = colour(data + at);
      }
    }
  }
  const bool top = (h.descriptor & 0x20) != 0, right = (h.descriptor & 0x10) != 0;
  out->argb.resize(pixels);
  for (std::uint32_t y = 0; y < h.height; ++y) {
    const std::uint32_t* src = stored.data() + std::size_t{top ? y : h.height - 1 - y} * h.width;
    std::uint32_t* dst = out->argb.data() + std::size_t{y} * h.width;
    if (!right) std::memcpy(dst, src, std::size_t{h.width} * 4);
    else
      for (std::uint32_t x = 0; x < h.width; ++x) dst[x] = src[h.width - 1 - x];
  }
  return true;
}

}  // namespace pgpukit
