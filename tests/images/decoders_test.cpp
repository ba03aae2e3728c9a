// The image readers: every common BMP form, TGA, PPM, PFM and Radiance files from bytes laid
// out here by hand, PNG and JPEG from stb_image_write, and files that are hostile or end early.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "image_fixtures.h"
#include "platform/gpukit/image.h"

namespace {

using namespace pgpukit;
using namespace image_fixtures;

struct Bytes {
  std::vector<std::uint8_t> v;
  Bytes& U8(std::uint32_t x) { v.push_back(static_cast<std::uint8_t>(x)); return *this; }
  Bytes& U16(std::uint32_t x) { return U8(x).U8(x >> 8); }
  Bytes& U32(std::uint32_t x) { return U16(x).U16(x >> 16); }
  Bytes& Text(const std::string& s) { v.insert(v.end(), s.begin(), s.end()); return *this; }
  Bytes& Raw(std::initializer_list<std::uint8_t> b) { v.insert(v.end(), b); return *this; }
};

// What the loader gives at the file's own size, or empty when it fails.
std::vector<std::uint32_t> Load(const std::vector<std::uint8_t>& file, std::uint32_t* w = nullptr,
                                std::uint32_t* h = nullptr) {
  LoadOptions o;
  o.Width = o.Height = pgpu::D3DX_DEFAULT_NONPOW2;
  o.MipLevels = 1;
  o.Filter = D3DX_FILTER_POINT;
  Image img;
  if (pgpu::Failed(LoadTextureFromMemory(file.data(), file.size(), o, &img))) return {};
  const ImageSurface& s = img.Surface(0, 0);
  if (w) *w = s.Width;
  if (h) *h = s.Height;
  std::vector<std::uint32_t> out(std::size_t{s.Width} * s.Height);
  std::memcpy(out.data(), s.Bytes.data(), out.size() * 4);
  return out;
}

constexpr std::uint32_t kColours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
constexpr int kW = 5, kH = 3;
std::uint32_t IndexAt(int x, int y, int colours) { return static_cast<std::uint32_t>((x + y) % colours); }

// ---- BMP -------------------------------------------------------------------------------------

struct BmpForm {
  const char* what;
  std::uint32_t header, bits, compression;
  bool top_down;
  std::uint32_t masks[4];  // r, g, b, a for bit fields
};

// A BMP of the 5x3 test picture in `form`: palette forms index (x + y) % colours.
std::vector<std::uint8_t> MakeBmp(const BmpForm& f, std::uint32_t alpha = 0) {
  const int colours = f.bits == 1 ? 2 : 4;
  const std::uint32_t palette[4] = {kColours[0], f.bits == 1 ? kColours[3] : kColours[1], kColours[2], kColours[3]};
  const std::uint32_t stride = (kW * f.bits + 31) / 32 * 4;
  Bytes pixels;
  for (int r = 0; r < kH; ++r) {
    const int y = f.top_down ? r : kH - 1 - r;
    std::vector<std::uint8_t> row(stride, 0);
    for (int x = 0; x < kW; ++x) {
      const std::uint32_t i = IndexAt(x, y, colours);
      const std::uint32_t c = (kColours[i] & 0xFFFFFF) | alpha << 24;
      const std::uint32_t r8 = c >> 16 & 255, g8 = c >> 8 & 255, b8 = c & 255;
      switch (f.bits) {
        case 1: row[x / 8] |= static_cast<std::uint8_t>(i << (7 - x % 8)); break;
        case 4: row[x / 2] |= static_cast<std::uint8_t>(i << (x % 2 ? 0 : 4)); break;
        case 8: row[x] = static_cast<std::uint8_t>(i); break;
        case 16: {
          const std::uint32_t v = f.compression == 3 ? (r8 >> 3) << 11 | (g8 >> 2) << 5 | b8 >> 3
                                                     : (r8 >> 3) << 10 | (g8 >> 3) << 5 | b8 >> 3;
          row[2 * x] = static_cast<std::uint8_t>(v), row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
          break;
        }
        case 24: row[3 * x] = b8, row[3 * x + 1] = g8, row[3 * x + 2] = r8; break;
        default: std::memcpy(&row[4 * x], &c, 4);
      }
    }
    pixels.v.insert(pixels.v.end(), row.begin(), row.end());
  }
  Bytes info;
  const bool fields = f.compression == 3;
  if (f.header == 12) {
    info.U32(12).U16(kW).U16(kH).U16(1).U16(f.bits);
  } else {
    info.U32(f.header).U32(kW).U32(f.top_down ? static_cast<std::uint32_t>(-kH) : kH).U16(1).U16(f.bits);
    info.U32(f.compression).U32(static_cast<std::uint32_t>(pixels.v.size())).U32(2835).U32(2835);
    info.U32(f.bits <= 8 ? colours : 0).U32(0);
    if (f.header > 40 || fields) {
      for (int i = 0; i < (f.header >= 56 ? 4 : 3); ++i) info.U32(f.masks[i]);
    }
    while (info.v.size() < f.header + (f.header == 40 && fields ? 12 : 0)) info.U8(0);
  }
  if (f.bits <= 8)
    for (int i = 0; i < colours; ++i) {
      info.U8(palette[i]).U8(palette[i] >> 8).U8(palette[i] >> 16);
      if (f.header != 12) info.U8(0);
    }
  Bytes file;
  const std::uint32_t offset = 14 + static_cast<std::uint32_t>(info.v.size());
  file.U8('B').U8('M').U32(offset + static_cast<std::uint32_t>(pixels.v.size())).U32(0).U32(offset);
  file.v.insert(file.v.end(), info.v.begin(), info.v.end());
  file.v.insert(file.v.end(), pixels.v.begin(), pixels.v.end());
  return file.v;
}

TEST(BmpRead, EveryCommonFormGivesThePicture) {
  const BmpForm forms[] = {
      {"OS/2 header, 8-bit palette of 3-byte entries", 12, 8, 0, false, {}},
      {"1-bit palette", 40, 1, 0, false, {}},
      {"4-bit palette", 40, 4, 0, false, {}},
      {"8-bit palette", 40, 8, 0, false, {}},
      {"8-bit palette, top-down rows", 40, 8, 0, true, {}},
      {"16-bit 5-5-5", 40, 16, 0, false, {}},
      {"16-bit 5-6-5 bit fields after the header", 40, 16, 3, false, {0xF800, 0x07E0, 0x001F, 0}},
      {"24-bit", 40, 24, 0, false, {}},
      {"32-bit, fourth byte unused", 40, 32, 0, false, {}},
      {"32-bit bit fields in a version 5 header", 124, 32, 3, false, {0xFF0000, 0xFF00, 0xFF, 0}},
  };
  for (const BmpForm& f : forms) {
    SCOPED_TRACE(f.what);
    std::uint32_t w = 0, h = 0;
    const auto pixels = Load(MakeBmp(f), &w, &h);
    ASSERT_EQ(pixels.size(), std::size_t{kW * kH});
    EXPECT_EQ(w, std::uint32_t{kW});
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const std::uint32_t i = IndexAt(x, y, f.bits == 1 ? 2 : 4);
        const std::uint32_t expected = f.bits == 1 && i == 1 ? kColours[3] : kColours[i];
        EXPECT_EQ(pixels[y * kW + x], expected) << x << ", " << y;
      }
  }
}

TEST(BmpRead, AlphaComesFromTheFourthByteOrTheAlphaMask) {
  const BmpForm plain{"", 40, 32, 0, false, {}};
  const BmpForm v5{"", 124, 32, 3, false, {0xFF0000, 0xFF00, 0xFF, 0xFF000000u}};
  for (const BmpForm* f : {&plain, &v5}) {
    const auto pixels = Load(MakeBmp(*f, 0x80));
    ASSERT_EQ(pixels.size(), std::size_t{kW * kH});
    EXPECT_EQ(pixels[0], 0x80FF0000u);
    EXPECT_EQ(pixels[1], 0x8000FF00u);
  }
}

// The RLE pictures, 6x3, written by hand. Bottom row first: 2 2 2 0 1 3 (a run, then three
// absolute pixels); middle: six of 1; top: skipped by a delta to x = 2, two of 3, then the end
// of the bitmap, leaving the rest black.
std::vector<std::uint8_t> RleBmp(bool four, const std::vector<std::uint8_t>& stream) {
  Bytes info;
  info.U32(40).U32(6).U32(3).U16(1).U16(four ? 4 : 8).U32(four ? 2 : 1);
  info.U32(static_cast<std::uint32_t>(stream.size())).U32(0).U32(0).U32(4).U32(0);
  for (std::uint32_t c : kColours) info.U8(c).U8(c >> 8).U8(c >> 16).U8(0);
  Bytes file;
  const std::uint32_t offset = 14 + static_cast<std::uint32_t>(info.v.size());
  file.U8('B').U8('M').U32(offset + static_cast<std::uint32_t>(stream.size())).U32(0).U32(offset);
  file.v.insert(file.v.end(), info.v.begin(), info.v.end());
  file.v.insert(file.v.end(), stream.begin(), stream.end());
  return file.v;
}

TEST(BmpRead, RunLengthEncodedPalettes) {
  const std::vector<std::uint8_t> rle8 = {3, 2, 0, 3, 0, 1, 3, 0, 0, 0, 6, 1, 0, 0, 0, 2, 2, 0, 2, 3, 0, 1};
  const std::vector<std::uint8_t> rle4 = {3, 0x22, 0, 3, 0x01, 0x30, 0, 0, 6, 0x11, 0, 0, 0, 2, 2, 0, 2, 0x33, 0, 1};
  const std::uint32_t R = kColours[0], G = kColours[1], B = kColours[2], W = kColours[3], K = 0xFF000000u;
  const std::vector<std::uint32_t> expected = {K, K, W, W, K, K, G, G, G, G, G, G, B, B, B, R, G, W};
  EXPECT_EQ(Load(RleBmp(false, rle8)), expected) << "RLE8";
  EXPECT_EQ(Load(RleBmp(true, rle4)), expected) << "RLE4";
  // Runs that ended before the last row, without an end of bitmap: the data ends early.
  EXPECT_TRUE(Load(RleBmp(false, {3, 2, 0, 3, 0, 1, 3, 0, 0, 0, 6})).empty());
  EXPECT_TRUE(Load(RleBmp(true, {3, 0x22, 0, 3, 0x01})).empty());
}

TEST(BmpRead, DamagedFilesFail) {
  const BmpForm f{"", 40, 24, 0, false, {}};
  std::vector<std::uint8_t> file = MakeBmp(f);
  struct Case {
    const char* what;
    void (*damage)(std::vector<std::uint8_t>*);
  } cases[] = {
      {"pixel data cut short", [](std::vector<std::uint8_t>* b) { b->resize(b->size() - 3); }},
      {"RLE8 on a 24-bit picture", [](std::vector<std::uint8_t>* b) { (*b)[30] = 1; }},
      {"unknown compression", [](std::vector<std::uint8_t>* b) { (*b)[30] = 9; }},
      {"zero width", [](std::vector<std::uint8_t>* b) { (*b)[18] = 0; }},
      {"pixels past the end", [](std::vector<std::uint8_t>* b) { (*b)[13] = 0x7F; }},
      {"header larger than the file", [](std::vector<std::uint8_t>* b) { (*b)[15] = 0x7F; }},
      {"huge width", [](std::vector<std::uint8_t>* b) { (*b)[21] = 0x10; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> bad = file;
    c.damage(&bad);
    EXPECT_TRUE(Load(bad).empty());
  }
}

// ---- TGA, PPM, PFM, HDR ------------------------------------------------------------------------

TEST(TgaRead, TrueColourGreyMappedAndRunLengthForms) {
  const std::uint32_t R = kColours[0], G = kColours[1], B = kColours[2];
  auto header = [](std::uint32_t type, std::uint32_t map, std::uint32_t map_len, std::uint32_t map_bits,
                   std::uint32_t bits, std::uint32_t descriptor) {
    Bytes b;
    b.U8(0).U8(map).U8(type).U16(0).U16(map_len).U8(map_bits).U16(0).U16(0).U16(3).U16(2).U8(bits).U8(descriptor);
    return b;
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
    std::vector<std::uint32_t> expected;  // 3x2, top row first
  };
  std::vector<Case> cases;
  {  // 24-bit, bottom-left origin: the bottom row comes first
    Bytes b = header(2, 0, 0, 0, 24, 0);
    b.Raw({0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255});
    cases.push_back({"24-bit", b.v, {B, G, R, R, G, B}});
  }
  {  // 32-bit run-length, top-left origin: a run of three, then three raw pixels
    Bytes b = header(10, 0, 0, 0, 32, 0x28);
    b.Raw({0x82, 0, 0, 255, 0x80, 0x02, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255});
    cases.push_back({"32-bit RLE", b.v, {0x80FF0000u, 0x80FF0000u, 0x80FF0000u, B, G, R}});
  }
  {  // colour-mapped, 24-bit map of three entries, top-left
    Bytes b = header(1, 1, 3, 24, 8, 0x20);
    b.Raw({0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 1, 2, 2, 1, 0});
    cases.push_back({"colour-mapped", b.v, {R, G, B, B, G, R}});
  }
  {  // grey, run-length, top-left
    Bytes b = header(11, 0, 0, 0, 8, 0x20);
    b.Raw({0x85, 0x40});
    cases.push_back({"grey RLE", b.v, std::vector<std::uint32_t>(6, 0xFF404040u)});
  }
  {  // 16-bit with an attribute bit: alpha from the top bit
    Bytes b = header(2, 0, 0, 0, 16, 0x21);
    b.U16(0x8000 | 31 << 10).U16(31 << 5).U16(0x8000 | 31).U16(0).U16(0xFFFF).U16(0x7FFF);
    cases.push_back({"16-bit", b.v, {R, G & 0x00FFFFFFu, B, 0, 0xFFFFFFFFu, 0x00FFFFFFu}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Load(c.file), c.expected);
  }
  Bytes cut = header(10, 0, 0, 0, 32, 0x28);
  cut.Raw({0x82, 0, 0, 255, 0x80, 0x02, 255, 0});
  EXPECT_TRUE(Load(cut.v).empty()) << "run-length data that ends early";
}

TEST(PnmRead, BinaryAndTextMapsAtAnyDepth) {
  Bytes p6;
  p6.Text("P6\n# a comment\n2 1\n255\n").Raw({255, 0, 0, 0, 128, 255});
  EXPECT_EQ(Load(p6.v), (std::vector<std::uint32_t>{0xFFFF0000u, 0xFF0080FFu}));
  Bytes p5;
  p5.Text("P5 2 1 65535\n").Raw({0xFF, 0xFF, 0x80, 0x00});
  EXPECT_EQ(Load(p5.v), (std::vector<std::uint32_t>{0xFFFFFFFFu, 0xFF808080u}));
  Bytes p3;
  p3.Text("P3\n2 1\n15\n15 0 0  0 15 15\n");
  EXPECT_EQ(Load(p3.v), (std::vector<std::uint32_t>{0xFFFF0000u, 0xFF00FFFFu}));
  Bytes cut;
  cut.Text("P6\n2 2\n255\n").Raw({1, 2, 3});
  EXPECT_TRUE(Load(cut.v).empty());
}

TEST(PfmRead, FloatsClampedRowsBottomUpInEitherByteOrder) {
  auto pfm = [](bool little) {
    Bytes b;
    b.Text(std::string("Pf\n2 2\n") + (little ? "-1.0\n" : "1.0\n"));
    const float values[4] = {0.5f, 2.0f, -1.0f, std::nanf("")};  // bottom row first
    for (float v : values) {
      std::uint32_t bits;
      std::memcpy(&bits, &v, 4);
      if (little) b.U32(bits);
      else b.U8(bits >> 24).U8(bits >> 16).U8(bits >> 8).U8(bits);
    }
    return b.v;
  };
  const std::vector<std::uint32_t> expected = {0xFF000000u, 0xFF000000u, 0xFF808080u, 0xFFFFFFFFu};
  EXPECT_EQ(Load(pfm(true)), expected);
  EXPECT_EQ(Load(pfm(false)), expected);
  std::vector<std::uint8_t> cut = pfm(true);
  cut.pop_back();
  EXPECT_TRUE(Load(cut).empty());
}

TEST(RadianceRead, FlatAndRunLengthScanlines) {
  // (128, 64, 32) with exponent 129 is (1, 0.5, 0.25); exponent 0 is black.
  Bytes flat;
  flat.Text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 2\n").Raw({128, 64, 32, 129, 9, 9, 9, 0});
  EXPECT_EQ(Load(flat.v), (std::vector<std::uint32_t>{0xFFFF8040u, 0xFF000000u}));
  Bytes rle;
  rle.Text("#?RGBE\n\n+Y 2 +X 8\n");
  for (int row = 0; row < 2; ++row) {
    rle.Raw({2, 2, 0, 8});
    rle.Raw({0x88, static_cast<std::uint8_t>(row ? 128 : 64)});  // R: a run of eight
    rle.Raw({8, 0, 0, 0, 0, 64, 64, 64, 64});                   // G: eight bytes
    rle.Raw({0x84, 0, 0x84, 32});                               // B: two runs
    rle.Raw({0x88, 129});
  }
  const std::vector<std::uint32_t> pixels = Load(rle.v);
  ASSERT_EQ(pixels.size(), 16u);
  EXPECT_EQ(pixels[0], 0xFFFF0000u) << "+Y: the last scanline is the top row";
  EXPECT_EQ(pixels[7], 0xFFFF8040u);
  EXPECT_EQ(pixels[8 + 7], 0xFF808040u);
}

// ---- PNG and JPEG ----------------------------------------------------------------------------

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(CompressedRead, TruncatedPngAndJpegFail) {
  const std::string dir = TempFolder();
  std::vector<std::uint32_t> pixels(64 * 64);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
  WritePng(dir + "/a.png", 64, 64, pixels);
  WriteJpg(dir + "/a.jpg", 64, 64, pixels);
  for (const char* name : {"/a.png", "/a.jpg"}) {
    SCOPED_TRACE(name);
    std::vector<std::uint8_t> file = ReadFile(dir + name);
    ASSERT_EQ(Load(file).size(), pixels.size());
    file.resize(file.size() * 2 / 3);
    EXPECT_TRUE(Load(file).empty());
  }
}

// Files that hung or overran earlier readers, or asked for gigabytes on the strength of 1 KB.
TEST(HostileImages, FailQuickly) {
  for (const char* name : {"rle_ends_early.hdr", "huffman_overflow.jpg", "huge_header.jpg"}) {
    SCOPED_TRACE(name);
    const std::string path = std::string(PELM_IMAGE_FIXTURES) + "/" + name;
    ASSERT_FALSE(ReadFile(path).empty());
    Image img;
    EXPECT_EQ(LoadTextureFromFile(path.c_str(), LoadOptions{}, &img), D3DXERR_INVALIDDATA);
    // The Radiance header itself is sound; only its data ends early.
    D3DXIMAGE_INFO info;
    if (std::string(name).find(".jpg") != std::string::npos) {
      EXPECT_TRUE(pgpu::Failed(GetImageInfoFromFile(path.c_str(), &info)));
    }
  }
}

}  // namespace
