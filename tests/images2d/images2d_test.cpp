// 2D images through the exports, read back from the back buffer. Every image is a BMP written
// here whose texels are worked out from their coordinates, so where a texel must land on the
// screen is computed from the draw's position, handle, scale and angle alone.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/globals.h"
#include "engine/render.h"
#include "engine/sprite.h"
#include "pelm3d.h"
#include "images2d/bmp_file.h"
#include "world/world_fixture.h"

namespace {

using namespace pgpu;
using pelm_test::Pixel;
using pelm_test::ReadBackBuffer;
using pelm_test::WriteBmp;
using pelm_test::WriteBmp32;

constexpr int kWidth = 160, kHeight = 120;
constexpr std::uint32_t kBackground = 0xFF203040u;

using Texels = std::function<std::uint32_t(int x, int y)>;  // opaque RGB, or 0xFF000000 for black

// A distinct opaque colour for every texel, black (the colour key) on every seventh diagonal.
std::uint32_t Pattern(int x, int y) {
  if ((x + 2 * y) % 7 == 0) return 0xFF000000u;
  return 0xFF000000u | static_cast<std::uint32_t>(x * 3 + 1) << 16 | static_cast<std::uint32_t>(y * 3 + 1) << 8 | 0x55u;
}

// What the screen shows for a texel: black is keyed out, so the background stays.
std::uint32_t Shown(std::uint32_t texel) { return texel == 0xFF000000u ? kBackground : texel; }

class Images2D : public testing::Test {
 protected:
  void SetUp() override {
    pGraphics3D(kWidth, kHeight, 32, 0, 0);
    pelm::Device->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
    pAutoMidHandle(0);
  }
  // The engine keeps its images until the host frees them, also past unloading.
  void TearDown() override {
    for (pelm::Sprite* image : pelm::ImageList) {
      image->Release();
      delete image;
    }
    pelm::ImageList.Clear();
  }

  // Every pixel shows the colour `expected` gives, each channel within `tolerance`; a
  // negative value skips the pixel (edges that filtering may blend).
  static void ExpectScreen(const std::function<std::int64_t(int x, int y)>& expected, int tolerance = 0) {
    const std::vector<std::uint32_t> pixels = ReadBackBuffer();
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const std::int64_t want = expected(x, y);
        if (want < 0) continue;
        const std::uint32_t got = Pixel(pixels, x, y);
        bool close = true;
        for (int shift = 0; shift < 24; shift += 8) {
          const int g = static_cast<int>(got >> shift & 0xFF), w = static_cast<int>(want >> shift & 0xFF);
          close = close && std::abs(g - w) <= tolerance;
        }
        if (!close && wrong++ < 8)
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << got << ", want " << want;
      }
    EXPECT_EQ(wrong, 0);
  }

  // The screen after a texel (tx, ty) of `texel` lands at pixel (ox + tx, oy + ty) for
  // tx < w, ty < h, and the background everywhere else.
  static void ExpectPlaced(int ox, int oy, int w, int h, const Texels& texel) {
    ExpectScreen([&](int x, int y) -> std::int64_t {
      const int tx = x - ox, ty = y - oy;
      if (tx < 0 || ty < 0 || tx >= w || ty >= h) return kBackground;
      return Shown(texel(tx, ty));
    });
  }
};

TEST_F(Images2D, DrawnImageShowsEachTexelAtThePixelItNamesLessItsHandle) {
  const std::string file = WriteBmp("pattern.bmp", 20, 10, Pattern);
  struct Case {
    int x, y, handle_x, handle_y;
    bool mid;  // pMidHandle in place of the given handle
  };
  for (const Case& c : {Case{30, 40, 0, 0, false}, Case{0, 0, 0, 0, false}, Case{50, 20, 5, 3, false},
                        Case{-4, -2, 0, 0, false}, Case{150, 115, 0, 0, false}, Case{70, 60, 0, 0, true}}) {
    SCOPED_TRACE(testing::Message() << "at " << c.x << ", " << c.y << " handle " << c.handle_x << ", " << c.handle_y);
    pelm::Device->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
    const PHandle image = pLoadImage(file.c_str());
    ASSERT_EQ(pImageWidth(image), 20);
    ASSERT_EQ(pImageHeight(image), 10);
    if (c.mid)
      pMidHandle(image);
    else
      pHandleImage(image, c.handle_x, c.handle_y);
    const int hx = pImageXHandle(image), hy = pImageYHandle(image);
    EXPECT_EQ(hx, c.mid ? 10 : c.handle_x);
    EXPECT_EQ(hy, c.mid ? 5 : c.handle_y);
    pDrawImage(image, c.x, c.y, 0);
    ExpectPlaced(c.x - hx, c.y - hy, 20, 10, Pattern);
    pFreeImage(image);
  }
}

TEST_F(Images2D, DrawingGivesTheDeviceStatesBack) {
  const PHandle image = pLoadImage(WriteBmp("states.bmp", 4, 4, Pattern).c_str());
  DWORD blend = 7, alpha_test = 7, z = 7, cull = 7;
  pelm::Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  pDrawImage(image, 0, 0, 0);
  pelm::Device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
  pelm::Device->GetRenderState(D3DRS_ALPHATESTENABLE, &alpha_test);
  pelm::Device->GetRenderState(D3DRS_ZENABLE, &z);
  pelm::Device->GetRenderState(D3DRS_CULLMODE, &cull);
  EXPECT_EQ(blend, 0u);
  EXPECT_EQ(alpha_test, 0u);
  EXPECT_EQ(z, DWORD{D3DZB_TRUE});
  EXPECT_EQ(cull, DWORD{D3DCULL_CW});
  BaseTexture* bound = nullptr;
  pelm::Device->GetTexture(0, &bound);
  EXPECT_EQ(bound, nullptr);
  if (bound) bound->Release();
}

// Texels blend over the screen by their alpha (source alpha, inverse source alpha); a texel of
// alpha 0 leaves the screen as it was, yet counts as solid in a pixel test.
TEST_F(Images2D, AlphaBlendsOverTheScreenAndOnlyZeroTexelsAreEmpty) {
  const PHandle image = pLoadImage(WriteBmp32("alpha.bmp", 3, 1, [](int x, int) {
                                     const std::uint32_t texels[] = {0x80FF0000u, 0x0000FF00u, 0xFF0000FFu};
                                     return texels[x];
                                   }).c_str());
  pDrawImage(image, 10, 10, 0);
  const std::vector<std::uint32_t> pixels = ReadBackBuffer();
  auto blend = [](int src, int alpha, int dst) { return (src * alpha + dst * (255 - alpha)) / 255; };
  const int want[3][3] = {{blend(0xFF, 0x80, 0x20), blend(0, 0x80, 0x30), blend(0, 0x80, 0x40)},
                          {0x20, 0x30, 0x40},
                          {0, 0, 0xFF}};
  for (int x = 0; x < 3; ++x) {
    const std::uint32_t got = Pixel(pixels, 10 + x, 10);
    EXPECT_NEAR(static_cast<int>(got >> 16 & 0xFF), want[x][0], 2) << x;
    EXPECT_NEAR(static_cast<int>(got >> 8 & 0xFF), want[x][1], 2) << x;
    EXPECT_NEAR(static_cast<int>(got & 0xFF), want[x][2], 2) << x;
  }
  EXPECT_EQ(pImageRectCollide(image, 0, 0, 0, 1, 0, 1, 1), 1);
}

// A 64 x 64 strip of 32 x 32 cells from cell 1: frames 0, 1, 2 are the cells at (32, 0),
// (0, 32) and (32, 32).
TEST_F(Images2D, FramesOfAStripAreItsCellsFromTheFirstFrameOn) {
  const PHandle strip = pLoadAnimImage(WriteBmp("strip.bmp", 64, 64, Pattern).c_str(), 32, 32, 1, 3);
  EXPECT_EQ(pImageWidth(strip), 32);
  EXPECT_EQ(pImageHeight(strip), 32);
  const int cell_x[] = {32, 0, 32}, cell_y[] = {0, 32, 32};
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    pelm::Device->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
    pDrawImage(strip, 10, 20, frame);
    ExpectPlaced(10, 20, 32, 32, [&](int x, int y) { return Pattern(cell_x[frame] + x, cell_y[frame] + y); });
  }
  // A frame count of 1 takes the whole image whatever frame size is given.
  const PHandle whole = pLoadAnimImage(WriteBmp("whole.bmp", 64, 64, Pattern).c_str(), 32, 32, 0, 1);
  EXPECT_EQ(pImageWidth(whole), 64);
  EXPECT_EQ(pImageHeight(whole), 64);
}

// Pixel centres through the inverse of scale, rotation and translation land on a texel: the
// screen pixel shows it when the point lies well inside the texel (the edges of a texel are
// blended by the sampler and are not examined).
TEST_F(Images2D, ScaleAndRotationTurnAndStretchTheFrameAboutItsHandle) {
  // Neighbours differ by at least 20 in red or green, so that a sampler's rounding (a few
  // levels) is told apart from the wrong texel.
  auto bold = [](int x, int y) {
    return 0xFF000000u | static_cast<std::uint32_t>(x * 20 + 10) << 16 | static_cast<std::uint32_t>(y * 28 + 10) << 8;
  };
  const std::string file = WriteBmp("turn.bmp", 12, 8, bold);
  struct Case {
    float scale_x, scale_y, angle;
    int handle_x, handle_y;
  };
  for (const Case& c : {Case{3, 3, 0, 0, 0}, Case{3, 1, 0, 6, 4}, Case{1, 1, 90, 0, 0}, Case{1, 1, 180, 6, 4},
                        Case{1, 1, 270, 2, 1}, Case{3, 1, 90, 6, 4}, Case{-1, 1, 0, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale_x << " x " << c.scale_y << " angle " << c.angle);
    pelm::Device->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
    const PHandle image = pLoadImage(file.c_str());
    pScaleImage(image, c.scale_x, c.scale_y);
    pRotateImage(image, c.angle);
    pHandleImage(image, c.handle_x, c.handle_y);
    const int px = 80, py = 60;
    pDrawImage(image, px, py, 0);
    const double a = c.angle * 3.14159265358979 / 180.0, cs = std::cos(a), sn = std::sin(a);
    ExpectScreen([&](int x, int y) -> std::int64_t {
      // Screen point relative to the position: the frame point scaled, then turned (row
      // vectors: (u, v) -> (u cos - v sin, u sin + v cos)).
      const double dx = x - px + 0.5, dy = y - py + 0.5;
      const double ru = dx * cs + dy * sn, rv = -dx * sn + dy * cs;  // turned back
      const double u = ru / c.scale_x + c.handle_x, v = rv / c.scale_y + c.handle_y;
      const double fu = u - std::floor(u), fv = v - std::floor(v);
      const bool inside = u > -0.01 && v > -0.01 && u < 12.01 && v < 8.01;
      const bool near_edge = std::fabs(u) < 0.6 || std::fabs(v) < 0.6 || std::fabs(u - 12) < 0.6 ||
                             std::fabs(v - 8) < 0.6;
      if (!inside) return near_edge ? std::int64_t{-1} : std::int64_t{kBackground};
      if (std::fabs(fu - 0.5) > 0.02 || std::fabs(fv - 0.5) > 0.02) return -1;
      return bold(static_cast<int>(std::floor(u)), static_cast<int>(std::floor(v)));
    }, 4);
    pFreeImage(image);
  }
}

TEST_F(Images2D, DrawImageRectShowsTheRectangleKeptInsideTheImageOrFrame) {
  // One frame of 100 x 50: (-10, -10) to (40, 40) becomes (0, 0) to (30, 30).
  const PHandle single = pLoadImage(WriteBmp("rect.bmp", 100, 50, Pattern).c_str());
  pDrawImageRect(single, 20, 30, -10, -10, 40, 40, 0);
  ExpectPlaced(20, 30, 30, 30, Pattern);
  // Inside the image the rectangle's own corner is put at the position.
  pelm::Device->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
  pDrawImageRect(single, 5, 6, 60, 10, 30, 35, 0);
  ExpectPlaced(5, 6, 30, 35, [](int x, int y) { return Pattern(60 + x, 10 + y); });
  // Frame 1 of a strip of 32 x 32 cells is the cell at (0, 32); a rectangle reaching past it
  // is cut to it.
  const PHandle strip = pLoadAnimImage(WriteBmp("rects.bmp", 64, 64, Pattern).c_str(), 32, 32, 0, 4);
  pelm::Device->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
  pDrawImageRect(strip, 40, 40, 10, 20, 100, 100, 2);
  ExpectPlaced(40, 40, 22, 32, [](int x, int y) { return Pattern(10 + x, 32 + y); });
}

TEST_F(Images2D, TileImageFillsTheScreenRightAndBelowTheStart) {
  const PHandle image = pLoadImage(WriteBmp("tile.bmp", 16, 12, Pattern).c_str());
  pTileImage(image, -5, 3, 0);
  ExpectScreen([](int x, int y) -> std::int64_t {
    if (y < 3) return kBackground;
    return Shown(Pattern((x + 5) % 16, (y - 3) % 12));
  });
  // Started beyond the screen, nothing is drawn.
  pelm::Device->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
  pTileImage(image, kWidth, 0, 0);
  ExpectScreen([](int, int) -> std::int64_t { return kBackground; });
}

TEST_F(Images2D, BoundingBoxesOverlapWhenTheirPixelRangesShareAPixel) {
  const PHandle a = pCreateImage(10, 10, 1), b = pCreateImage(10, 10, 1);
  struct Case {
    int x1, y1, x2, y2, overlap;
  };
  for (const Case& c : {Case{0, 0, 9, 9, 1}, Case{0, 0, 10, 0, 0}, Case{0, 0, 0, 10, 0}, Case{0, 0, -9, 5, 1},
                        Case{0, 0, -10, 5, 0}, Case{50, 50, 41, 59, 1}})
    EXPECT_EQ(pImagesOverlap(a, c.x1, c.y1, b, c.x2, c.y2), c.overlap) << c.x2 << ", " << c.y2;
  struct RectCase {
    int x, y, rx, ry, rw, rh, overlap;
  };
  for (const RectCase& c : {RectCase{0, 0, 10, 0, 5, 5, 0}, RectCase{0, 0, 9, 9, 1, 1, 1},
                            RectCase{0, 0, -5, -5, 5, 5, 0}, RectCase{0, 0, -5, -5, 6, 6, 1},
                            RectCase{20, 20, 0, 0, 100, 100, 1}})
    EXPECT_EQ(pImageRectOverlap(a, c.x, c.y, c.rx, c.ry, c.rw, c.rh), c.overlap) << c.rx << ", " << c.ry;
}

// Images that are black (keyed out) but for one solid texel each.
TEST_F(Images2D, PixelCollisionsNeedSolidTexelsOnTheSamePixel) {
  auto dot = [](int sx, int sy) {
    return [=](int x, int y) { return x == sx && y == sy ? 0xFF80FF80u : 0xFF000000u; };
  };
  const PHandle a = pLoadImage(WriteBmp("dot_a.bmp", 10, 10, dot(7, 7)).c_str());
  const PHandle b = pLoadImage(WriteBmp("dot_b.bmp", 10, 10, dot(2, 2)).c_str());
  // Two frames of 10 x 10 side by side: frame 1's solid texel is at (3, 4) of its cell.
  const PHandle strip = pLoadAnimImage(WriteBmp("dots.bmp", 20, 10, dot(13, 4)).c_str(), 10, 10, 0, 2);
  struct Case {
    PHandle second;
    int x2, y2, frame2, hit;
  };
  for (const Case& c : {Case{b, 5, 5, 0, 1}, Case{b, 5, 6, 0, 0}, Case{b, -20, 0, 0, 0}, Case{strip, 4, 3, 1, 1},
                        Case{strip, 4, 3, 0, 0}, Case{strip, 3, 3, 1, 0}})
    EXPECT_EQ(pImagesCollide(a, 0, 0, 0, c.second, c.x2, c.y2, c.frame2), c.hit) << c.x2 << ", " << c.y2;
  struct RectCase {
    PHandle image;
    int x, y, frame, rx, ry, rw, rh, hit;
  };
  for (const RectCase& c : {RectCase{a, 0, 0, 0, 7, 7, 1, 1, 1}, RectCase{a, 0, 0, 0, 6, 6, 1, 1, 0},
                            RectCase{a, 0, 0, 0, 8, 0, 2, 10, 0}, RectCase{a, 3, 2, 0, 10, 9, 1, 1, 1},
                            RectCase{strip, 0, 0, 1, 3, 4, 1, 1, 1}, RectCase{strip, 0, 0, 0, 0, 0, 10, 10, 0}})
    EXPECT_EQ(pImageRectCollide(c.image, c.x, c.y, c.frame, c.rx, c.ry, c.rw, c.rh), c.hit) << c.rx << ", " << c.ry;
  // More frames than the texture holds cells: the frames past its end are empty.
  const PHandle short_strip = pLoadAnimImage(WriteBmp("short.bmp", 20, 10, [](int, int) { return 0xFFFFFFFFu; }).c_str(),
                                             10, 10, 0, 6);
  EXPECT_EQ(pImageRectCollide(short_strip, 0, 0, 1, 0, 0, 10, 10), 1);
  EXPECT_EQ(pImageRectCollide(short_strip, 0, 0, 5, 0, 0, 10, 10), 0);
  EXPECT_EQ(pImagesCollide(short_strip, 0, 0, 4, a, 0, 0, 0), 0);
}

TEST_F(Images2D, HandlesSizesAndTheAutomaticMiddle) {
  EXPECT_EQ(pAutoMidHandle(7), 1);
  const PHandle loaded = pLoadImage(WriteBmp("mid.bmp", 100, 50, Pattern).c_str());
  EXPECT_EQ(pImageXHandle(loaded), 50);
  EXPECT_EQ(pImageYHandle(loaded), 25);
  // Created images keep their handle at the corner.
  const PHandle created = pCreateImage(33, 17, 3);
  EXPECT_EQ(pImageXHandle(created), 0);
  EXPECT_EQ(pImageWidth(created), 33);
  EXPECT_EQ(pImageHeight(created), 17);
  pMidHandle(created);
  EXPECT_EQ(pImageXHandle(created), 16);
  EXPECT_EQ(pImageYHandle(created), 8);
  EXPECT_EQ(pAutoMidHandle(-2), 0);
  const PHandle corner = pLoadImage(WriteBmp("corner.bmp", 100, 50, Pattern).c_str());
  EXPECT_EQ(pImageXHandle(corner), 0);
  EXPECT_EQ(pImageYHandle(corner), 0);
  pFreeImage(loaded);
  EXPECT_FALSE(pelm::ImageList.Contains(reinterpret_cast<pelm::Sprite*>(loaded)));
  EXPECT_TRUE(pelm::ImageList.Contains(reinterpret_cast<pelm::Sprite*>(created)));
}

// Reads a 32-bit BMP as the saver writes it: rows bottom-up, B, G, R, A.
std::vector<std::uint32_t> ReadBmp32(const std::string& path, int* width, int* height) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto get32 = [&](std::size_t at) {
    return static_cast<std::int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24);
  };
  if (b.size() < 54 || b[28] != 32) return {};
  const std::int32_t offset = get32(10), w = get32(18), h = get32(22);
  *width = w, *height = h < 0 ? -h : h;
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < *height; ++y)
    for (int x = 0; x < w; ++x) {
      const int file_row = h < 0 ? y : *height - 1 - y;
      pixels.push_back(static_cast<std::uint32_t>(get32(static_cast<std::size_t>(offset + (file_row * w + x) * 4))));
    }
  return pixels;
}

TEST_F(Images2D, SavedFrameIsTheFramesCellAsBmp) {
  const PHandle strip = pLoadAnimImage(WriteBmp("save.bmp", 48, 20, Pattern).c_str(), 16, 20, 0, 3);
  const std::string out = testing::TempDir() + "saved_frame.bmp";
  pSaveImage(strip, out.c_str(), 2);
  int w = 0, h = 0;
  const std::vector<std::uint32_t> pixels = ReadBmp32(out, &w, &h);
  ASSERT_EQ(w, 16);
  ASSERT_EQ(h, 20);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t texel = Pattern(32 + x, y);
      // The colour key leaves transparent black.
      ASSERT_EQ(pixels[static_cast<std::size_t>(y * w + x)], texel == 0xFF000000u ? 0u : texel) << x << ", " << y;
    }
}

// Positions, handles and rectangles at the ends of the integers: what lies off the screen
// draws nothing, what the arithmetic brings back onto it draws there, and tiling from far
// out still covers the screen in step.
TEST_F(Images2D, DrawsAtTheEndsOfTheIntegersStaySafe) {
  const std::string file = WriteBmp("extremes.bmp", 20, 10, Pattern);
  enum Draw { kImage, kRect, kTile };
  struct Case {
    Draw draw;
    int x, y, handle_x, handle_y;
    int rect_x, rect_y, rect_width, rect_height;
    bool drawn;  // at (0, 0) for images, texels (rect_x, rect_y) on for rectangles
  };
  const Case cases[] = {
      {kImage, INT_MIN, 10, 0, 0, 0, 0, 0, 0, false},
      {kImage, INT_MAX, 10, 0, 0, 0, 0, 0, 0, false},
      {kImage, 10, INT_MAX - 5, 0, 0, 0, 0, 0, 0, false},
      {kImage, INT_MIN, INT_MIN, 0, 0, 0, 0, 0, 0, false},
      {kImage, INT_MAX, INT_MAX, INT_MIN, INT_MIN, 0, 0, 0, 0, false},
      {kImage, 0, 0, INT_MAX, INT_MAX, 0, 0, 0, 0, false},
      {kRect, 0, 0, 0, 0, 5, 2, INT_MAX, INT_MAX, true},               // the rest of the image
      {kRect, 0, 0, 0, 0, INT_MAX - 5, INT_MAX - 5, 100, 100, false},
      {kRect, INT_MIN, INT_MAX, 0, 0, 0, 0, 20, 10, false},
      {kTile, INT_MAX, 0, 0, 0, 0, 0, 0, 0, false},
      {kTile, 0, INT_MAX - 5, 0, 0, 0, 0, 0, 0, false},
      {kTile, INT_MIN, INT_MIN, 0, 0, 0, 0, 0, 0, true},
      {kTile, INT_MIN + 3, -7, 4, 2, 0, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "draw " << c.draw << " at " << c.x << ", " << c.y << " handle " << c.handle_x
                                    << ", " << c.handle_y << " rect " << c.rect_x << ", " << c.rect_y);
    pelm::Device->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
    const PHandle image = pLoadImage(file.c_str());
    pHandleImage(image, c.handle_x, c.handle_y);
    switch (c.draw) {
      case kImage: pDrawImage(image, c.x, c.y, 0); break;
      case kRect: pDrawImageRect(image, c.x, c.y, c.rect_x, c.rect_y, c.rect_width, c.rect_height, 0); break;
      case kTile: pTileImage(image, c.x, c.y, 0); break;
    }
    if (!c.drawn) {
      ExpectScreen([](int, int) -> std::int64_t { return kBackground; });
    } else if (c.draw == kImage) {
      ExpectPlaced(0, 0, 20, 10, Pattern);
    } else if (c.draw == kRect) {
      ExpectPlaced(0, 0, 20 - c.rect_x, 10 - c.rect_y, [&](int x, int y) { return Pattern(c.rect_x + x, c.rect_y + y); });
    } else {
      // Tiles sit every 20 x 10 pixels from (x, y), each moved back by the handle.
      ExpectScreen([&](int x, int y) -> std::int64_t {
        const std::int64_t tx = ((std::int64_t{x} + c.handle_x - c.x) % 20 + 20) % 20;
        const std::int64_t ty = ((std::int64_t{y} + c.handle_y - c.y) % 10 + 10) % 10;
        return Shown(Pattern(static_cast<int>(tx), static_cast<int>(ty)));
      });
    }
    pFreeImage(image);
  }
  // Frames as wide and high as the integers go are kept measurable.
  const PHandle huge = pLoadAnimImage(file.c_str(), INT_MAX, INT_MAX, 0, 2);
  EXPECT_GT(pImageWidth(huge), INT_MAX - 256);
  EXPECT_GT(pImageHeight(huge), INT_MAX - 256);
  pMidHandle(huge);
  EXPECT_GT(pImageXHandle(huge), INT_MAX / 2 - 256);
  const PHandle small = pCreateImage(10, 10, 1);
  EXPECT_EQ(pImagesOverlap(huge, INT_MIN, INT_MIN, small, -1000, -1000), 1);
  EXPECT_EQ(pImagesOverlap(huge, INT_MIN, INT_MIN, small, 0, 0), 0);
}

// The bounding and pixel tests count every pixel at the ends of the integers, where a float
// position could no longer tell neighbouring pixels apart.
TEST_F(Images2D, OverlapsAndCollisionsAtTheEndsOfTheIntegersAreExact) {
  const PHandle a = pCreateImage(10, 10, 1), b = pCreateImage(10, 10, 1);
  struct Case {
    int x1, y1, x2, y2, overlap;
  };
  for (const Case& c : {Case{INT_MAX - 9, INT_MAX - 9, INT_MAX, INT_MAX, 1}, Case{INT_MAX - 10, 0, INT_MAX, 0, 0},
                        Case{INT_MIN, 0, INT_MAX, 0, 0}, Case{INT_MIN, INT_MIN, INT_MIN + 9, INT_MIN + 9, 1},
                        Case{INT_MIN, 0, INT_MIN + 10, 0, 0}, Case{INT_MAX, INT_MIN, INT_MAX, INT_MIN, 1}})
    EXPECT_EQ(pImagesOverlap(a, c.x1, c.y1, b, c.x2, c.y2), c.overlap) << c.x1 << ", " << c.y1 << " / " << c.x2;
  struct RectCase {
    int x, y, rx, ry, rw, rh, overlap;
  };
  // A rectangle from INT_MIN of width INT_MAX ends at -2.
  for (const RectCase& c : {RectCase{INT_MAX - 9, 0, INT_MAX, 0, INT_MAX, 1, 1}, RectCase{INT_MAX - 9, 0, INT_MIN, 0, INT_MAX, 1, 0},
                            RectCase{-2, 0, INT_MIN, 0, INT_MAX, 1, 1}, RectCase{-1, 0, INT_MIN, 0, INT_MAX, 1, 0},
                            RectCase{0, 0, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0}})
    EXPECT_EQ(pImageRectOverlap(a, c.x, c.y, c.rx, c.ry, c.rw, c.rh), c.overlap) << c.x << " / " << c.rx;

  auto dot = [](int sx, int sy) {
    return [=](int x, int y) { return x == sx && y == sy ? 0xFF80FF80u : 0xFF000000u; };
  };
  const PHandle da = pLoadImage(WriteBmp("far_dot_a.bmp", 10, 10, dot(7, 7)).c_str());
  const PHandle db = pLoadImage(WriteBmp("far_dot_b.bmp", 10, 10, dot(2, 2)).c_str());
  // da's solid texel is at its position + 7, db's at its position + 2.
  for (const Case& c : {Case{INT_MAX - 9, INT_MAX - 9, INT_MAX - 4, INT_MAX - 4, 1},
                        Case{INT_MAX - 9, INT_MAX - 9, INT_MAX - 3, INT_MAX - 4, 0},
                        Case{INT_MIN, INT_MIN, INT_MIN + 5, INT_MIN + 5, 1}, Case{INT_MIN, INT_MIN, INT_MIN + 6, INT_MIN + 5, 0},
                        Case{INT_MIN, 0, INT_MAX, 0, 0}})
    EXPECT_EQ(pImagesCollide(da, c.x1, c.y1, 0, db, c.x2, c.y2, 0), c.overlap) << c.x1 << " / " << c.x2;
  for (const RectCase& c : {RectCase{INT_MIN, INT_MIN, INT_MIN + 7, INT_MIN + 7, 1, 1, 1},
                            RectCase{INT_MIN, INT_MIN, INT_MIN + 6, INT_MIN + 6, 1, 1, 0},
                            RectCase{INT_MAX - 9, INT_MAX - 9, INT_MAX - 2, INT_MAX - 2, INT_MAX, INT_MAX, 1},
                            RectCase{INT_MAX - 9, INT_MAX - 9, INT_MAX - 1, INT_MAX - 2, INT_MAX, INT_MAX, 0},
                            RectCase{INT_MAX - 9, INT_MAX - 9, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0}})
    EXPECT_EQ(pImageRectCollide(da, c.x, c.y, 0, c.rx, c.ry, c.rw, c.rh), c.overlap) << c.x << " / " << c.rx;
  // Frames as high as the integers go over 10 x 10 textures: only the texels there are can be
  // solid, and the tests answer at once.
  const PHandle tall_a = pLoadAnimImage(WriteBmp("tall_a.bmp", 10, 10, dot(7, 7)).c_str(), 10, INT_MAX, 0, 2);
  const PHandle tall_b = pLoadAnimImage(WriteBmp("tall_b.bmp", 10, 10, dot(2, 2)).c_str(), 10, INT_MAX, 0, 2);
  EXPECT_EQ(pImagesCollide(tall_a, 0, 0, 0, tall_b, 5, 5, 0), 1);
  EXPECT_EQ(pImagesCollide(tall_a, 0, 0, 0, tall_b, 5, 6, 0), 0);
  EXPECT_EQ(pImageRectCollide(tall_a, 0, 0, 0, 0, 0, INT_MAX, INT_MAX), 1);
  EXPECT_EQ(pImageRectCollide(tall_a, 0, 0, 0, 0, 10, INT_MAX, INT_MAX), 0);
}

TEST_F(Images2D, MisuseIsReported) {
  const std::string file = WriteBmp("errors.bmp", 64, 64, Pattern);
  const std::string missing = testing::TempDir() + "no_such_image.bmp";
  struct Case {
    const char* text;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"Frame does not exists!", [&] { pDrawImage(pLoadAnimImage(file.c_str(), 32, 32, 1, 3), 0, 0, 3); }},
      {"Frame does not exists!", [&] { pDrawImage(pLoadImage(file.c_str()), 0, 0, -1); }},
      {"Frame does not exists!", [&] { pDrawImageRect(pCreateImage(8, 8, 2), 0, 0, 0, 0, 4, 4, 2); }},
      {"Image is small for draw this frame!", [&] { pDrawImage(pLoadAnimImage(file.c_str(), 65, 10, 0, 2), 0, 0, 0); }},
      {"Frame does not exists!", [&] { pDrawImageRect(pLoadAnimImage(file.c_str(), 65, 10, 0, 2), 0, 0, 0, 0, 4, 4, 0); }},
      {"Image is small for draw this frame!", [&] { pDrawImage(pLoadAnimImage(file.c_str(), 0, 10, 0, 2), 0, 0, 0); }},
      {"DX9_ImagesCollide\\(\\)\nError message:\nFrame does not exists!", [&] { pImageRectCollide(pCreateImage(8, 8, 1), 0, 0, 1, 0, 0, 1, 1); }},
      {"DX9_ImagesCollide\\(\\)\nError message:\nFrame does not exists!", [&] { pImagesCollide(pCreateImage(8, 8, 1), 0, 0, 0, pCreateImage(8, 8, 2), 0, 0, 2); }},
      {"Can't load image from file!", [&] { pLoadImage(missing.c_str()); }},
      {"You can't load less than 1 frame!", [&] { pLoadAnimImage(file.c_str(), 32, 32, 0, 0); }},
      {"First frame can't be less than 1!", [&] { pLoadAnimImage(file.c_str(), 32, 32, -1, 2); }},
      {"Can't create image!", [&] { pCreateImage(8, 8, 0); }},
      {"Image does not exists!", [&] {
         const PHandle image = pCreateImage(8, 8, 1);
         pFreeImage(image);
         pFreeImage(image);
       }},
      {"pImageWidth\\(\\)\nError message:\nImage does not exists!", [&] { pImageWidth(0); }},
      {"pTileImage\\(\\)\nError message:\nImage does not exists!", [&] { pTileImage(0, 0, 0, 0); }},
      {"pSaveImage\\(\\)\nError message:\nImage does not exists!", [&] { pSaveImage(0, "x.bmp", 0); }},
      {"First image does not exists!", [&] { pImagesOverlap(0, 0, 0, pCreateImage(8, 8, 1), 0, 0); }},
      {"Second image does not exists!", [&] { pImagesCollide(pCreateImage(8, 8, 1), 0, 0, 0, 0, 0, 0, 0); }},
  };
  for (const Case& c : cases) EXPECT_EXIT(c.call(), testing::ExitedWithCode(1), c.text) << c.text;
}

}  // namespace
