// 2D drawing through the exports, read back from the back buffer: the pixels a line, box or
// oval covers are worked out here from its geometry (Direct3D pixel centres at integer
// coordinates), in the current colour, moved by the origin, with the device states around a
// draw given back.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/globals.h"
#include "engine/render.h"
#include "pelm3d.h"
#include "world/world_fixture.h"

namespace {

using namespace pgpu;
using pelm_test::ReadBackBuffer;

constexpr int kWidth = 160, kHeight = 120;

using Covers = std::function<bool(int x, int y)>;

class Draw2D : public testing::Test {
 protected:
  void SetUp() override {
    pGraphics3D(kWidth, kHeight, 32, 0, 0);
    pCls();
  }
  void TearDown() override { pOrigin(0, 0); }

  // Every pixel is lit exactly where `covers` says, in `rgb`; the screen was black.
  static void ExpectPixels(const Covers& covers, std::uint32_t rgb) {
    const std::vector<std::uint32_t> pixels = ReadBackBuffer();
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const std::uint32_t got = pelm_test::Pixel(pixels, x, y) & 0xFFFFFF;
        const std::uint32_t want = covers(x, y) ? rgb : 0;
        if (got != want && wrong++ < 8)
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << got << ", want " << want;
      }
    EXPECT_EQ(wrong, 0);
  }

  // The pixels x0..x1 by y0..y1, inclusive.
  static Covers Area(int x0, int y0, int x1, int y1) {
    return [=](int x, int y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; };
  }
};

TEST_F(Draw2D, ColourComponentsComeBackWholeAndClamped) {
  for (int c = 0; c <= 255; ++c) {
    pColor(c, 255 - c, c / 2);
    ASSERT_EQ(pColorRed(), c);
    ASSERT_EQ(pColorGreen(), 255 - c);
    ASSERT_EQ(pColorBlue(), c / 2);
  }
  struct Case {
    int r, g, b, want_r, want_g, want_b;
  } cases[] = {
      {300, -5, 128, 255, 0, 128},
      {INT_MIN, INT_MAX, 256, 0, 255, 255},
      {-1, 0, 255, 0, 0, 255},
  };
  for (const Case& c : cases) {
    pColor(c.r, c.g, c.b);
    EXPECT_EQ(pColorRed(), c.want_r);
    EXPECT_EQ(pColorGreen(), c.want_g);
    EXPECT_EQ(pColorBlue(), c.want_b);
  }
}

// Clamped components are drawn as their bytes, by every kind of drawing.
TEST_F(Draw2D, EveryDrawingIsInTheCurrentColour) {
  const std::function<void()> draws[] = {
      [] { pLine(10, 10, 60, 10); },
      [] { pRect(10, 10, 20, 20, 1); },
      [] { pRect(10, 10, 20, 20, 0); },
      [] { pOval(10, 10, 40, 30, 1); },
      [] { pOval(10, 10, 40, 30, 0); },
  };
  pColor(300, -5, 128);
  for (const auto& draw : draws) {
    pCls();
    draw();
    const std::vector<std::uint32_t> pixels = ReadBackBuffer();
    int lit = 0;
    for (std::uint32_t p : pixels)
      if (p & 0xFFFFFF) {
        ++lit;
        ASSERT_EQ(p & 0xFFFFFF, 0xFF0080u);
      }
    EXPECT_GT(lit, 0);
  }
}

TEST_F(Draw2D, LinesCoverTheirPixels) {
  struct Case {
    int x1, y1, x2, y2;
    int x0, y0, x1_, y1_;  // the pixels covered
  } cases[] = {
      {10, 20, 110, 20, 10, 20, 110, 20},   // both end pixels
      {30, 5, 30, 115, 30, 5, 30, 115},
      {50, 50, 50, 50, 50, 50, 50, 50},     // one point: its pixel
      {-20, 7, 40, 7, 0, 7, 40, 7},         // clipped at the screen's edge
      // Drawn the other way round, the same pixels, ends included.
      {110, 20, 10, 20, 10, 20, 110, 20},
      {30, 115, 30, 5, 30, 5, 30, 115},
  };
  pColor(200, 100, 50);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2);
    pCls();
    pLine(c.x1, c.y1, c.x2, c.y2);
    ExpectPixels(Area(c.x0, c.y0, c.x1_, c.y1_), 0xC86432);
  }
}

// A box covers width + 1 by height + 1 pixels, filled or as the border of that area.
TEST_F(Draw2D, BoxesCoverTheirAreaOrItsBorder) {
  struct Case {
    int x, y, w, h;
  } cases[] = {
      {0, 0, 10, 10}, {20, 30, 40, 5}, {5, 5, 0, 0}, {70, 10, 0, 6}, {-5, 100, 12, 30},
  };
  pColor(40, 220, 90);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
    const int right = c.x + c.w, bottom = c.y + c.h;
    pCls();
    pRect(c.x, c.y, c.w, c.h, 1);
    ExpectPixels(Area(c.x, c.y, right, bottom), 0x28DC5A);
    pCls();
    pRect(c.x, c.y, c.w, c.h, 7);  // any non-zero solid fills
    ExpectPixels(Area(c.x, c.y, right, bottom), 0x28DC5A);
    pCls();
    pRect(c.x, c.y, c.w, c.h, 0);
    ExpectPixels(
        [&](int x, int y) {
          return Area(c.x, c.y, right, bottom)(x, y) && (x == c.x || x == right || y == c.y || y == bottom);
        },
        0x28DC5A);
  }
}

struct Ellipse {
  double cx, cy, rx, ry;
  // Whether the pixel centre (x, y) lies inside the ellipse with both radii grown by `grow`.
  bool Holds(double x, double y, double grow = 0) const {
    const double u = (x - cx) / (rx + grow), v = (y - cy) / (ry + grow);
    return u * u + v * v <= 1.0;
  }
};

struct OvalCase {
  int x, y, w, h;
  Ellipse Shape() const { return {x + w / 2.0, y + h / 2.0, w / 2.0, h / 2.0}; }
};

const OvalCase kOvals[] = {{20, 10, 100, 50}, {70, 40, 21, 31}, {5, 5, 40, 40}, {10, 100, 60, 4}};

// Inside the ellipse inscribed in the box (the turn's hundred corners cut it by less than a
// thousandth of a radius); everything well inside is filled, the centre too.
TEST_F(Draw2D, FilledOvalsCoverTheirEllipse) {
  for (const OvalCase& c : kOvals) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
    const Ellipse e = c.Shape();
    pCls();
    pOval(c.x, c.y, c.w, c.h, 1);
    const std::vector<std::uint32_t> pixels = ReadBackBuffer();
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const bool lit = (pelm_test::Pixel(pixels, x, y) & 0xFFFFFF) != 0;
        const bool may = e.Holds(x, y, 0.01), must = e.Holds(x, y, -std::min(e.rx, e.ry) * 0.01);
        if ((lit && !may) || (!lit && must))
          if (wrong++ < 8) ADD_FAILURE() << "pixel (" << x << ", " << y << ") lit " << lit;
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_NE(pelm_test::Pixel(pixels, int(e.cx), int(e.cy)) & 0xFFFFFF, 0u);
  }
}

// An outline's pixels lie within a pixel and a bit of the ellipse, and the ellipse is closed:
// every point of it has a lit pixel within a pixel.
TEST_F(Draw2D, OutlinedOvalsFollowTheirEllipseAllRound) {
  for (const OvalCase& c : kOvals) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
    const Ellipse e = c.Shape();
    pCls();
    pOval(c.x, c.y, c.w, c.h, 0);
    const std::vector<std::uint32_t> pixels = ReadBackBuffer();
    auto lit = [&](int x, int y) {
      return x >= 0 && y >= 0 && x < kWidth && y < kHeight && (pelm_test::Pixel(pixels, x, y) & 0xFFFFFF) != 0;
    };
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (lit(x, y) && (!e.Holds(x, y, 1.2) || e.Holds(x, y, -1.2)))
          if (wrong++ < 8) ADD_FAILURE() << "pixel (" << x << ", " << y << ") is off the ellipse";
    EXPECT_EQ(wrong, 0);
    for (int i = 0; i < 720; ++i) {
      const double a = i * 3.14159265358979 / 360;
      const double px = e.cx + e.rx * std::cos(a), py = e.cy + e.ry * std::sin(a);
      bool near = false;
      for (int y = int(std::ceil(py - 1)); y <= int(std::floor(py + 1)); ++y)
        for (int x = int(std::ceil(px - 1)); x <= int(std::floor(px + 1)); ++x) near = near || lit(x, y);
      if (!near) {
        ADD_FAILURE() << "gap at (" << px << ", " << py << ")";
        break;
      }
    }
  }
}

// Lines, boxes and ovals drawn with an origin land where the same calls without it, moved by
// it, land; text does not move.
TEST_F(Draw2D, OriginMovesLinesBoxesAndOvalsButNotText) {
  const std::function<void(int, int)> draws[] = {
      [](int x, int y) { pLine(x, y, x + 30, y + 12); },
      [](int x, int y) { pRect(x, y, 25, 14, 1); },
      [](int x, int y) { pRect(x, y, 25, 14, 0); },
      [](int x, int y) { pOval(x, y, 31, 20, 1); },
      [](int x, int y) { pOval(x, y, 31, 20, 0); },
  };
  for (const auto& draw : draws) {
    pOrigin(0, 0);
    pCls();
    draw(100 + 3, 50 - 20);
    const std::vector<std::uint32_t> moved_by_hand = ReadBackBuffer();
    pOrigin(100, -20);
    pCls();
    draw(3, 50);
    EXPECT_EQ(ReadBackBuffer(), moved_by_hand);
  }
  pOrigin(100, 50);
  pCls();
  pRect(0, 0, 10, 10, 1);
  ExpectPixels(Area(100, 50, 110, 60), 0xFFFFFF);

  pOrigin(0, 0);
  pCls();
  pText(10, 10, "Hi", 0, 0);
  const std::vector<std::uint32_t> text = ReadBackBuffer();
  pOrigin(40, 30);
  pCls();
  pText(10, 10, "Hi", 0, 0);
  EXPECT_EQ(ReadBackBuffer(), text);
}

// Drawing ignores the fill mode, depth test and stage 0 texture the device had, gives back
// fog, fill mode and multisampling, leaves the depth test on and unbinds the texture.
TEST_F(Draw2D, DrawingSetsItsStatesAndGivesThemBack) {
  Texture* black = nullptr;
  ASSERT_EQ(pelm::Device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &black), D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(black->LockRect(0, &locked, nullptr, 0), D3D_OK);
  *static_cast<std::uint32_t*>(locked.pBits) = 0xFF000000u;
  black->UnlockRect(0);

  struct Before {
    DWORD fog, fill, multisample, z;
  } befores[] = {
      {0, D3DFILL_SOLID, 0, D3DZB_TRUE},
      {1, D3DFILL_WIREFRAME, 1, D3DZB_FALSE},
      {1, D3DFILL_POINT, 0, D3DZB_TRUE},
  };
  const std::function<void()> draws[] = {
      [] { pRect(20, 20, 30, 20, 1); },
      [] { pRect(20, 20, 30, 20, 0); },
      [] { pLine(20, 20, 50, 20); },
      [] { pOval(20, 20, 30, 20, 1); },
      [] { pOval(20, 20, 30, 20, 0); },
  };
  pelm::Device->SetRenderState(D3DRS_ZFUNC, D3DCMP_NEVER);
  for (const Before& b : befores) {
    pelm::Device->SetRenderState(D3DRS_FOGENABLE, b.fog);
    pelm::Device->SetRenderState(D3DRS_FILLMODE, b.fill);
    pelm::Device->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, b.multisample);
    pelm::Device->SetRenderState(D3DRS_ZENABLE, b.z);
    pelm::Device->SetTexture(0, black);
    pelm::Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    pelm::Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    pelm::Device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    pCls();
    pRect(20, 20, 30, 20, 1);
    ExpectPixels(Area(20, 20, 50, 40), 0xFFFFFF);

    for (const auto& draw : draws) {
      pelm::Device->SetRenderState(D3DRS_ZENABLE, b.z);
      pelm::Device->SetTexture(0, black);
      draw();
      DWORD fog = 0, fill = 0, multisample = 0, z = 0;
      pelm::Device->GetRenderState(D3DRS_FOGENABLE, &fog);
      pelm::Device->GetRenderState(D3DRS_FILLMODE, &fill);
      pelm::Device->GetRenderState(D3DRS_MULTISAMPLEANTIALIAS, &multisample);
      pelm::Device->GetRenderState(D3DRS_ZENABLE, &z);
      EXPECT_EQ(fog, b.fog);
      EXPECT_EQ(fill, b.fill);
      EXPECT_EQ(multisample, b.multisample);
      EXPECT_EQ(z, DWORD{D3DZB_TRUE});
      BaseTexture* bound = nullptr;
      pelm::Device->GetTexture(0, &bound);
      EXPECT_EQ(bound, nullptr);
      if (bound) bound->Release();
    }
  }
  black->Release();
}

}  // namespace
