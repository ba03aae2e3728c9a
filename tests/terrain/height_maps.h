// Height-map files written by hand: BMP of 8 (grey palette), 24 and 32 bits, and PNG of 1, 3
// and 4 channels, all from ARGB pixels given top row first. A grey file stores the pixel's
// lowest byte (blue), which is the byte the terrain reads.
#pragma once

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace terrain_test {

enum class MapFormat { kBmpGrey8, kBmpRgb24, kBmpArgb32, kPngGrey8, kPngRgb24, kPngRgba32 };

inline const char* NameOf(MapFormat f) {
  switch (f) {
    case MapFormat::kBmpGrey8: return "8-bit grey BMP";
    case MapFormat::kBmpRgb24: return "24-bit BMP";
    case MapFormat::kBmpArgb32: return "32-bit BMP";
    case MapFormat::kPngGrey8: return "8-bit grey PNG";
    case MapFormat::kPngRgb24: return "24-bit PNG";
    case MapFormat::kPngRgba32: return "32-bit PNG";
  }
  return "";
}

inline bool IsGrey(MapFormat f) { return f == MapFormat::kBmpGrey8 || f == MapFormat::kPngGrey8; }

inline void WriteBmp(const std::string& path, int width, int height, int bits, const std::vector<std::uint32_t>& argb) {
  const int bytes = bits / 8;
  const int row = (width * bytes + 3) & ~3;
  const int palette = bits == 8 ? 256 * 4 : 0;
  const std::uint32_t offset = 54u + static_cast<std::uint32_t>(palette);
  const std::uint32_t image_size = static_cast<std::uint32_t>(row * height);
  std::vector<std::uint8_t> file(offset + image_size, 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, static_cast<std::uint32_t>(file.size()));
  put32(10, offset);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width));
  put32(22, static_cast<std::uint32_t>(height));  // bottom row first
  file[26] = 1;
  file[28] = static_cast<std::uint8_t>(bits);
  put32(34, image_size);
  if (bits == 8) {
    put32(46, 256);
    for (std::uint32_t i = 0; i < 256; ++i) put32(54 + 4 * i, i | (i << 8) | (i << 16));
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = argb[static_cast<std::size_t>(y * width + x)];
      std::uint8_t* at = &file[offset + static_cast<std::size_t>((height - 1 - y) * row + x * bytes)];
      for (int b = 0; b < bytes; ++b) at[b] = static_cast<std::uint8_t>(p >> (8 * b));
    }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
}

inline void WritePng(const std::string& path, int width, int height, int channels, const std::vector<std::uint32_t>& argb) {
  std::vector<std::uint8_t> bytes;
  for (std::uint32_t p : argb) {
    if (channels == 1) {
      bytes.push_back(static_cast<std::uint8_t>(p));
      continue;
    }
    for (int shift : {16, 8, 0}) bytes.push_back(static_cast<std::uint8_t>(p >> shift));
    if (channels == 4) bytes.push_back(static_cast<std::uint8_t>(p >> 24));
  }
  ASSERT_NE(stbi_write_png(path.c_str(), width, height, channels, bytes.data(), width * channels), 0) << path;
}

// Writes the pixels in the format; a grey format keeps the lowest byte of each.
inline void WriteMap(const std::string& path, MapFormat f, int width, int height, const std::vector<std::uint32_t>& argb) {
  switch (f) {
    case MapFormat::kBmpGrey8: WriteBmp(path, width, height, 8, argb); break;
    case MapFormat::kBmpRgb24: WriteBmp(path, width, height, 24, argb); break;
    case MapFormat::kBmpArgb32: WriteBmp(path, width, height, 32, argb); break;
    case MapFormat::kPngGrey8: WritePng(path, width, height, 1, argb); break;
    case MapFormat::kPngRgb24: WritePng(path, width, height, 3, argb); break;
    case MapFormat::kPngRgba32: WritePng(path, width, height, 4, argb); break;
  }
}

// Pixels whose blue byte (the height) varies over the map, with other channels unlike it, so
// that a reader taking another byte gives other heights.
inline std::vector<std::uint32_t> MapPixels(int width, int height, bool grey) {
  std::vector<std::uint32_t> p(static_cast<std::size_t>(width * height));
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c) {
      const std::uint32_t b = static_cast<std::uint32_t>(c * 37 + r * 101 + 11) & 0xFF;
      const std::uint32_t g = grey ? b : (b ^ 0x5A), red = grey ? b : ((b * 7 + 3) & 0xFF);
      p[static_cast<std::size_t>(r * width + c)] = 0xC0000000u | (red << 16) | (g << 8) | b;
    }
  return p;
}

}  // namespace terrain_test
