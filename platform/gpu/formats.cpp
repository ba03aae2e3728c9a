#include "platform/gpu/formats.h"

#include <epoxy/gl.h>

#include <cmath>
#include <cstring>

namespace pgpu {
namespace {

constexpr unsigned R = GL_RED, G = GL_GREEN, B = GL_BLUE, A = GL_ALPHA, I = GL_ONE, O = GL_ZERO;

// 16-bit float to float, for reading half-float texels.
float HalfToFloat(std::uint16_t h) {
  const int sign = (h >> 15) & 1, exponent = (h >> 10) & 31, mantissa = h & 1023;
  float value;
  if (exponent == 0) value = std::ldexp(static_cast<float>(mantissa), -24);
  else if (exponent == 31) value = mantissa ? NAN : INFINITY;
  else value = std::ldexp(static_cast<float>(mantissa | 1024), exponent - 25);
  return sign ? -value : value;
}

const FormatInfo kFormats[] = {
    // 32-bit ARGB as a little-endian word: bytes B, G, R, A.
    {D3DFMT_A8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4, false, false, false, true, {R, G, B, A}},
    {D3DFMT_X8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4, false, false, false, true, {R, G, B, I}},
    {D3DFMT_A8B8G8R8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, false, false, false, true, {R, G, B, A}},
    {D3DFMT_X8B8G8R8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, false, false, false, true, {R, G, B, I}},
    {D3DFMT_A1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, false, false, false, true, {R, G, B, A}},
    {D3DFMT_X1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, false, false, false, true, {R, G, B, I}},
    {D3DFMT_R5G6B5, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, false, false, false, true, {R, G, B, I}},
    {D3DFMT_A4R4G4B4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2, false, false, false, true, {R, G, B, A}},
    {D3DFMT_A8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, false, false, false, false, {O, O, O, R}},
    {D3DFMT_L8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, false, false, false, false, {R, R, R, I}},
    {D3DFMT_A8L8, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2, false, false, false, false, {R, R, R, G}},
    {D3DFMT_R16F, GL_R16F, GL_RED, GL_HALF_FLOAT, 2, false, false, false, true, {R, I, I, I}},
    {D3DFMT_G16R16F, GL_RG16F, GL_RG, GL_HALF_FLOAT, 4, false, false, false, true, {R, G, I, I}},
    {D3DFMT_A16B16G16R16F, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8, false, false, false, true, {R, G, B, A}},
    {D3DFMT_R32F, GL_R32F, GL_RED, GL_FLOAT, 4, false, false, false, true, {R, I, I, I}},
    {D3DFMT_G32R32F, GL_RG32F, GL_RG, GL_FLOAT, 8, false, false, false, true, {R, G, I, I}},
    {D3DFMT_A32B32G32R32F, GL_RGBA32F, GL_RGBA, GL_FLOAT, 16, false, false, false, true, {R, G, B, A}},
    {D3DFMT_DXT1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, 8, true, false, false, false, {R, G, B, A}},
    {D3DFMT_DXT2, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 16, true, false, false, false, {R, G, B, A}},
    {D3DFMT_DXT3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 16, true, false, false, false, {R, G, B, A}},
    {D3DFMT_DXT4, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 16, true, false, false, false, {R, G, B, A}},
    {D3DFMT_DXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 16, true, false, false, false, {R, G, B, A}},
    // Depth formats; 15-bit depth with one stencil bit has no GL twin and gets 24 + 8.
    {D3DFMT_D16, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 2, false, true, false, false, {R, G, B, A}},
    {D3DFMT_D15S1, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, false, true, true, false, {R, G, B, A}},
    {D3DFMT_D24S8, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, false, true, true, false, {R, G, B, A}},
    {D3DFMT_D24X8, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 4, false, true, false, false, {R, G, B, A}},
    {D3DFMT_D32, GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 4, false, true, false, false, {R, G, B, A}},
};

std::uint8_t Expand(unsigned value, int bits) {
  const unsigned max = (1u << bits) - 1;
  return static_cast<std::uint8_t>((value * 255 + max / 2) / max);
}
std::uint8_t FloatToByte(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  return static_cast<std::uint8_t>(std::lround(v * 255.0f));
}
D3DCOLOR Pack(unsigned a, unsigned r, unsigned g, unsigned b) { return (a << 24) | (r << 16) | (g << 8) | b; }

}  // namespace

const FormatInfo* FindFormat(D3DFORMAT format) {
  for (const FormatInfo& info : kFormats)
    if (info.format == format) return &info;
  return nullptr;
}

std::size_t RowPitch(const FormatInfo& info, int width) {
  if (info.compressed) return static_cast<std::size_t>((width + 3) / 4) * info.bytes;
  return static_cast<std::size_t>(width) * info.bytes;
}

int RowCount(const FormatInfo& info, int height) { return info.compressed ? (height + 3) / 4 : height; }

bool TexelToArgb(const FormatInfo& info, const void* texel, D3DCOLOR* argb) {
  std::uint32_t u32 = 0;
  std::uint16_t u16 = 0;
  const auto* bytes = static_cast<const std::uint8_t*>(texel);
  if (info.bytes == 4) std::memcpy(&u32, texel, 4);
  if (info.bytes == 2) std::memcpy(&u16, texel, 2);
  float f[4] = {0, 1, 1, 1};
  switch (info.format) {
    case D3DFMT_A8R8G8B8: *argb = u32; return true;
    case D3DFMT_X8R8G8B8: *argb = u32 | 0xFF000000u; return true;
    case D3DFMT_A8B8G8R8: *argb = Pack(bytes[3], bytes[0], bytes[1], bytes[2]); return true;
    case D3DFMT_X8B8G8R8: *argb = Pack(255, bytes[0], bytes[1], bytes[2]); return true;
    case D3DFMT_A1R5G5B5:
    case D3DFMT_X1R5G5B5:
      *argb = Pack(info.format == D3DFMT_X1R5G5B5 || (u16 >> 15) ? 255 : 0, Expand((u16 >> 10) & 31, 5),
                   Expand((u16 >> 5) & 31, 5), Expand(u16 & 31, 5));
      return true;
    case D3DFMT_R5G6B5:
      *argb = Pack(255, Expand(u16 >> 11, 5), Expand((u16 >> 5) & 63, 6), Expand(u16 & 31, 5));
      return true;
    case D3DFMT_A4R4G4B4:
      *argb = Pack(Expand(u16 >> 12, 4), Expand((u16 >> 8) & 15, 4), Expand((u16 >> 4) & 15, 4), Expand(u16 & 15, 4));
      return true;
    case D3DFMT_A8: *argb = Pack(bytes[0], 0, 0, 0); return true;
    case D3DFMT_L8: *argb = Pack(255, bytes[0], bytes[0], bytes[0]); return true;
    case D3DFMT_A8L8: *argb = Pack(bytes[1], bytes[0], bytes[0], bytes[0]); return true;
    case D3DFMT_R16F: f[0] = HalfToFloat(u16); break;
    case D3DFMT_G16R16F:
      for (int i = 0; i < 2; ++i) {
        std::uint16_t h;
        std::memcpy(&h, bytes + 2 * i, 2);
        f[i] = HalfToFloat(h);
      }
      break;
    case D3DFMT_A16B16G16R16F:
      for (int i = 0; i < 4; ++i) {
        std::uint16_t h;
        std::memcpy(&h, bytes + 2 * i, 2);
        f[i] = HalfToFloat(h);
      }
      break;
    case D3DFMT_R32F: std::memcpy(f, texel, 4); break;
    case D3DFMT_G32R32F: std::memcpy(f, texel, 8); break;
    case D3DFMT_A32B32G32R32F: std::memcpy(f, texel, 16); break;
    default: return false;
  }
  *argb = Pack(FloatToByte(f[3]), FloatToByte(f[0]), FloatToByte(f[1]), FloatToByte(f[2]));
  return true;
}

}  // namespace pgpu
