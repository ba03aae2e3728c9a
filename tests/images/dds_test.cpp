// DDS files written here byte by byte from the format's documentation.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "image_fixtures.h"
#include "platform/gpukit/image.h"

namespace {

using namespace pgpukit;
using image_fixtures::PixelAt;

// Header fields of the DirectDraw Surface format.
constexpr std::uint32_t DDSD_CAPS = 0x1, DDSD_HEIGHT = 0x2, DDSD_WIDTH = 0x4, DDSD_PIXELFORMAT = 0x1000,
                        DDSD_MIPMAPCOUNT = 0x20000, DDSD_DEPTH = 0x800000;
constexpr std::uint32_t DDPF_ALPHAPIXELS = 0x1, DDPF_ALPHA = 0x2, DDPF_FOURCC = 0x4, DDPF_RGB = 0x40,
                        DDPF_LUMINANCE = 0x20000;
constexpr std::uint32_t DDSCAPS_TEXTURE = 0x1000, DDSCAPS_COMPLEX = 0x8, DDSCAPS_MIPMAP = 0x400000;
constexpr std::uint32_t DDSCAPS2_CUBEMAP_ALL = 0x200 | 0xFC00, DDSCAPS2_VOLUME = 0x200000;

struct DdsSpec {
  std::uint32_t width = 4, height = 4, depth = 0, mips = 1;
  std::uint32_t pf_flags = DDPF_FOURCC, four_cc = 0, bits = 0, r = 0, g = 0, b = 0, a = 0;
  std::uint32_t caps2 = 0;
  std::uint32_t header_size = 124, pf_size = 32;
};

std::uint32_t FourCC(const char* s) { return s[0] | s[1] << 8 | s[2] << 16 | std::uint32_t(s[3]) << 24; }

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}

std::vector<std::uint8_t> Dds(const DdsSpec& s, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> out = {'D', 'D', 'S', ' '};
  std::uint32_t flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
  if (s.mips > 1) flags |= DDSD_MIPMAPCOUNT;
  if (s.depth) flags |= DDSD_DEPTH;
  Put32(out, s.header_size);
  Put32(out, flags);
  Put32(out, s.height);
  Put32(out, s.width);
  Put32(out, 0);  // pitch or linear size, not needed to read
  Put32(out, s.depth);
  Put32(out, s.mips);
  for (int i = 0; i < 11; ++i) Put32(out, 0);
  Put32(out, s.pf_size);
  Put32(out, s.pf_flags);
  Put32(out, s.four_cc);
  Put32(out, s.bits);
  Put32(out, s.r);
  Put32(out, s.g);
  Put32(out, s.b);
  Put32(out, s.a);
  Put32(out, DDSCAPS_TEXTURE | (s.mips > 1 || s.caps2 ? DDSCAPS_COMPLEX : 0) | (s.mips > 1 ? DDSCAPS_MIPMAP : 0));
  Put32(out, s.caps2);
  for (int i = 0; i < 3; ++i) Put32(out, 0);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// A DXT1 block: end points c0, c1 (RGB565), 2-bit indices, texel 0 in the lowest bits.
std::vector<std::uint8_t> Dxt1Block(std::uint16_t c0, std::uint16_t c1, const int (&index)[16]) {
  std::uint32_t bits = 0;
  for (int i = 0; i < 16; ++i) bits |= std::uint32_t(index[i]) << (2 * i);
  std::vector<std::uint8_t> b = {std::uint8_t(c0), std::uint8_t(c0 >> 8), std::uint8_t(c1), std::uint8_t(c1 >> 8)};
  Put32(b, bits);
  return b;
}

constexpr int kIndices[16] = {0, 1, 2, 3, 3, 2, 1, 0, 0, 0, 1, 1, 2, 2, 3, 3};

std::vector<std::uint32_t> Decode(const Image& img, std::uint32_t face = 0, std::uint32_t level = 0) {
  const ImageSurface& s = img.Surface(face, level);
  std::vector<std::uint32_t> argb(std::size_t{s.Width} * s.Height);
  EXPECT_TRUE(DecodeToArgb(img.Format, s.Bytes.data(), s.Bytes.size(), s.RowPitch, s.Width, s.Height, argb.data()));
  return argb;
}

TEST(DdsRead, Dxt1BlocksStayCompressedAndDecodeToHandComputedColours) {
  // Red and blue end points, c0 > c1: four colours, the middle ones 2:1 and 1:2.
  const auto block = Dxt1Block(0xF800, 0x001F, kIndices);
  DdsSpec spec;
  spec.four_cc = FourCC("DXT1");
  const auto file = Dds(spec, block);
  D3DXIMAGE_INFO info;
  ASSERT_EQ(GetImageInfoFromMemory(file.data(), file.size(), &info), pgpu::D3D_OK);
  EXPECT_EQ(info.Format, pgpu::D3DFMT_DXT1);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_DDS);

  LoadOptions keep;
  keep.MipLevels = 1;
  Image img;
  ASSERT_EQ(LoadTextureFromMemory(file.data(), file.size(), keep, &img), pgpu::D3D_OK);
  ASSERT_EQ(img.Format, pgpu::D3DFMT_DXT1);
  EXPECT_EQ(img.Surface(0, 0).Bytes, block);
  const std::uint32_t palette[4] = {0xFFFF0000, 0xFF0000FF, 0xFFAA0055, 0xFF5500AA};
  const auto argb = Decode(img);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(argb[i], palette[kIndices[i]]) << i;

  // Asked for ARGB, the loader decodes the same colours.
  keep.Format = pgpu::D3DFMT_A8R8G8B8;
  ASSERT_EQ(LoadTextureFromMemory(file.data(), file.size(), keep, &img), pgpu::D3D_OK);
  ASSERT_EQ(img.Format, pgpu::D3DFMT_A8R8G8B8);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(PixelAt(img.Surface(0, 0).Bytes, i), palette[kIndices[i]]) << i;

  // Mip levels the file lacks are made from the decoded texels: the 1x1 level is the box
  // average of the 2x2 averages.
  ASSERT_EQ(LoadTextureFromMemory(file.data(), file.size(), LoadOptions{}, &img), pgpu::D3D_OK);
  ASSERT_EQ(img.Format, pgpu::D3DFMT_A8R8G8B8);
  ASSERT_EQ(img.Levels, 3u);
  auto average = [](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    std::uint32_t out = 0;
    for (int k = 0; k < 32; k += 8)
      out |= ((((a >> k) & 255) + ((b >> k) & 255) + ((c >> k) & 255) + ((d >> k) & 255) + 2) / 4) << k;
    return out;
  };
  std::uint32_t quarter[4];
  for (int q = 0; q < 4; ++q) {
    const int i = (q / 2) * 8 + (q % 2) * 2;
    quarter[q] = average(palette[kIndices[i]], palette[kIndices[i + 1]], palette[kIndices[i + 4]],
                         palette[kIndices[i + 5]]);
    EXPECT_EQ(PixelAt(img.Surface(0, 1).Bytes, q), quarter[q]) << q;
  }
  EXPECT_EQ(PixelAt(img.Surface(0, 2).Bytes, 0), average(quarter[0], quarter[1], quarter[2], quarter[3]));

  // A colour key changes texels, so they stay decoded: blue becomes transparent.
  keep.Format = pgpu::D3DFMT_FROM_FILE;
  keep.ColorKey = 0xFF0000FF;
  ASSERT_EQ(LoadTextureFromMemory(file.data(), file.size(), keep, &img), pgpu::D3D_OK);
  ASSERT_EQ(img.Format, pgpu::D3DFMT_A8R8G8B8);
  EXPECT_EQ(PixelAt(img.Surface(0, 0).Bytes, 1), 0u);
  EXPECT_EQ(PixelAt(img.Surface(0, 0).Bytes, 0), 0xFFFF0000u);
}

TEST(DdsRead, DxtAlphaModes) {
  // DXT1 with c0 <= c1: three colours and transparent black (the midpoint rounds half up).
  std::vector<std::uint32_t> argb(16);
  auto dxt1 = Dxt1Block(0x001F, 0xF800, kIndices);
  ASSERT_TRUE(DecodeToArgb(pgpu::D3DFMT_DXT1, dxt1.data(), 8, 8, 4, 4, argb.data()));
  const std::uint32_t three[4] = {0xFF0000FF, 0xFFFF0000, 0xFF800080, 0x00000000};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(argb[i], three[kIndices[i]]) << i;

  // DXT3: explicit 4-bit alpha, texel 0 in the low nibble; the colour block is always opaque
  // four-colour, even with c0 <= c1.
  std::vector<std::uint8_t> dxt3 = {0x8F, 0x00, 0, 0, 0, 0, 0, 0xF0};
  auto colour = Dxt1Block(0x001F, 0xF800, kIndices);
  dxt3.insert(dxt3.end(), colour.begin(), colour.end());
  ASSERT_TRUE(DecodeToArgb(pgpu::D3DFMT_DXT3, dxt3.data(), 16, 16, 4, 4, argb.data()));
  EXPECT_EQ(argb[0], 0xFF0000FFu);          // alpha 15 -> 255
  EXPECT_EQ(argb[1], 0x88FF0000u);          // alpha 8 -> 136
  EXPECT_EQ(argb[2] >> 24, 0u);
  EXPECT_EQ(argb[2] & 0xFFFFFF, 0x5500AAu);  // 2:1 of blue and red, not the midpoint
  EXPECT_EQ(argb[15] >> 24, 255u);

  // DXT5: alpha end points 255 and 0 with 3-bit indices; with a0 <= a1, codes 6 and 7 are 0 and 255.
  auto dxt5 = [&](std::uint8_t a0, std::uint8_t a1, std::uint64_t codes) {
    std::vector<std::uint8_t> b = {a0, a1};
    for (int i = 0; i < 6; ++i) b.push_back(std::uint8_t(codes >> (8 * i)));
    b.insert(b.end(), colour.begin(), colour.end());
    EXPECT_TRUE(DecodeToArgb(pgpu::D3DFMT_DXT5, b.data(), 16, 16, 4, 4, argb.data()));
  };
  dxt5(255, 0, 0 | 1 << 3 | 2 << 6 | 7 << 9);
  EXPECT_EQ(argb[0] >> 24, 255u);
  EXPECT_EQ(argb[1] >> 24, 0u);
  EXPECT_EQ(argb[2] >> 24, 219u);  // (6 * 255 + 0) / 7 = 218.6
  EXPECT_EQ(argb[3] >> 24, 36u);   // (1 * 255 + 6 * 0) / 7 = 36.4
  dxt5(0, 255, 6 | 7 << 3 | 2 << 6);
  EXPECT_EQ(argb[0] >> 24, 0u);
  EXPECT_EQ(argb[1] >> 24, 255u);
  EXPECT_EQ(argb[2] >> 24, 51u);  // 4:1 of 0 and 255
}

TEST(DdsRead, UncompressedLayoutsDecodeToArgb) {
  struct Case {
    const char* name;
    std::uint32_t flags, bits, r, g, b, a;
    std::vector<std::uint8_t> texel;
    std::uint32_t expected;
    D3DFORMAT file_format;
  } cases[] = {
      {"A8R8G8B8", DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, {0x56, 0x34, 0x12, 0x80}, 0x80123456, pgpu::D3DFMT_A8R8G8B8},
      {"X8R8G8B8", DDPF_RGB, 32, 0xFF0000, 0xFF00, 0xFF, 0, {0x56, 0x34, 0x12, 0x00}, 0xFF123456, pgpu::D3DFMT_X8R8G8B8},
      {"R8G8B8", DDPF_RGB, 24, 0xFF0000, 0xFF00, 0xFF, 0, {0x56, 0x34, 0x12}, 0xFF123456, pgpu::D3DFMT_R8G8B8},
      {"A8B8G8R8", DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, {0x12, 0x34, 0x56, 0x80}, 0x80123456, pgpu::D3DFMT_A8B8G8R8},
      {"R5G6B5", DDPF_RGB, 16, 0xF800, 0x07E0, 0x001F, 0, {0xE0, 0x07}, 0xFF00FF00, pgpu::D3DFMT_R5G6B5},
      {"A1R5G5B5", DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x7C00, 0x03E0, 0x001F, 0x8000, {0x00, 0x7C}, 0x00FF0000, pgpu::D3DFMT_A1R5G5B5},
      {"A4R4G4B4", DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x0F00, 0x00F0, 0x000F, 0xF000, {0xA0, 0xF0}, 0xFF00AA00, pgpu::D3DFMT_A4R4G4B4},
      {"L8", DDPF_LUMINANCE, 8, 0xFF, 0, 0, 0, {0x80}, 0xFF808080, pgpu::D3DFMT_L8},
      {"A8", DDPF_ALPHA, 8, 0, 0, 0, 0xFF, {0x80}, 0x80000000, pgpu::D3DFMT_A8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DdsSpec spec;
    spec.width = spec.height = 1;
    spec.pf_flags = c.flags, spec.bits = c.bits, spec.r = c.r, spec.g = c.g, spec.b = c.b, spec.a = c.a;
    const auto file = Dds(spec, c.texel);
    Image img;
    ASSERT_EQ(LoadTextureFromMemory(file.data(), file.size(), LoadOptions{}, &img), pgpu::D3D_OK);
    EXPECT_EQ(img.Format, pgpu::D3DFMT_A8R8G8B8);
    EXPECT_EQ(PixelAt(img.Surface(0, 0).Bytes, 0), c.expected);
    // The device's locks decode the same layouts.
    std::uint32_t locked = 0;
    ASSERT_TRUE(DecodeToArgb(c.file_format, c.texel.data(), c.texel.size(), std::uint32_t(c.texel.size()), 1, 1, &locked));
    EXPECT_EQ(locked, c.expected);
  }
}

TEST(DdsRead, CubeFacesComeInDirect3DOrderAndVolumesKeepTheirSlices) {
  const std::uint32_t colours[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
  std::vector<std::uint8_t> data;
  for (std::uint32_t c : colours)
    for (int i = 0; i < 4; ++i) Put32(data, c);  // 2x2, one level a face
  DdsSpec spec;
  spec.width = spec.height = 2;
  spec.pf_flags = DDPF_RGB | DDPF_ALPHAPIXELS, spec.bits = 32;
  spec.r = 0xFF0000, spec.g = 0xFF00, spec.b = 0xFF, spec.a = 0xFF000000;
  spec.caps2 = DDSCAPS2_CUBEMAP_ALL;
  const auto cube = Dds(spec, data);
  D3DXIMAGE_INFO info;
  ASSERT_EQ(GetImageInfoFromMemory(cube.data(), cube.size(), &info), pgpu::D3D_OK);
  EXPECT_EQ(info.ResourceType, pgpu::D3DRTYPE_CUBETEXTURE);
  LoadOptions o;
  o.MipLevels = 1;
  Image img;
  ASSERT_EQ(LoadCubeTextureFromMemory(cube.data(), cube.size(), o, &img), pgpu::D3D_OK);
  ASSERT_EQ(img.Faces, 6u);
  for (std::uint32_t f = 0; f < 6; ++f) EXPECT_EQ(PixelAt(img.Surface(f, 0).Bytes, 3), colours[f]) << f;
  // As a 2D texture a cube map gives its +X face.
  ASSERT_EQ(LoadTextureFromMemory(cube.data(), cube.size(), o, &img), pgpu::D3D_OK);
  EXPECT_EQ(PixelAt(img.Surface(0, 0).Bytes, 0), colours[0]);

  // A 2x2x2 volume with two levels: slices of red and blue, then their 1x1x1 average given
  // by the file.
  data.clear();
  for (int i = 0; i < 4; ++i) Put32(data, colours[0]);
  for (int i = 0; i < 4; ++i) Put32(data, colours[2]);
  Put32(data, 0xFF800080);
  spec.caps2 = DDSCAPS2_VOLUME, spec.depth = 2, spec.mips = 2;
  const auto volume = Dds(spec, data);
  ASSERT_EQ(GetImageInfoFromMemory(volume.data(), volume.size(), &info), pgpu::D3D_OK);
  EXPECT_EQ(info.ResourceType, pgpu::D3DRTYPE_VOLUMETEXTURE);
  EXPECT_EQ(info.Depth, 2u);
  EXPECT_EQ(info.MipLevels, 2u);
  o.MipLevels = pgpu::D3DX_DEFAULT;
  ASSERT_EQ(LoadVolumeTextureFromMemory(volume.data(), volume.size(), o, &img), pgpu::D3D_OK);
  ASSERT_EQ(img.Depth, 2u);
  ASSERT_EQ(img.Levels, 2u);
  EXPECT_EQ(PixelAt(img.Surface(0, 0).Bytes, 0), colours[0]);
  EXPECT_EQ(PixelAt(img.Surface(0, 0).Bytes, 4), colours[2]);
  EXPECT_EQ(img.Surface(0, 1).Depth, 1u);
  EXPECT_EQ(PixelAt(img.Surface(0, 1).Bytes, 0), 0xFF800080u);
}

TEST(DdsRead, MalformedFilesFailCleanly) {
  DdsSpec good;
  good.four_cc = FourCC("DXT5");
  good.width = good.height = 8, good.mips = 4;  // 8x8, 4x4, 2x2, 1x1: 4 + 1 + 1 + 1 blocks
  const auto file = Dds(good, std::vector<std::uint8_t>(7 * 16, 0x55));
  Image img;
  ASSERT_EQ(LoadTextureFromMemory(file.data(), file.size(), LoadOptions{}, &img), pgpu::D3D_OK);
  // Every truncation fails, in the header or in the data.
  for (std::size_t n = 0; n < file.size(); ++n) {
    D3DXIMAGE_INFO info;
    EXPECT_TRUE(pgpu::Failed(GetImageInfoFromMemory(file.data(), n, &info))) << n;
    EXPECT_TRUE(pgpu::Failed(LoadTextureFromMemory(file.data(), n, LoadOptions{}, &img))) << n;
  }
  auto bad = [&](auto change) {
    DdsSpec s = good;
    change(s);
    return Dds(s, std::vector<std::uint8_t>(7 * 16, 0x55));
  };
  const std::vector<std::uint8_t> cases[] = {
      bad([](DdsSpec& s) { s.header_size = 100; }),
      bad([](DdsSpec& s) { s.pf_size = 0; }),
      bad([](DdsSpec& s) { s.width = 0; }),
      bad([](DdsSpec& s) { s.width = 0xFFFFFFFF; }),  // a size the data cannot hold
      bad([](DdsSpec& s) { s.height = 60000; }),
      bad([](DdsSpec& s) { s.mips = 40; }),
      bad([](DdsSpec& s) { s.four_cc = FourCC("ATI2"); }),
      bad([](DdsSpec& s) { s.pf_flags = DDPF_RGB, s.bits = 0; }),
      bad([](DdsSpec& s) { s.pf_flags = DDPF_RGB, s.bits = 12, s.r = 0xF00; }),
      bad([](DdsSpec& s) { s.pf_flags = DDPF_RGB, s.bits = 8, s.r = 0xF00; }),  // mask wider than the texel
      bad([](DdsSpec& s) { s.caps2 = 0x200 | 0x400; }),                          // one face of a cube
      bad([](DdsSpec& s) { s.caps2 = DDSCAPS2_VOLUME, s.depth = 100000; }),
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    D3DXIMAGE_INFO info;
    EXPECT_TRUE(pgpu::Failed(GetImageInfoFromMemory(cases[i].data(), cases[i].size(), &info))) << i;
    EXPECT_TRUE(pgpu::Failed(LoadTextureFromMemory(cases[i].data(), cases[i].size(), LoadOptions{}, &img))) << i;
  }
}

TEST(DdsRead, CorruptedBytesNeverReadOutsideTheFile) {
  // A cube map and a volume with mip levels; random bytes changed, header included. Whatever
  // a change makes of the file, the reader either fails or returns what its sizes promise.
  DdsSpec cube;
  cube.width = cube.height = 4, cube.mips = 3, cube.four_cc = FourCC("DXT1"), cube.caps2 = DDSCAPS2_CUBEMAP_ALL;
  DdsSpec volume;
  volume.width = volume.height = 4, volume.depth = 4, volume.mips = 3, volume.caps2 = DDSCAPS2_VOLUME;
  volume.pf_flags = DDPF_RGB, volume.bits = 16, volume.r = 0xF800, volume.g = 0x07E0, volume.b = 0x1F;
  const std::vector<std::uint8_t> files[] = {Dds(cube, std::vector<std::uint8_t>(6 * 3 * 8, 0xA5)),
                                             Dds(volume, std::vector<std::uint8_t>((64 + 8 + 1) * 2, 0x3C))};
  std::mt19937 random(1234);
  for (const auto& original : files) {
    for (int round = 0; round < 1500; ++round) {
      std::vector<std::uint8_t> file = original;
      const int changes = 1 + int(random() % 4);
      for (int c = 0; c < changes; ++c) file[random() % 128] = std::uint8_t(random());
      file.resize(file.size() - random() % 8);
      for (auto load : {LoadTextureFromMemory, LoadCubeTextureFromMemory, LoadVolumeTextureFromMemory}) {
        Image img;
        if (pgpu::Failed(load(file.data(), file.size(), LoadOptions{}, &img, nullptr))) continue;
        ASSERT_EQ(img.Surfaces.size(), std::size_t{img.Faces} * img.Levels);
        for (const ImageSurface& s : img.Surfaces)
          ASSERT_GE(s.Bytes.size(), std::size_t{s.SlicePitch} * s.Depth);
      }
    }
  }
}

}  // namespace
