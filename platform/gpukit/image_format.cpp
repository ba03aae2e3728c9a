// Pixel formats: row sizes and decoding into ARGB, for loaders, locks and the BMP writer.
#include <bit>
#include <cstring>

#include "platform/gpukit/image.h"
#include "platform/gpukit/image_pixels.h"

namespace pgpukit {

namespace {

// One channel's mask as a shift and a scale to 8 bits, worked out once a row.
struct ChannelReader {
  std::uint32_t mask = 0, shift = 0, bits = 0, missing = 0;
  ChannelReader(std::uint32_t m, std::uint32_t missing_value) : mask(m), missing(missing_value) {
    if (m) {
      shift = static_cast<std::uint32_t>(std::countr_zero(m));
      bits = static_cast<std::uint32_t>(std::popcount(m));
    }
  }
  std::uint32_t operator()(std::uint32_t pixel) const {
    if (mask == 0) return missing;
    const std::uint32_t v = (pixel & mask) >> shift;
    if (bits >= 8) return v >> (bits - 8);
    const std::uint32_t max = (1u << bits) - 1;
    return (v * 255 + max / 2) / max;
  }
};

bool LayoutOf(D3DFORMAT format, PixelLayout* layout) {
  using namespace pgpu;
  switch (format) {
    case D3DFMT_A8R8G8B8: *layout = {4, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u, 0}; return true;
    case D3DFMT_X8R8G8B8: *layout = {4, 0xFF0000, 0xFF00, 0xFF, 0, 0}; return true;
    case D3DFMT_R8G8B8: *layout = {3, 0xFF0000, 0xFF00, 0xFF, 0, 0}; return true;
    case D3DFMT_A8B8G8R8: *layout = {4, 0xFF, 0xFF00, 0xFF0000, 0xFF000000u, 0}; return true;
    case D3DFMT_X8B8G8R8: *layout = {4, 0xFF, 0xFF00, 0xFF0000, 0, 0}; return true;
    case D3DFMT_R5G6B5: *layout = {2, 0xF800, 0x07E0, 0x001F, 0, 0}; return true;
    case D3DFMT_X1R5G5B5: *layout = {2, 0x7C00, 0x03E0, 0x001F, 0, 0}; return true;
    case D3DFMT_A1R5G5B5: *layout = {2, 0x7C00, 0x03E0, 0x001F, 0x8000, 0}; return true;
    case D3DFMT_A4R4G4B4: *layout = {2, 0x0F00, 0x00F0, 0x000F, 0xF000, 0}; return true;
    case D3DFMT_L8: *layout = {1, 0, 0, 0, 0, 0xFF}; return true;
    case D3DFMT_A8: *layout = {1, 0, 0, 0, 0xFF, 0}; return true;
    case D3DFMT_A8L8: *layout = {2, 0, 0, 0, 0xFF00, 0xFF}; return true;
    default: return false;
  }
}

std::uint32_t BlockBytes(D3DFORMAT format) {
  switch (format) {
    case pgpu::D3DFMT_DXT1: return 8;
    case pgpu::D3DFMT_DXT2:
    case pgpu::D3DFMT_DXT3:
    case pgpu::D3DFMT_DXT4:
    case pgpu::D3DFMT_DXT5: return 16;
    default: return 0;
  }
}

}  // namespace

void DecodeMaskedRow(const PixelLayout& layout, const std::uint8_t* row, std::uint32_t width,
                     std::uint32_t* out) {
  if (layout.bytes == 4 && layout.r == 0xFF0000 && layout.g == 0xFF00 && layout.b == 0xFF && layout.a == 0xFF000000u) {
    std::memcpy(out, row, std::size_t{width} * 4);  // already ARGB
    return;
  }
  const ChannelReader r(layout.l ? layout.l : layout.r, 0), g(layout.l ? layout.l : layout.g, 0),
      b(layout.l ? layout.l : layout.b, 0), a(layout.a, 0xFF);
  for (std::uint32_t x = 0; x < width; ++x, row += layout.bytes) {
    std::uint32_t p = 0;
    for (std::uint32_t i = 0; i < layout.bytes; ++i) p |= std::uint32_t{row[i]} << (8 * i);
    out[x] = (a(p) << 24) | (r(p) << 16) | (g(p) << 8) | b(p);
  }
}

bool IsCompressed(D3DFORMAT format) { return BlockBytes(format) != 0; }

std::uint32_t RowPitchOf(D3DFORMAT format, std::uint32_t width) {
  if (const std::uint32_t block = BlockBytes(format)) return ((width + 3) / 4) * block;
  if (format == pgpu::D3DFMT_R32F) return width * 4;
  PixelLayout layout;
  return LayoutOf(format, &layout) ? width * layout.bytes : 0;
}

std::uint32_t RowCountOf(D3DFORMAT format, std::uint32_t height) {
  return IsCompressed(format) ? (height + 3) / 4 : height;
}

bool DecodeToArgb(D3DFORMAT format, const std::uint8_t* bits, std::size_t size, std::uint32_t pitch,
                  std::uint32_t width, std::uint32_t height, std::uint32_t* out) {
  const std::uint64_t row_bytes = RowPitchOf(format, width);
  const std::uint64_t rows = RowCountOf(format, height);
  if (row_bytes == 0 || pitch < row_bytes || !bits) return false;
  if (width == 0 || height == 0) return true;
  if ((rows - 1) * pitch + row_bytes > size) return false;
  if (const std::uint32_t block = BlockBytes(format)) {
    const bool dxt5 = format == pgpu::D3DFMT_DXT4 || format == pgpu::D3DFMT_DXT5;
    DecodeDxtSurface(bits, pitch, width, height, block, dxt5, out);
    return true;
  }
  if (format == pgpu::D3DFMT_R32F) {
    for (std::uint32_t y = 0; y < height; ++y) {
      for (std::uint32_t x = 0; x < width; ++x) {
        float v;
        std::memcpy(&v, bits + std::size_t{y} * pitch + x * 4, 4);
        v = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;  // NaN reads as 0 as well
        const std::uint32_t g = static_cast<std::uint32_t>(v * 255.0f + 0.5f);
        out[std::size_t{y} * width + x] = 0xFF000000u | (g << 16) | (g << 8) | g;
      }
    }
    return true;
  }
  PixelLayout layout;
  LayoutOf(format, &layout);
  for (std::uint32_t y = 0; y < height; ++y)
    DecodeMaskedRow(layout, bits + std::size_t{y} * pitch, width, out + std::size_t{y} * width);
  return true;
}

}  // namespace pgpukit
