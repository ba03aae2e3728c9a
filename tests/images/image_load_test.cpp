// Texture loading from the common formats with the D3DX options the engine passes.
#include <gtest/gtest.h>

#include <algorithm>

#include "image_fixtures.h"
#include "platform/gpukit/image.h"

namespace {

using namespace pgpukit;
using namespace image_fixtures;
using pgpu::D3DX_DEFAULT;
using pgpu::D3DX_DEFAULT_NONPOW2;
using pgpu::D3DX_FROM_FILE;

std::vector<std::uint32_t> Gradient(int w, int h) {
  std::vector<std::uint32_t> p;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.push_back(0xFF000000u | std::uint32_t(x * 40) << 16 | std::uint32_t(y * 50) << 8 | 0x11);
  return p;
}

LoadOptions Exact() {
  LoadOptions o;
  o.Width = o.Height = D3DX_DEFAULT_NONPOW2;
  o.MipLevels = 1;
  return o;
}

TEST(ImageInfo, ReportsEveryFormatAsArgbWithItsFileFormat) {
  const std::string dir = TempFolder();
  const auto pixels = Gradient(5, 3);
  struct Case {
    const char* name;
    void (*write)(const std::string&, int, int, const std::vector<std::uint32_t>&);
    D3DXIMAGE_FILEFORMAT format;
  } cases[] = {{"a.png", WritePng, D3DXIFF_PNG},
               {"a.tga", WriteTga, D3DXIFF_TGA},
               {"a.bmp", WriteBmp24, D3DXIFF_BMP},
               {"a.jpg", WriteJpg, D3DXIFF_JPG}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.write(dir + "/" + c.name, 5, 3, pixels);
    D3DXIMAGE_INFO info;
    ASSERT_EQ(GetImageInfoFromFile((dir + "/" + c.name).c_str(), &info), pgpu::D3D_OK);
    EXPECT_EQ(info.Width, 5u);
    EXPECT_EQ(info.Height, 3u);
    EXPECT_EQ(info.Depth, 1u);
    EXPECT_EQ(info.MipLevels, 1u);
    EXPECT_EQ(info.Format, pgpu::D3DFMT_A8R8G8B8);
    EXPECT_EQ(info.ResourceType, pgpu::D3DRTYPE_TEXTURE);
    EXPECT_EQ(info.ImageFileFormat, c.format);
  }
}

TEST(ImageInfo, FailsForMissingAndUndecodableFilesLeavingTheRecordZeroed) {
  const std::string dir = TempFolder();
  WriteBytes(dir + "/junk.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
  for (const std::string& name : {dir + "/none.png", dir + "/junk.png"}) {
    D3DXIMAGE_INFO info;
    info.Width = 77;
    EXPECT_TRUE(pgpu::Failed(GetImageInfoFromFile(name.c_str(), &info)));
    EXPECT_EQ(info.Width, 0u);
    Image img;
    EXPECT_TRUE(pgpu::Failed(LoadTextureFromFile(name.c_str(), LoadOptions{}, &img)));
  }
}

TEST(ImageLoad, KeepsPixelsTopRowFirstAsArgbAndReadsBackslashNames) {
  const std::string dir = TempFolder();
  const std::vector<std::uint32_t> pixels = {0x80FF4020, 0xFF00FF00, 0x00000000, 0xFF0000FF,
                                             0x12345678, 0xFFFFFFFF};
  WritePng(dir + "/p.png", 3, 2, pixels);
  WriteTga(dir + "/p.tga", 3, 2, pixels);
  std::string host = dir + "\\p.png";
  for (const std::string& name : {host, dir + "/p.tga"}) {
    SCOPED_TRACE(name);
    Image img;
    D3DXIMAGE_INFO info;
    ASSERT_EQ(LoadTextureFromFile(name.c_str(), Exact(), &img, &info), pgpu::D3D_OK);
    EXPECT_EQ(info.Width, 3u);
    ASSERT_EQ(img.Format, pgpu::D3DFMT_A8R8G8B8);
    ASSERT_EQ(img.Levels, 1u);
    const ImageSurface& s = img.Surface(0, 0);
    EXPECT_EQ(s.RowPitch, 12u);
    for (std::size_t i = 0; i < pixels.size(); ++i) EXPECT_EQ(PixelAt(s.Bytes, i), pixels[i]) << i;
  }
}

TEST(ImageLoad, SizesAndMipLevelsFollowTheOptions) {
  const std::string dir = TempFolder();
  WritePng(dir + "/s.png", 5, 3, Gradient(5, 3));
  struct Case {
    pgpu::DWORD w, h, mips, max;
    std::uint32_t width, height, levels;
  } cases[] = {
      {D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, 8, 4, 4},  // rounded up, full chain 8x4 .. 1x1
      {0, 0, 0, 0, 8, 4, 4},
      {D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT, 0, 5, 3, 3},  // 5x3, 2x1, 1x1
      {D3DX_FROM_FILE, D3DX_FROM_FILE, D3DX_FROM_FILE, 0, 5, 3, 1},
      {7, 9, 1, 0, 7, 9, 1},
      {D3DX_DEFAULT, D3DX_DEFAULT, 2, 0, 8, 4, 2},
      {D3DX_DEFAULT, D3DX_DEFAULT, 100, 0, 8, 4, 4},
      {D3DX_DEFAULT, D3DX_DEFAULT, 1, 4, 4, 4, 1},  // the device's limit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " mips " << c.mips);
    LoadOptions o;
    o.Width = c.w, o.Height = c.h, o.MipLevels = c.mips, o.MaxWidth = o.MaxHeight = c.max;
    Image img;
    ASSERT_EQ(LoadTextureFromFile((dir + "/s.png").c_str(), o, &img), pgpu::D3D_OK);
    EXPECT_EQ(img.Width, c.width);
    EXPECT_EQ(img.Height, c.height);
    ASSERT_EQ(img.Levels, c.levels);
    std::uint32_t w = c.width, h = c.height;
    for (std::uint32_t level = 0; level < c.levels; ++level, w = std::max(1u, w / 2), h = std::max(1u, h / 2)) {
      EXPECT_EQ(img.Surface(0, level).Width, w);
      EXPECT_EQ(img.Surface(0, level).Height, h);
      EXPECT_EQ(img.Surface(0, level).Bytes.size(), std::size_t{w} * h * 4);
    }
  }
}

TEST(ImageLoad, MipLevelsAreBoxFiltered) {
  const std::string dir = TempFolder();
  std::vector<std::uint32_t> pixels(16);
  for (std::uint32_t i = 0; i < 16; ++i) pixels[i] = (255 - i * 9) << 24 | (i * 13) << 16 | (i * i) << 8 | (200 - i * 7);
  WritePng(dir + "/m.png", 4, 4, pixels);
  LoadOptions o;  // sizes and levels by default: 4x4, 2x2, 1x1
  Image img;
  ASSERT_EQ(LoadTextureFromFile((dir + "/m.png").c_str(), o, &img), pgpu::D3D_OK);
  ASSERT_EQ(img.Levels, 3u);
  auto channel = [](std::uint32_t p, int c) { return (p >> (8 * c)) & 0xFF; };
  auto average = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    std::uint32_t out = 0;
    for (int k = 0; k < 4; ++k)
      out |= ((channel(a, k) + channel(b, k) + channel(c, k) + channel(d, k) + 2) / 4) << (8 * k);
    return out;
  };
  std::uint32_t level1[4];
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) {
      const int i = y * 8 + x * 2;
      level1[y * 2 + x] = average(pixels[i], pixels[i + 1], pixels[i + 4], pixels[i + 5]);
      EXPECT_EQ(PixelAt(img.Surface(0, 1).Bytes, y * 2 + x), level1[y * 2 + x]);
    }
  EXPECT_EQ(PixelAt(img.Surface(0, 2).Bytes, 0), average(level1[0], level1[1], level1[2], level1[3]));
}

TEST(ImageLoad, ColourKeyTurnsMatchingTexelsTransparentBeforeResampling) {
  const std::string dir = TempFolder();
  // Opaque black, white, red, black: files without alpha read as alpha 0xFF.
  WriteBmp24(dir + "/k.bmp", 2, 2, {0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0xFF000000});
  LoadOptions o = Exact();
  o.ColorKey = 0xFF000000;
  Image img;
  ASSERT_EQ(LoadTextureFromFile((dir + "/k.bmp").c_str(), o, &img), pgpu::D3D_OK);
  const std::uint32_t expected[] = {0, 0xFFFFFFFF, 0xFFFF0000, 0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(PixelAt(img.Surface(0, 0).Bytes, i), expected[i]) << i;

  // Keyed before the upscale, the blend runs from transparent black to opaque white: every
  // texel has equal channels and some are partly transparent. Keyed after, none would be.
  WriteBmp24(dir + "/bw.bmp", 1, 2, {0xFF000000, 0xFFFFFFFF});
  o.Width = 1, o.Height = 4, o.Filter = D3DX_FILTER_LINEAR;
  ASSERT_EQ(LoadTextureFromFile((dir + "/bw.bmp").c_str(), o, &img), pgpu::D3D_OK);
  int partly = 0;
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t p = PixelAt(img.Surface(0, 0).Bytes, i);
    const std::uint32_t a = p >> 24;
    EXPECT_EQ(p, a * 0x01010101u) << i;
    partly += a > 0 && a < 255;
  }
  EXPECT_GT(partly, 0);

  // Key 0 keys nothing, black stays opaque black.
  o = Exact();
  ASSERT_EQ(LoadTextureFromFile((dir + "/k.bmp").c_str(), o, &img), pgpu::D3D_OK);
  EXPECT_EQ(PixelAt(img.Surface(0, 0).Bytes, 0), 0xFF000000u);
}

TEST(ImageLoad, FiltersResampleToTheRequestedSize) {
  const std::string dir = TempFolder();
  WritePng(dir + "/f.png", 2, 1, {0xFF0000FF, 0xFFFF0000});  // blue, red
  struct Case {
    pgpu::DWORD filter;
    std::vector<std::uint32_t> expected;  // 4x1
  } cases[] = {
      {D3DX_FILTER_POINT, {0xFF0000FF, 0xFF0000FF, 0xFFFF0000, 0xFFFF0000}},
      {D3DX_FILTER_BOX, {0xFF0000FF, 0xFF0000FF, 0xFFFF0000, 0xFFFF0000}},
      {D3DX_FILTER_NONE, {0xFF0000FF, 0xFFFF0000, 0, 0}},  // copied, the rest transparent black
      // Centres at -0.25, 0.25, 0.75, 1.25 source texels, the edges wrapping around: each
      // output mixes its two neighbours 3:1.
      {D3DX_FILTER_LINEAR, {0xFF4000BF, 0xFF4000BF, 0xFFBF0040, 0xFFBF0040}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    LoadOptions o = Exact();
    o.Width = 4;
    o.Filter = c.filter;
    Image img;
    ASSERT_EQ(LoadTextureFromFile((dir + "/f.png").c_str(), o, &img), pgpu::D3D_OK);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(PixelAt(img.Surface(0, 0).Bytes, i), c.expected[i]) << i;
  }
}

TEST(ImageLoad, FormatsAndBadOptions) {
  const std::string dir = TempFolder();
  WritePng(dir + "/a.png", 1, 1, {0x40102030});
  Image img;
  LoadOptions o = Exact();
  o.Format = pgpu::D3DFMT_X8R8G8B8;
  ASSERT_EQ(LoadTextureFromFile((dir + "/a.png").c_str(), o, &img), pgpu::D3D_OK);
  EXPECT_EQ(img.Format, pgpu::D3DFMT_X8R8G8B8);
  EXPECT_EQ(PixelAt(img.Surface(0, 0).Bytes, 0), 0xFF102030u);
  o.Format = pgpu::D3DFMT_UNKNOWN;
  ASSERT_EQ(LoadTextureFromFile((dir + "/a.png").c_str(), o, &img), pgpu::D3D_OK);
  EXPECT_EQ(img.Format, pgpu::D3DFMT_A8R8G8B8);

  LoadOptions bad = Exact();
  bad.Format = pgpu::D3DFMT_R5G6B5;
  EXPECT_EQ(LoadTextureFromFile((dir + "/a.png").c_str(), bad, &img), pgpu::D3DERR_INVALIDCALL);
  bad = Exact();
  bad.Filter = 9;
  EXPECT_EQ(LoadTextureFromFile((dir + "/a.png").c_str(), bad, &img), pgpu::D3DERR_INVALIDCALL);
  bad = Exact();
  bad.Width = 0x7FFFFFFF;  // no device holds it; refused before anything is allocated
  EXPECT_EQ(LoadTextureFromFile((dir + "/a.png").c_str(), bad, &img), pgpu::D3DERR_INVALIDCALL);
  // A 2D image is a volume of depth 1; it is no cube map.
  ASSERT_EQ(LoadVolumeTextureFromFile((dir + "/a.png").c_str(), Exact(), &img), pgpu::D3D_OK);
  EXPECT_EQ(img.Kind, ImageKind::Volume);
  EXPECT_EQ(img.Depth, 1u);
  EXPECT_TRUE(pgpu::Failed(LoadCubeTextureFromFile((dir + "/a.png").c_str(), Exact(), &img)));
}

}  // namespace
