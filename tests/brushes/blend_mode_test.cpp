// Blend modes: the device states each mode sets, and what a drawn surface then leaves on top
// of what was there, against the blend formulas.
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
using namespace pgpu;

DWORD RenderState(D3DRENDERSTATETYPE type) {
  DWORD v = 0xDEAD;
  pelm::Device->GetRenderState(type, &v);
  return v;
}

D3DMATERIAL9 MaterialWithAlpha(float alpha) {
  D3DMATERIAL9 m{};
  m.Diffuse = {0.25f, 0.5f, 0.75f, alpha};
  m.Specular = {0.1f, 0.1f, 0.1f, 1};
  m.Power = 100;
  return m;
}

using BlendStates = Graphics;

TEST_F(BlendStates, EachModeSetsItsStatesAndAlwaysTheMaterial) {
  constexpr DWORD kUntouched = 0x77;
  const struct {
    int blend;
    float alpha;
    bool force;
    bool changes;
    DWORD source, dest;
  } cases[] = {
      {1, 1.0f, false, false, 0, 0},  // opaque: nothing to blend
      {1, 0.5f, false, true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
      {1, 1.0f, true, true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},  // vertex alpha
      {2, 1.0f, false, true, D3DBLEND_DESTCOLOR, D3DBLEND_ZERO},
      {3, 1.0f, false, true, D3DBLEND_SRCALPHA, D3DBLEND_ONE},
      {0, 0.5f, true, false, 0, 0},
      {4, 0.5f, true, false, 0, 0},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.blend * 10 + c.force);
    pelm::Device->SetRenderState(D3DRS_ZWRITEENABLE, 1);
    pelm::Device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    pelm::Device->SetRenderState(D3DRS_SRCBLEND, kUntouched);
    pelm::Device->SetRenderState(D3DRS_DESTBLEND, kUntouched);
    const D3DMATERIAL9 material = MaterialWithAlpha(c.alpha);
    pelm::ApplyBlendMode(c.blend, material, c.force);
    EXPECT_EQ(RenderState(D3DRS_ZWRITEENABLE), c.changes ? 0u : 1u);
    EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), c.changes ? 1u : 0u);
    EXPECT_EQ(RenderState(D3DRS_SRCBLEND), c.changes ? c.source : kUntouched);
    EXPECT_EQ(RenderState(D3DRS_DESTBLEND), c.changes ? c.dest : kUntouched);
    D3DMATERIAL9 set{};
    pelm::Device->GetMaterial(&set);
    EXPECT_EQ(set.Diffuse.a, c.alpha);
    EXPECT_EQ(set.Diffuse.g, 0.5f);
    EXPECT_EQ(set.Specular.r, 0.1f);
  }
}

int Channel(std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// dest x dest factor + source x source factor per channel, clamped, as 8-bit values.
std::uint32_t Blend(int mode, std::uint32_t source, std::uint32_t dest) {
  const float alpha = static_cast<float>(Channel(source, 24)) / 255.0f;
  std::uint32_t out = 0xFF000000;
  for (int shift : {0, 8, 16}) {
    const float s = static_cast<float>(Channel(source, shift)) / 255.0f;
    const float d = static_cast<float>(Channel(dest, shift)) / 255.0f;
    float r = 0;
    if (mode == 1) r = s * alpha + d * (1 - alpha);
    if (mode == 2) r = s * d;
    if (mode == 3) r = s * alpha + d;
    out |= static_cast<std::uint32_t>(std::lround(std::min(r, 1.0f) * 255.0f)) << shift;
  }
  return out;
}

using BlendDrawing = Graphics;

TEST_F(BlendDrawing, ResultsFollowTheBlendFormulas) {
  const std::uint32_t dest = 0xFF6080A0;
  const struct {
    int mode;
    std::uint32_t source;
  } cases[] = {
      {1, 0x80FF2000},                   // half-transparent red over the clear colour
      {1, 0x40FFFFFF}, {2, 0xFF8040FF},  // multiply ignores alpha
      {3, 0x80C0C0C0},                   // add saturates in red... and green
      {3, 0xFF102030},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.mode);
    ClearTo(dest);
    pelm::BindTextureStage(0, nullptr, 0, false);
    pelm::ApplyBlendMode(c.mode, MaterialWithAlpha(static_cast<float>(c.source >> 24) / 255.0f),
                         false);
    DrawQuad(c.source);
    pelm::Device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    pelm::Device->SetRenderState(D3DRS_ZWRITEENABLE, 1);
    const std::uint32_t got = Pixel(ReadBackBuffer(), 80, 60) | 0xFF000000u;
    EXPECT_TRUE(Near(got, Blend(c.mode, c.source, dest)));
  }
}

}  // namespace
