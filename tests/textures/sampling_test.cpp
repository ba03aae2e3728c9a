// A 2 x 2 texture drawn over the whole screen through stage 0: the texel each pixel shows
// follows its texture coordinates as the transform, the addressing and the flags say, and
// the stage's colour operation combines it with the vertex colour as its formula says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/brush.h"
#include "textures/texture_fixture.h"

namespace {

using pelm_test::ClearTo;
using pelm_test::DrawQuad;
using pelm_test::Graphics;
using pelm_test::Near;
using pelm_test::Pixel;
using pelm_test::ReadBackBuffer;
using pelm_test::WriteBmp;

// Top left, top right, bottom left, bottom right.
const std::vector<std::uint32_t> kQuads = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};

std::uint32_t TexelAt(float u, float v, bool clamp_u, bool clamp_v) {
  auto address = [](float c, bool clamp) {
    return clamp ? std::clamp(c, 0.0f, 0.999f) : c - std::floor(c);
  };
  const int x = address(u, clamp_u) < 0.5f ? 0 : 1;
  const int y = address(v, clamp_v) < 0.5f ? 0 : 1;
  return kQuads[static_cast<std::size_t>(y * 2 + x)];
}

class Sampling : public Graphics {
 protected:
  void SetUp() override {
    Graphics::SetUp();
    WriteBmp("quads.bmp", 2, 2, kQuads);
    pSetTextureFiltering(1);  // point sampling: each pixel shows one texel
  }
  pelm::Texture* Load(int flags) {
    return reinterpret_cast<pelm::Texture*>(pLoadTexture("quads.bmp", flags));
  }
};

std::uint32_t Rgb(int r, int g, int b) {
  return 0xFF000000u | static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 |
         static_cast<std::uint32_t>(b);
}

struct SampleCase {
  const char* what;
  int flags;
  float pu, pv, su, sv, rotation;
};

// Sample points away from texel edges: pixel centres at a quarter and three quarters.
const SampleCase kSamples[] = {
    {"as loaded", 1, 0, 0, 1, 1, 0},           {"offset half in u", 1, 0.5f, 0, 1, 1, 0},
    {"offset half in v", 1, 0, 0.5f, 1, 1, 0}, {"scaled twice as large", 1, 0, 0, 2, 2, 0},
    {"rotated 90", 1, 0, 0, 1, 1, 90},         {"rotated and scaled", 1, 0.1f, 0, 1, 2, 180},
    {"clamped u", 16, 0.5f, 0, 1, 1, 0},       {"clamped v", 32, 0, 0.5f, 1, 1, 0},
};

TEST_F(Sampling, TexelsLandWhereTheTransformedCoordinatesSay) {
  for (const SampleCase& c : kSamples) {
    SCOPED_TRACE(c.what);
    pelm::Texture* t = Load(c.flags);
    const PHandle h = pelm::HandleOf(t);
    pPositionTexture(h, c.pu, c.pv);
    pScaleTexture(h, c.su, c.sv);
    pRotateTexture(h, c.rotation);
    ClearTo(0xFF000000);
    pelm::BindTextureStage(0, t, 0, false);
    DrawQuad(0xFFFFFFFF);
    const auto pixels = ReadBackBuffer();
    const float angle = c.rotation * 0.017453292f;
    for (int py : {30, 90})
      for (int px : {40, 120}) {
        const float u = (static_cast<float>(px) + 0.5f) / 160.0f,
                    v = (static_cast<float>(py) + 0.5f) / 120.0f;
        const float su = u / c.su, sv = v / c.sv;
        const float tu = su * std::cos(angle) - sv * std::sin(angle) + c.pu;
        const float tv = su * std::sin(angle) + sv * std::cos(angle) + c.pv;
        EXPECT_EQ(Pixel(pixels, px, py), TexelAt(tu, tv, c.flags & 16, c.flags & 32))
            << px << "," << py;
      }
  }
}

TEST_F(Sampling, MaskedTexelsFailTheAlphaTest) {
  WriteBmp("holes.bmp", 2, 2, {0xFF000000, 0xFF00FF00, 0xFF0000FF, 0xFF000000});
  auto* t = reinterpret_cast<pelm::Texture*>(pLoadTexture("holes.bmp", 4));
  ClearTo(0xFF804020);
  pelm::BindTextureStage(0, t, 0, false);
  DrawQuad(0xFFFFFFFF);
  const auto pixels = ReadBackBuffer();
  EXPECT_EQ(Pixel(pixels, 40, 30), 0xFF804020u);  // black was keyed out: the clear shows
  EXPECT_EQ(Pixel(pixels, 120, 30), 0xFF00FF00u);
  EXPECT_EQ(Pixel(pixels, 40, 90), 0xFF0000FFu);
  EXPECT_EQ(Pixel(pixels, 120, 90), 0xFF804020u);
}

// With the Alpha flag the texture's alpha is the stage's: blended over the clear colour, a
// texel of alpha 0x40 lets three quarters of it through. Without the flag the vertex alpha
// (opaque) is kept.
TEST_F(Sampling, AlphaFlagTakesTheTexturesAlpha) {
  pelm_test::WritePng("glass.png", 2, 2, std::vector<std::uint32_t>(4, 0x40FF0000));
  const std::uint32_t dest = 0xFF0000FF;
  const struct {
    int flags;
    std::uint32_t expected;
  } cases[] = {
      {2, Rgb((255 * 0x40 + 127) / 255, 0, (255 * (255 - 0x40) + 127) / 255)},
      {1, 0xFFFF0000},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.flags);
    auto* t = reinterpret_cast<pelm::Texture*>(pLoadTexture("glass.png", c.flags));
    pTextureBlend(pelm::HandleOf(t), 2);
    ClearTo(dest);
    pelm::BindTextureStage(0, t, 0, false);
    pgpu::D3DMATERIAL9 material{};
    material.Diffuse = {1, 1, 1, 1};
    pelm::ApplyBlendMode(1, material, true);  // vertex alpha: blend by the stage's alpha
    DrawQuad(0xFFFFFFFF);
    pelm::Device->SetRenderState(pgpu::D3DRS_ALPHABLENDENABLE, 0);
    pelm::Device->SetRenderState(pgpu::D3DRS_ZWRITEENABLE, 1);
    EXPECT_TRUE(Near(Pixel(ReadBackBuffer(), 80, 60) | 0xFF000000u, c.expected));
  }
}

int Modulate(int a, int b) { return (a * b + 127) / 255; }

// 4 x the sum over r, g, b of (a - 1/2)(b - 1/2), saturated, in every channel.
int Dot3(const int a[3], const int b[3]) {
  float sum = 0;
  for (int i = 0; i < 3; ++i)
    sum += (static_cast<float>(a[i]) / 255.0f - 0.5f) * (static_cast<float>(b[i]) / 255.0f - 0.5f);
  return static_cast<int>(std::lround(std::clamp(4.0f * sum, 0.0f, 1.0f) * 255.0f));
}

TEST_F(Sampling, StageOperationsFollowTheirFormulas) {
  // Texel red (255, 0, 0) at the top left; the vertex colour (current) is (160, 100, 110).
  const int d[3] = {160, 100, 110};
  const int t[3] = {255, 0, 0};
  const struct {
    int blend;
    std::uint32_t expected;
  } cases[] = {
      {0, Rgb(d[0], d[1], d[2])},                                                  // current only
      {2, Rgb(Modulate(t[0], d[0]), Modulate(t[1], d[1]), Modulate(t[2], d[2]))},  // t * d
      {3, Rgb(std::min(255, t[0] + d[0]), std::min(255, t[1] + d[1]),
              std::min(255, t[2] + d[2]))},  // t + d
      {5, Rgb(std::min(255, 2 * Modulate(t[0], d[0])), std::min(255, 2 * Modulate(t[1], d[1])),
              std::min(255, 2 * Modulate(t[2], d[2])))},  // 2 t d
      {4, Rgb(Dot3(t, d), Dot3(t, d), Dot3(t, d)) &
              (static_cast<std::uint32_t>(Dot3(t, d)) << 24 | 0xFFFFFF)},  // alpha too
      {6, Rgb(t[0], t[1], t[2])},  // t by the current (opaque) alpha
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.blend);
    pelm::Texture* tex = Load(1);
    pTextureBlend(pelm::HandleOf(tex), c.blend);
    ClearTo(0xFF000000);
    pelm::BindTextureStage(0, tex, 0, false);
    DrawQuad(Rgb(d[0], d[1], d[2]));
    EXPECT_TRUE(Near(Pixel(ReadBackBuffer(), 40, 30), c.expected));
  }
  // An empty stage selects the texture it does not have: the vertex colour passes through.
  ClearTo(0xFF000000);
  pelm::BindTextureStage(0, nullptr, 0, false);
  DrawQuad(Rgb(d[0], d[1], d[2]));
  EXPECT_TRUE(Near(Pixel(ReadBackBuffer(), 40, 30), Rgb(d[0], d[1], d[2])));
}

}  // namespace
