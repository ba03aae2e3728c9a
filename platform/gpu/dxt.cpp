#include "platform/gpu/dxt.h"

#include <cstring>

namespace pgpu {
namespace {

struct Rgb {
  int r, g, b;
};

Rgb Expand565(std::uint16_t c) {
  const int r = c >> 11, g = (c >> 5) & 63, b = c & 31;
  return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

std::uint32_t Pack(int a, const Rgb& c) {
  return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(c.r) << 16 |
         static_cast<std::uint32_t>(c.g) << 8 | static_cast<std::uint32_t>(c.b);
}

// The colour half of a block into 16 texels; alpha 255 (or 0 for the transparent entry).
void DecodeColor(const std::uint8_t* block, bool allow_transparent, std::uint32_t out[16]) {
  std::uint16_t c0, c1;
  std::uint32_t bits;
  std::memcpy(&c0, block, 2);
  std::memcpy(&c1, block + 2, 2);
  std::memcpy(&bits, block + 4, 4);
  const Rgb a = Expand565(c0), b = Expand565(c1);
  std::uint32_t palette[4];
  palette[0] = Pack(255, a);
  palette[1] = Pack(255, b);
  if (c0 > c1 || !allow_transparent) {
    palette[2] = Pack(255, {(2 * a.r + b.r) / 3, (2 * a.g + b.g) / 3, (2 * a.b + b.b) / 3});
    palette[3] = Pack(255, {(a.r + 2 * b.r) / 3, (a.g + 2 * b.g) / 3, (a.b + 2 * b.b) / 3});
  } else {
    palette[2] = Pack(255, {(a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2});
    palette[3] = 0;
  }
  for (int i = 0; i < 16; ++i) out[i] = palette[(bits >> (2 * i)) & 3];
}

void SetAlpha(std::uint32_t& texel, int alpha) {
  texel = (texel & 0x00FFFFFFu) | static_cast<std::uint32_t>(alpha) << 24;
}

}  // namespace

bool DecodeDxt(D3DFORMAT format, const void* blocks, int width, int height, std::uint32_t* argb) {
  const bool dxt1 = format == D3DFMT_DXT1;
  const bool explicit_alpha = format == D3DFMT_DXT2 || format == D3DFMT_DXT3;
  const bool interpolated_alpha = format == D3DFMT_DXT4 || format == D3DFMT_DXT5;
  if (!dxt1 && !explicit_alpha && !interpolated_alpha) return false;
  const int block_bytes = dxt1 ? 8 : 16;
  const auto* p = static_cast<const std::uint8_t*>(blocks);
  const int columns = (width + 3) / 4, rows = (height + 3) / 4;
  for (int by = 0; by < rows; ++by)
    for (int bx = 0; bx < columns; ++bx) {
      const std::uint8_t* block = p + (by * columns + bx) * block_bytes;
      std::uint32_t texels[16];
      DecodeColor(dxt1 ? block : block + 8, dxt1, texels);
      if (explicit_alpha) {
        for (int i = 0; i < 16; ++i) {
          const int nibble = (block[i / 2] >> (4 * (i & 1))) & 15;
          SetAlpha(texels[i], nibble * 17);
        }
      } else if (interpolated_alpha) {
        const int a0 = block[0], a1 = block[1];
        int alphas[8] = {a0, a1};
        if (a0 > a1) {
          for (int i = 1; i < 7; ++i) alphas[i + 1] = ((7 - i) * a0 + i * a1) / 7;
        } else {
          for (int i = 1; i < 5; ++i) alphas[i + 1] = ((5 - i) * a0 + i * a1) / 5;
          alphas[6] = 0;
          alphas[7] = 255;
        }
        std::uint64_t bits = 0;
        for (int i = 0; i < 6; ++i) bits |= static_cast<std::uint64_t>(block[2 + i]) << (8 * i);
        for (int i = 0; i < 16; ++i) SetAlpha(texels[i], alphas[(bits >> (3 * i)) & 7]);
      }
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
          const int tx = bx * 4 + x, ty = by * 4 + y;
          if (tx < width && ty < height) argb[ty * width + tx] = texels[y * 4 + x];
        }
    }
  return true;
}

}  // namespace pgpu
