// BMP files written by the writer and read back by stb_image, an independent decoder.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "image_fixtures.h"
#include "platform/gpukit/image.h"

namespace {

using namespace pgpukit;

std::vector<std::uint32_t> ReadWithStb(const std::string& path, int* w, int* h) {
  int channels = 0;
  stbi_uc* rgba = stbi_load(path.c_str(), w, h, &channels, 4);
  EXPECT_NE(rgba, nullptr) << stbi_failure_reason();
  std::vector<std::uint32_t> argb;
  if (!rgba) return argb;
  for (int i = 0; i < *w * *h; ++i) {
    const stbi_uc* p = rgba + i * 4;
    argb.push_back(std::uint32_t(p[3]) << 24 | p[0] << 16 | p[1] << 8 | p[2]);
  }
  stbi_image_free(rgba);
  return argb;
}

std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 | std::uint32_t(b.at(at + 3)) << 24;
}

TEST(BmpWrite, StbReadsBackTheSamePixelsTopRowFirst) {
  const std::string dir = image_fixtures::TempFolder();
  const std::vector<std::uint32_t> pixels = {0xFFFF0000, 0x8000FF00, 0x400000FF,
                                             0xFF123456, 0x01ABCDEF, 0xFFFFFFFF};
  // A pitch wider than the row: the padding must not reach the file.
  std::vector<std::uint32_t> padded = {pixels[0], pixels[1], pixels[2], 0xDEADBEEF,
                                       pixels[3], pixels[4], pixels[5], 0xDEADBEEF};
  const std::string path = dir + "/out.bmp";
  ASSERT_EQ(SaveSurfaceToBmpFile(path.c_str(), pgpu::D3DFMT_A8R8G8B8, padded.data(), 16, 3, 2), pgpu::D3D_OK);
  int w = 0, h = 0;
  EXPECT_EQ(ReadWithStb(path, &w, &h), pixels);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);

  // The file itself: 32 bits, BI_RGB, positive height (bottom-up), so its first row is the
  // image's bottom row.
  const auto bytes = FileBytes(path);
  ASSERT_EQ(bytes.size(), 14u + 40u + 24u);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  EXPECT_EQ(Le32(bytes, 2), bytes.size());
  EXPECT_EQ(Le32(bytes, 10), 54u);
  EXPECT_EQ(Le32(bytes, 22), 2u);
  EXPECT_EQ(bytes[28], 32);
  EXPECT_EQ(Le32(bytes, 30), 0u);
  EXPECT_EQ(Le32(bytes, 54), pixels[3]);

  // Our own loader reads it back as well.
  Image img;
  LoadOptions o;
  o.Width = o.Height = pgpu::D3DX_DEFAULT_NONPOW2;
  o.MipLevels = 1;
  ASSERT_EQ(LoadTextureFromFile(path.c_str(), o, &img), pgpu::D3D_OK);
  for (std::size_t i = 0; i < pixels.size(); ++i) EXPECT_EQ(image_fixtures::PixelAt(img.Surface(0, 0).Bytes, i), pixels[i]);
}

TEST(BmpWrite, OtherSurfaceFormatsAreWrittenAsArgb) {
  const std::string dir = image_fixtures::TempFolder();
  struct Case {
    D3DFORMAT format;
    std::vector<std::uint8_t> bits;  // one 2x1 row
    std::uint32_t expected[2];
  } cases[] = {
      {pgpu::D3DFMT_X8R8G8B8, {0x30, 0x20, 0x10, 0x00, 1, 2, 3, 4}, {0xFF102030, 0xFF030201}},
      {pgpu::D3DFMT_A1R5G5B5, {0x00, 0xFC, 0x1F, 0x00}, {0xFFFF0000, 0x000000FF}},
      {pgpu::D3DFMT_R32F, {}, {0xFF808080, 0xFFFFFFFF}},  // grey of the value clamped to 0..1
  };
  const float floats[2] = {128.0f / 255.0f, 7.5f};
  cases[2].bits.resize(8);
  std::memcpy(cases[2].bits.data(), floats, 8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const std::string path = dir + "/f.bmp";
    ASSERT_EQ(SaveSurfaceToBmpFile(path.c_str(), c.format, c.bits.data(), std::uint32_t(c.bits.size()), 2, 1), pgpu::D3D_OK);
    int w, h;
    const auto argb = ReadWithStb(path, &w, &h);
    ASSERT_EQ(argb.size(), 2u);
    EXPECT_EQ(argb[0], c.expected[0]);
    EXPECT_EQ(argb[1], c.expected[1]);
  }
}

TEST(BmpWrite, WritesThroughBackslashNamesAndFailsWhereItCannotWrite) {
  const std::string dir = image_fixtures::TempFolder();
  std::filesystem::create_directories(dir + "/sub");
  const std::uint32_t pixel = 0xFF336699;
  const std::string host = dir + "\\sub\\b.bmp";
  ASSERT_EQ(SaveSurfaceToBmpFile(host.c_str(), pgpu::D3DFMT_A8R8G8B8, &pixel, 4, 1, 1), pgpu::D3D_OK);
  EXPECT_TRUE(std::filesystem::exists(dir + "/sub/b.bmp"));
  // Saving again replaces the file.
  const std::uint32_t other = 0xFF000000;
  ASSERT_EQ(SaveSurfaceToBmpFile(host.c_str(), pgpu::D3DFMT_A8R8G8B8, &other, 4, 1, 1), pgpu::D3D_OK);
  int w, h;
  EXPECT_EQ(ReadWithStb(dir + "/sub/b.bmp", &w, &h), std::vector<std::uint32_t>{other});

  EXPECT_TRUE(pgpu::Failed(SaveSurfaceToBmpFile((dir + "/missing/b.bmp").c_str(), pgpu::D3DFMT_A8R8G8B8, &pixel, 4, 1, 1)));
  EXPECT_TRUE(pgpu::Failed(SaveSurfaceToBmpFile(dir.c_str(), pgpu::D3DFMT_A8R8G8B8, &pixel, 4, 1, 1)));
  EXPECT_TRUE(pgpu::Failed(SaveSurfaceToBmpFile((dir + "/z.bmp").c_str(), pgpu::D3DFMT_A8R8G8B8, &pixel, 4, 0, 1)));
  EXPECT_TRUE(pgpu::Failed(SaveSurfaceToBmpFile((dir + "/z.bmp").c_str(), pgpu::D3DFMT_A8R8G8B8, &pixel, 2, 1, 1)));
}

}  // namespace
