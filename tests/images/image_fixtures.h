// Image files made by the tests themselves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace image_fixtures {

// A fresh folder for one test's files.
std::string TempFolder();

// Writes ARGB pixels (row 0 at the top) through stb_image_write.
void WritePng(const std::string& path, int w, int h, const std::vector<std::uint32_t>& argb);
void WriteTga(const std::string& path, int w, int h, const std::vector<std::uint32_t>& argb);
void WriteBmp24(const std::string& path, int w, int h, const std::vector<std::uint32_t>& argb);
void WriteJpg(const std::string& path, int w, int h, const std::vector<std::uint32_t>& argb);

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Pixel i of an ARGB surface held as bytes.
std::uint32_t PixelAt(const std::vector<std::uint8_t>& bytes, std::size_t i);

}  // namespace image_fixtures
