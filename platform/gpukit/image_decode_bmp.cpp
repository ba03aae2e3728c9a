// BMP in the forms Windows programs wrote: OS/2 and Windows headers (12, 40, 52, 56, 64, 108,
// 124 bytes), 1, 4 and 8-bit palettes, RLE4 and RLE8, 16 bits (5-5-5 or bit fields), 24 and 32
// bits, bottom-up or top-down rows.
#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/gpukit/image_decoders.h"

namespace pgpukit {
namespace {

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;
// RLE runs are two bytes for up to 255 pixels; deltas skip more, and rows left unwritten
// cost nothing, so allow some room beyond that.
constexpr std::uint64_t kRleRatio = 1024;

struct Header {
  std::uint32_t width = 0, height = 0;
  bool top_down = false;
  std::uint32_t bits = 0, compression = kRgb;
  std::uint32_t masks[4] = {};  // r, g, b, a
  std::uint32_t palette[256] = {};
  std::uint32_t colours = 0;
  std::size_t pixels = 0;  // offset of the pixel data
};

// One channel of a mask scaled to 8 bits.
std::uint32_t Channel(std::uint32_t pixel, std::uint32_t mask, std::uint32_t missing) {
  if (mask == 0) return missing;
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  const std::uint32_t v = (pixel & mask) >> shift;
  if (bits >= 8) return v >> (bits - 8);
  const std::uint32_t max = (1u << bits) - 1;
  return (v * 255 + max / 2) / max;
}

bool ReadHeader(const std::uint8_t* d, std::size_t size, Header* h) {
  if (size < 18 || d[0] != 'B' || d[1] != 'M') return false;
  const std::uint32_t offset = ReadU32(d + 10);
  const std::uint32_t header_size = ReadU32(d + 14);
  if (header_size < 12 || size < 14 + std::size_t{header_size}) return false;
  const std::uint8_t* info = d + 14;
  std::size_t palette_at = 14 + std::size_t{header_size};
  std::uint32_t entry_bytes = 4;
  std::int64_t height;
  if (header_size == 12) {  // OS/2 1.x: 16-bit sizes, 3-byte palette entries
    h->width = ReadU16(info + 4);
    height = static_cast<std::int16_t>(ReadU16(info + 6));
    h->bits = ReadU16(info + 10);
    entry_bytes = 3;
  } else {
    if (header_size < 40) return false;
    h->width = ReadU32(info + 4);
    height = static_cast<std::int32_t>(ReadU32(info + 8));
    h->bits = ReadU16(info + 14);
    h->compression = ReadU32(info + 16);
    h->colours = ReadU32(info + 32);
    if (header_size == 64 && h->compression > kRle4) return false;  // OS/2 2.x's Huffman and RLE24
    if (h->compression == kBitFields || h->compression == kAlphaBitFields) {
      const std::uint32_t count = h->compression == kAlphaBitFields ? 4 : 3;
      const std::uint8_t* masks = info + 40;
      if (header_size == 40) {  // the masks follow the header
        if (size < palette_at + 4 * count) return false;
        palette_at += 4 * count;
      } else if (header_size < 40 + 4 * count) {
        return false;
      }
      for (std::uint32_t i = 0; i < count; ++i) h->masks[i] = ReadU32(masks + 4 * i);
      if (header_size >= 56) h->masks[3] = ReadU32(info + 52);
    }
  }
  if (static_cast<std::int32_t>(h->width) <= 0 || height == 0 || height == INT32_MIN) return false;
  h->top_down = height < 0;
  h->height = static_cast<std::uint32_t>(height < 0 ? -height : height);
  if (h->width > kMaxImageEdge || h->height > kMaxImageEdge) return false;

  switch (h->compression) {
    case kRgb:
      if (h->bits != 1 && h->bits != 4 && h->bits != 8 && h->bits != 16 && h->bits != 24 && h->bits != 32)
        return false;
      break;
    case kRle8: if (h->bits != 8 || h->top_down) return false; break;
    case kRle4: if (h->bits != 4 || h->top_down) return false; break;
    case kBitFields:
    case kAlphaBitFields:
      if (h->bits != 16 && h->bits != 32) return false;
      break;
    default: return false;
  }
  if (h->bits == 16 && h->compression == kRgb) {
    h->masks[0] = 0x7C00, h->masks[1] = 0x03E0, h->masks[2] = 0x001F;
  }

  if (h->bits <= 8) {
    const std::uint32_t most = 1u << h->bits;
    std::uint32_t count = h->colours == 0 || h->colours > most ? most : h->colours;
    // Some writers leave the palette short of what the header says; read what is there.
    const std::size_t end = offset >= palette_at && offset <= size ? offset : size;
    if (palette_at > end) return false;
    count = static_cast<std::uint32_t>(std::min<std::size_t>(count, (end - palette_at) / entry_bytes));
    if (count == 0) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint8_t* e = d + palette_at + std::size_t{i} * entry_bytes;
      h->palette[i] = 0xFF000000u | std::uint32_t{e[2]} << 16 | std::uint32_t{e[1]} << 8 | e[0];
    }
    h->colours = count;
  }
  h->pixels = offset;
  return offset < size;
}

std::uint32_t PaletteColour(const Header& h, std::uint32_t index) {
  return index < h.colours ? h.palette[index] : 0xFF000000u;
}

bool DecodeRows(const std::uint8_t* d, std::size_t size, const Header& h, DecodedImage* out) {
  const std::uint64_t stride = (std::uint64_t{h.width} * h.bits + 31) / 32 * 4;
  if (h.pixels + stride * h.height > size) return false;  // the data ends early
  bool any_alpha = false;
  for (std::uint32_t row = 0; row < h.height; ++row) {
    const std::uint8_t* src = d + h.pixels + stride * row;
    std::uint32_t* dst = out->argb.data() + std::size_t{h.top_down ? row : h.height - 1 - row} * h.width;
    for (std::uint32_t x = 0; x < h.width; ++x) {
      std::uint32_t p;
      switch (h.bits) {
        case 1: p = PaletteColour(h, (src[x / 8] >> (7 - x % 8)) & 1); break;
        case 4: p = PaletteColour(h, (src[x / 2] >> (x % 2 ? 0 : 4)) & 15); break;
        case 8: p = PaletteColour(h, src[x]); break;
        case 24: p = 0xFF000000u | std::uint32_t{src[3 * x + 2]} << 16 | std::uint32_t{src[3 * x + 1]} << 8 | src[3 * x]; break;
        default: {
          const std::uint32_t v = h.bits == 16 ? ReadU16(src + 2 * x) : ReadU32(src + 4 * x);
          if (h.bits == 32 && h.compression == kRgb) {
            p = v;  // B, G, R and a fourth byte that is alpha when any pixel sets it
            any_alpha = any_alpha || (v >> 24) != 0;
          } else {
            p = Channel(v, h.masks[3], 0xFF) << 24 | Channel(v, h.masks[0], 0) << 16 |
                Channel(v, h.masks[1], 0) << 8 | Channel(v, h.masks[2], 0);
          }
        }
      }
      dst[x] = p;
    }
  }
  if (h.bits == 32 && h.compression == kRgb && !any_alpha)
    for (std::uint32_t& p : out->argb) p |= 0xFF000000u;
  return true;
}

// RLE8 and RLE4: runs, absolute runs, end of line, end of bitmap and deltas, rows bottom-up.
// Pixels no run reaches stay opaque black; runs past the right edge are clipped.
bool DecodeRle(const std::uint8_t* d, std::size_t size, const Header& h, DecodedImage* out) {
  std::fill(out->argb.begin(), out->argb.end(), 0xFF000000u);
  const bool four = h.compression == kRle4;
  std::size_t i = h.pixels;
  std::uint32_t x = 0, y = 0;  // y counts up from the bottom row
  auto put = [&](std::uint32_t index) {
    if (x < h.width && y < h.height)
      out->argb[std::size_t{h.height - 1 - y} * h.width + x] = PaletteColour(h, index);
    ++x;
  };
  while (y < h.height) {
    if (i + 2 > size) return false;  // the data ends before the image does
    const std::uint32_t count = d[i], value = d[i + 1];
    i += 2;
    if (count > 0) {
      for (std::uint32_t k = 0; k < count && x < h.width; ++k)
        put(four ? (k % 2 ? value & 15 : value >> 4) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0, ++y;
    } else if (value == 1) {  // end of bitmap
      return true;
    } else if (value == 2) {  // delta
      if (i + 2 > size) return false;
      x += d[i], y += d[i + 1];
      i += 2;
    } else {  // absolute: `value` pixels, padded to a 16-bit boundary
      const std::size_t bytes = four ? (value + 1) / 2 : value;
      const std::size_t padded = (bytes + 1) & ~std::size_t{1};
      if (i + padded > size) return false;
      for (std::uint32_t k = 0; k < value; ++k)
        put(four ? (k % 2 ? d[i + k / 2] & 15 : d[i + k / 2] >> 4) : d[i + k]);
      i += padded;
    }
  }
  return true;
}

}  // namespace

bool DecodeBmp(const std::uint8_t* data, std::size_t size, bool header_only, DecodedImage* out) {
  *out = DecodedImage{};
  Header h;
  if (!data || !ReadHeader(data, size, &h)) return false;
  const bool rle = h.compression == kRle8 || h.compression == kRle4;
  if (rle && !DecodedSizeAllowed(h.width, h.height, size, kRleRatio)) return false;
  if (!rle && h.pixels + (std::uint64_t{h.width} * h.bits + 31) / 32 * 4 * h.height > size) return false;
  out->width = h.width, out->height = h.height;
  if (header_only) return true;
  out->argb.resize(std::size_t{h.width} * h.height);
  const bool ok = rle ? DecodeRle(data, size, h, out) : DecodeRows(data, size, h, out);
  if (!ok) *out = DecodedImage{};
  return ok;
}

}  // namespace pgpukit
