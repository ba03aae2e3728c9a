// DXT (BC1..BC3) block decoding, from the public description of the block layouts: two RGB565
// end points and 2-bit indices per texel, with explicit 4-bit alpha (DXT3) or two alpha end
// points and 3-bit indices (DXT5) in front. Interpolated values round to nearest.
#include <algorithm>
#include <cstring>

#include "platform/gpukit/image_pixels.h"

namespace pgpukit {

namespace {

std::uint32_t Le16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }

// An n-bit field scaled to 0..255, rounded (31 -> 255, 16 -> 132).
std::uint32_t Expand(std::uint32_t v, std::uint32_t bits) {
  const std::uint32_t max = (1u << bits) - 1;
  return (v * 255 + max / 2) / max;
}

struct Rgb {
  std::uint32_t r, g, b;
};

Rgb From565(std::uint32_t c) { return {Expand(c >> 11, 5), Expand((c >> 5) & 63, 6), Expand(c & 31, 5)}; }

std::uint32_t Argb(std::uint32_t a, Rgb c) { return (a << 24) | (c.r << 16) | (c.g << 8) | c.b; }

// (wa * a + wb * b) / (wa + wb), rounded.
std::uint32_t Mix(std::uint32_t a, std::uint32_t wa, std::uint32_t b, std::uint32_t wb) {
  const std::uint32_t w = wa + wb;
  return (a * wa + b * wb + w / 2) / w;
}

Rgb Mix(Rgb a, std::uint32_t wa, Rgb b, std::uint32_t wb) {
  return {Mix(a.r, wa, b.r, wb), Mix(a.g, wa, b.g, wb), Mix(a.b, wa, b.b, wb)};
}

}  // namespace

void DecodeDxt1Block(const std::uint8_t* block, std::uint32_t* out, bool opaque_colour_block) {
  const std::uint32_t c0 = Le16(block), c1 = Le16(block + 2);
  const Rgb e0 = From565(c0), e1 = From565(c1);
  std::uint32_t palette[4];
  palette[0] = Argb(255, e0);
  palette[1] = Argb(255, e1);
  if (c0 > c1 || opaque_colour_block) {
    palette[2] = Argb(255, Mix(e0, 2, e1, 1));
    palette[3] = Argb(255, Mix(e0, 1, e1, 2));
  } else {
    palette[2] = Argb(255, Mix(e0, 1, e1, 1));
    palette[3] = 0;  // transparent black
  }
  const std::uint32_t indices = block[4] | (block[5] << 8) | (block[6] << 16) | (std::uint32_t{block[7]} << 24);
  for (int i = 0; i < 16; ++i) out[i] = palette[(indices >> (2 * i)) & 3];
}

void DecodeDxt3Block(const std::uint8_t* block, std::uint32_t* out) {
  DecodeDxt1Block(block + 8, out, true);
  for (int i = 0; i < 16; ++i) {
    const std::uint32_t nibble = (block[i / 2] >> (4 * (i & 1))) & 15;
    out[i] = (out[i] & 0x00FFFFFFu) | (Expand(nibble, 4) << 24);
  }
}

void DecodeDxt5Block(const std::uint8_t* block, std::uint32_t* out) {
  DecodeDxt1Block(block + 8, out, true);
  const std::uint32_t a0 = block[0], a1 = block[1];
  std::uint32_t alpha[8] = {a0, a1};
  if (a0 > a1) {
    for (std::uint32_t i = 1; i < 7; ++i) alpha[i + 1] = Mix(a0, 7 - i, a1, i);
  } else {
    for (std::uint32_t i = 1; i < 5; ++i) alpha[i + 1] = Mix(a0, 5 - i, a1, i);
    alpha[6] = 0;
    alpha[7] = 255;
  }
  std::uint64_t bits = 0;
  for (int i = 0; i < 6; ++i) bits |= std::uint64_t{block[2 + i]} << (8 * i);
  for (int i = 0; i < 16; ++i) out[i] = (out[i] & 0x00FFFFFFu) | (alpha[(bits >> (3 * i)) & 7] << 24);
}

void DecodeDxtSurface(const std::uint8_t* bits, std::uint32_t pitch, std::uint32_t width,
                      std::uint32_t height, std::uint32_t block_bytes, bool dxt5, std::uint32_t* out) {
  std::uint32_t texels[16];
  for (std::uint32_t by = 0; by * 4 < height; ++by) {
    for (std::uint32_t bx = 0; bx * 4 < width; ++bx) {
      const std::uint8_t* block = bits + std::size_t{by} * pitch + std::size_t{bx} * block_bytes;
      if (block_bytes == 8) DecodeDxt1Block(block, texels);
      else if (dxt5) DecodeDxt5Block(block, texels);
      else DecodeDxt3Block(block, texels);
      const std::uint32_t w = std::min(4u, width - bx * 4), h = std::min(4u, height - by * 4);
      for (std::uint32_t y = 0; y < h; ++y)
        std::memcpy(out + std::size_t{by * 4 + y} * width + bx * 4, texels + y * 4, w * 4);
    }
  }
}

}  // namespace pgpukit
