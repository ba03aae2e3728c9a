#include "image_fixtures.h"

#include <stb_image_write.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace image_fixtures {

namespace {
std::vector<std::uint8_t> Rgba(const std::vector<std::uint32_t>& argb) {
  std::vector<std::uint8_t> out;
  for (std::uint32_t p : argb) {
    out.push_back(std::uint8_t(p >> 16));
    out.push_back(std::uint8_t(p >> 8));
    out.push_back(std::uint8_t(p));
    out.push_back(std::uint8_t(p >> 24));
  }
  return out;
}
std::vector<std::uint8_t> Rgb(const std::vector<std::uint32_t>& argb) {
  std::vector<std::uint8_t> out;
  for (std::uint32_t p : argb) {
    out.push_back(std::uint8_t(p >> 16));
    out.push_back(std::uint8_t(p >> 8));
    out.push_back(std::uint8_t(p));
  }
  return out;
}
}  // namespace

std::string TempFolder() {
  const testing::TestInfo* t = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(t->test_suite_name()) + "_" + t->name();
  for (char& c : name)
    if (c == '/') c = '_';
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "pelm_images" / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

void WritePng(const std::string& path, int w, int h, const std::vector<std::uint32_t>& argb) {
  ASSERT_TRUE(stbi_write_png(path.c_str(), w, h, 4, Rgba(argb).data(), w * 4));
}
void WriteTga(const std::string& path, int w, int h, const std::vector<std::uint32_t>& argb) {
  ASSERT_TRUE(stbi_write_tga(path.c_str(), w, h, 4, Rgba(argb).data()));
}
void WriteBmp24(const std::string& path, int w, int h, const std::vector<std::uint32_t>& argb) {
  ASSERT_TRUE(stbi_write_bmp(path.c_str(), w, h, 3, Rgb(argb).data()));
}
void WriteJpg(const std::string& path, int w, int h, const std::vector<std::uint32_t>& argb) {
  ASSERT_TRUE(stbi_write_jpg(path.c_str(), w, h, 3, Rgb(argb).data(), 95));
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  ASSERT_TRUE(f.good());
}

std::uint32_t PixelAt(const std::vector<std::uint8_t>& bytes, std::size_t i) {
  std::uint32_t p;
  std::memcpy(&p, &bytes.at(i * 4 + 3) - 3, 4);
  return p;
}

}  // namespace image_fixtures
