// Test images written by hand: uncompressed BMPs whose texels come from a function.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace pelm_test {

using TexelsOf = std::function<std::uint32_t(int x, int y)>;

namespace bmp {

inline void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The file and info headers of a bottom-up BMP of `bits` per pixel, image bytes zeroed.
inline std::vector<std::uint8_t> Headed(int width, int height, int bits, std::uint32_t image_size) {
  const std::uint32_t file_size = 54 + image_size;
  std::vector<std::uint8_t> bytes(file_size, 0);
  bytes[0] = 'B', bytes[1] = 'M';
  Put32(bytes, 2, file_size);
  Put32(bytes, 10, 54);
  Put32(bytes, 14, 40);
  Put32(bytes, 18, static_cast<std::uint32_t>(width));
  Put32(bytes, 22, static_cast<std::uint32_t>(height));
  bytes[26] = 1, bytes[28] = static_cast<std::uint8_t>(bits);
  Put32(bytes, 34, image_size);
  return bytes;
}

inline std::string Written(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const std::string path = testing::TempDir() + name;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  return path;
}

}  // namespace bmp

// A 24-bit BMP, rows bottom-up and padded to four bytes.
inline std::string WriteBmp(const std::string& name, int width, int height, const TexelsOf& texel) {
  const int row = (width * 3 + 3) & ~3;
  std::vector<std::uint8_t> bytes = bmp::Headed(width, height, 24, static_cast<std::uint32_t>(row * height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t c = texel(x, y);
      const std::size_t at = 54 + static_cast<std::size_t>((height - 1 - y) * row + x * 3);
      bytes[at] = static_cast<std::uint8_t>(c), bytes[at + 1] = static_cast<std::uint8_t>(c >> 8);
      bytes[at + 2] = static_cast<std::uint8_t>(c >> 16);
    }
  return bmp::Written(name, bytes);
}

// A 32-bit BMP with its alpha bytes, rows bottom-up.
inline std::string WriteBmp32(const std::string& name, int width, int height, const TexelsOf& texel) {
  std::vector<std::uint8_t> bytes = bmp::Headed(width, height, 32, static_cast<std::uint32_t>(width * height * 4));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      bmp::Put32(bytes, 54 + static_cast<std::size_t>(((height - 1 - y) * width + x) * 4), texel(x, y));
  return bmp::Written(name, bytes);
}

}  // namespace pelm_test
