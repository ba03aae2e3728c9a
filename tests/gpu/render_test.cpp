// What draws put into the back buffer, read back and compared with values computed here.
#include <cmath>
#include <functional>

#include "gpu_fixture.h"

namespace pgpu::testing {
namespace {

using RenderTest = DeviceTest;

TEST_F(RenderTest, ClearTouchesOnlyTheViewport) {
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030, 1.0f, 0), D3D_OK);
  const D3DVIEWPORT9 vp{10, 5, 20, 15, 0.0f, 1.0f};
  ASSERT_EQ(device_->SetViewport(&vp), D3D_OK);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x80C0D0E0, 1.0f, 0), D3D_OK);
  // Flags 0 fail and change nothing.
  EXPECT_NE(device_->Clear(0, nullptr, 0, 0xFFFFFFFF, 1.0f, 0), D3D_OK);
  const auto pixels = BackBuffer();
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bool inside = x >= 10 && x < 30 && y >= 5 && y < 20;
      ASSERT_EQ(pixels[y * kWidth + x], inside ? 0x80C0D0E0u : 0xFF102030u) << x << "," << y;
    }
}

TEST_F(RenderTest, PretransformedQuadCoversExactlyItsPixels) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  DrawRect(10, 5, 20, 15, 0xFFFFFFFF);
  const auto pixels = BackBuffer();
  int covered = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bool inside = x >= 10 && x < 20 && y >= 5 && y < 15;
      covered += pixels[y * kWidth + x] == 0xFFFFFFFFu;
      ASSERT_EQ(pixels[y * kWidth + x], inside ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
    }
  EXPECT_EQ(covered, 100);
}

TEST_F(RenderTest, LinesAndPointsLandOnTheirPixels) {
  // A horizontal line from (4, 10) to (20, 10) lights row 10, columns 4..19; a point at (30, 5)
  // lights that one pixel; a line strip and a fan draw too.
  const ScreenVertex line[2] = {{4, 10, 0.5f, 1, 0xFFFFFFFF}, {20, 10, 0.5f, 1, 0xFFFFFFFF}};
  const ScreenVertex point = {30, 5, 0.5f, 1, 0xFFFF0000};
  const ScreenVertex strip[3] = {{40, 30, 0.5f, 1, 0xFF00FF00}, {50, 30, 0.5f, 1, 0xFF00FF00},
                                 {50, 40, 0.5f, 1, 0xFF00FF00}};
  const ScreenVertex fan[4] = {{0, 30, 0.5f, 1, 0xFF0000FF}, {10, 30, 0.5f, 1, 0xFF0000FF},
                               {10, 40, 0.5f, 1, 0xFF0000FF}, {0, 40, 0.5f, 1, 0xFF0000FF}};
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  device_->SetFVF(kScreenFvf);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(ScreenVertex)), D3D_OK);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof(ScreenVertex)), D3D_OK);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_LINESTRIP, 2, strip, sizeof(ScreenVertex)), D3D_OK);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, fan, sizeof(ScreenVertex)), D3D_OK);
  const auto pixels = BackBuffer();
  for (int x = 0; x < 26; ++x)
    for (int y = 8; y < 13; ++y) {
      const bool lit = y == 10 && x >= 4 && x < 20;
      EXPECT_EQ(pixels[y * kWidth + x], lit ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
    }
  int lit_points = 0;
  for (int y = 0; y < 12; ++y)
    for (int x = 24; x < 36; ++x) lit_points += pixels[y * kWidth + x] == 0xFFFF0000u;
  EXPECT_EQ(lit_points, 1);
  EXPECT_EQ(pixels[5 * kWidth + 30], 0xFFFF0000u);
  EXPECT_EQ(pixels[30 * kWidth + 45], 0xFF00FF00u);
  EXPECT_EQ(pixels[35 * kWidth + 50], 0xFF00FF00u);
  EXPECT_EQ(pixels[35 * kWidth + 5], 0xFF0000FFu);
}

TEST_F(RenderTest, PointFillDrawsOnlyTheCornersAfterASolidDraw) {
  // The same triangle solid, then as points (one pixel at each corner), then solid again.
  const ScreenVertex tri[3] = {{10, 10, 0.5f, 1, 0xFFFFFFFF}, {40, 10, 0.5f, 1, 0xFFFFFFFF},
                               {10, 30, 0.5f, 1, 0xFFFFFFFF}};
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->SetFVF(kScreenFvf);
  for (DWORD fill : {D3DFILL_SOLID, D3DFILL_POINT, D3DFILL_SOLID}) {
    SCOPED_TRACE(fill);
    device_->SetRenderState(D3DRS_FILLMODE, fill);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(ScreenVertex)), D3D_OK);
    const auto pixels = BackBuffer();
    int lit = 0;
    for (std::uint32_t p : pixels) lit += p != 0xFF000000u;
    if (fill == D3DFILL_POINT) {
      EXPECT_EQ(lit, 3);
      EXPECT_EQ(pixels[10 * kWidth + 10], 0xFFFFFFFFu);
      EXPECT_EQ(pixels[10 * kWidth + 40], 0xFFFFFFFFu);
      EXPECT_EQ(pixels[30 * kWidth + 10], 0xFFFFFFFFu);
    } else {
      EXPECT_GT(lit, 300);
    }
  }
  device_->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
}

TEST_F(RenderTest, VertexColoursComeFromBgraBytes) {
  // Each vertex colour is written byte by byte, B, G, R, A, as a file or an array would hold it.
  const std::uint8_t bytes[4] = {0x11, 0x22, 0x33, 0x44};
  D3DCOLOR color;
  std::memcpy(&color, bytes, 4);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  DrawRect(0, 0, kWidth, kHeight, color);
  EXPECT_EQ(BackBuffer()[5 * kWidth + 5], 0x44332211u);
}

TEST_F(RenderTest, AlphaBlendingFollowsTheBlendFormula) {
  struct Case {
    DWORD src, dst;
    D3DCOLOR under, over;
  };
  const Case cases[] = {
      {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0xFF204080, 0x40FF8000},
      {D3DBLEND_SRCALPHA, D3DBLEND_ONE, 0xFF204080, 0x80406020},
      {D3DBLEND_ONE, D3DBLEND_ONE, 0xFF102030, 0xFF405060},
      {D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, 0xFF80FF40, 0xFF808080},
  };
  for (const Case& c : cases) {
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, c.under, 1.0f, 0);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device_->SetRenderState(D3DRS_SRCBLEND, c.src);
    device_->SetRenderState(D3DRS_DESTBLEND, c.dst);
    DrawRect(0, 0, kWidth, kHeight, c.over);
    // Expected: src * SRCBLEND + dst * DESTBLEND per channel, alpha with the same factors.
    auto factor = [&](DWORD f, int shift) -> double {
      const double sa = Channel(c.over, 24) / 255.0;
      switch (f) {
        case D3DBLEND_ONE: return 1.0;
        case D3DBLEND_ZERO: return 0.0;
        case D3DBLEND_SRCALPHA: return sa;
        case D3DBLEND_INVSRCALPHA: return 1.0 - sa;
        case D3DBLEND_DESTCOLOR: return Channel(c.under, shift) / 255.0;
      }
      return 0.0;
    };
    std::uint32_t expected = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const double v = Channel(c.over, shift) * factor(c.src, shift) + Channel(c.under, shift) * factor(c.dst, shift);
      expected |= static_cast<std::uint32_t>(std::lround(std::min(v, 255.0))) << shift;
    }
    EXPECT_TRUE(Near(BackBuffer()[10 * kWidth + 10], expected, 1)) << c.src << " " << c.dst;
  }
}

TEST_F(RenderTest, AlphaTestDiscardsByReference) {
  struct Case {
    DWORD func, ref;
    bool drawn;
  };
  const Case cases[] = {{D3DCMP_GREATER, 0x7F, true}, {D3DCMP_GREATER, 0x80, false}, {D3DCMP_LESS, 0x81, true},
                        {D3DCMP_EQUAL, 0x80, true},   {D3DCMP_NEVER, 0, false},     {D3DCMP_ALWAYS, 0xFF, true}};
  device_->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
  for (const Case& c : cases) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device_->SetRenderState(D3DRS_ALPHAFUNC, c.func);
    device_->SetRenderState(D3DRS_ALPHAREF, c.ref);
    DrawRect(0, 0, kWidth, kHeight, 0x80FFFFFF);
    EXPECT_EQ(BackBuffer()[0], c.drawn ? 0x80FFFFFFu : 0xFF000000u) << c.func << " " << c.ref;
  }
}

TEST_F(RenderTest, DepthTestAndDepthWrites) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  DrawRect(0, 0, 32, kHeight, 0xFFFF0000, 0.5f);   // red at depth 0.5 on the left half
  DrawRect(0, 0, kWidth, kHeight, 0xFF00FF00, 0.7f);  // green behind it: only the right half
  device_->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  DrawRect(0, 0, kWidth, 10, 0xFF0000FF, 0.2f);  // blue in front, writing no depth
  device_->SetRenderState(D3DRS_ZWRITEENABLE, 1);
  DrawRect(0, 0, kWidth, kHeight, 0xFFFFFF00, 0.3f);  // yellow: passes where depth is 0.5 or 0.7
  const auto after = BackBuffer();
  EXPECT_EQ(after[5 * kWidth + 5], 0xFFFFFF00u);
  device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER);
  DrawRect(0, 0, kWidth, kHeight, 0xFFFFFFFF, 0.25f);  // nothing is nearer than 0.3 now
  EXPECT_EQ(BackBuffer()[20 * kWidth + 40], 0xFFFFFF00u);
  device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  DrawRect(0, 0, kWidth, kHeight, 0xFF808080, 0.9f);  // depth off: drawn everywhere
  EXPECT_EQ(BackBuffer()[20 * kWidth + 40], 0xFF808080u);
}

TEST_F(RenderTest, DepthOrderOfOverlappingQuads) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  DrawRect(0, 0, 32, kHeight, 0xFFFF0000, 0.5f);
  DrawRect(0, 0, kWidth, kHeight, 0xFF00FF00, 0.7f);
  const auto pixels = BackBuffer();
  EXPECT_EQ(pixels[10 * kWidth + 10], 0xFFFF0000u);
  EXPECT_EQ(pixels[10 * kWidth + 50], 0xFF00FF00u);
}

TEST_F(RenderTest, CullModesByScreenWinding) {
  // Clockwise on screen (y down): top-left, top-right, bottom-left.
  const ScreenVertex clockwise[3] = {{0, 0, 0.5f, 1, 0xFFFF0000}, {64, 0, 0.5f, 1, 0xFFFF0000},
                                     {0, 48, 0.5f, 1, 0xFFFF0000}};
  const ScreenVertex counter[3] = {clockwise[0], clockwise[2], clockwise[1]};
  struct Case {
    DWORD cull;
    bool clockwise_drawn, counter_drawn;
  };
  const Case cases[] = {{D3DCULL_CCW, true, false}, {D3DCULL_CW, false, true}, {D3DCULL_NONE, true, true}};
  device_->SetFVF(kScreenFvf);
  for (const Case& c : cases) {
    device_->SetRenderState(D3DRS_CULLMODE, c.cull);
    for (int winding = 0; winding < 2; ++winding) {
      device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
      device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, winding ? counter : clockwise, sizeof(ScreenVertex));
      const bool drawn = BackBuffer()[5 * kWidth + 5] == 0xFFFF0000u;
      EXPECT_EQ(drawn, winding ? c.counter_drawn : c.clockwise_drawn) << "cull " << c.cull << " winding " << winding;
    }
  }
}

TEST_F(RenderTest, TransformedGeometryLandsOnPixelCentres) {
  // An orthographic projection of a 64 x 48 box onto the back buffer: x in 0..64 maps to the
  // pixels 0..63, so a quad from 16 to 32 covers exactly the columns 16..31 at integer centres.
  D3DMATRIX ortho{};
  ortho.m[0][0] = 2.0f / kWidth;
  ortho.m[1][1] = -2.0f / kHeight;
  ortho.m[2][2] = 1.0f;
  ortho.m[3][0] = -1.0f;
  ortho.m[3][1] = 1.0f;
  ortho.m[3][3] = 1.0f;
  device_->SetTransform(D3DTS_PROJECTION, &ortho);
  D3DMATRIX shift{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {8, 4, 0, 1}}};  // world moves by (8, 4)
  device_->SetTransform(D3DTS_WORLD, &shift);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  const WorldVertex quad[4] = {{8, 4, 0.5f, 0xFF00FFFF}, {24, 4, 0.5f, 0xFF00FFFF}, {8, 20, 0.5f, 0xFF00FFFF},
                               {24, 20, 0.5f, 0xFF00FFFF}};
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  device_->SetFVF(kWorldFvf);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(WorldVertex)), D3D_OK);
  const auto pixels = BackBuffer();
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bool inside = x >= 16 && x < 32 && y >= 8 && y < 24;
      ASSERT_EQ(pixels[y * kWidth + x], inside ? 0xFF00FFFFu : 0xFF000000u) << x << "," << y;
    }
}

TEST_F(RenderTest, TexturedQuadWithStageZero) {
  // A 2 x 2 texture, texel (x, y) distinct; the quad maps each texel onto a 16 x 16 block.
  Texture* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  const std::uint32_t texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF};
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(texture->LockRect(0, &lr, nullptr, 0), D3D_OK);
  for (int y = 0; y < 2; ++y) std::memcpy(static_cast<std::uint8_t*>(lr.pBits) + y * lr.Pitch, texels + 2 * y, 8);
  ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
  device_->SetTexture(0, texture);
  const D3DCOLOR diffuse = 0xFF808080;
  const TexturedVertex quad[4] = {{0, 0, 0.5f, 1, diffuse, 0, 0}, {32, 0, 0.5f, 1, diffuse, 1, 0},
                                  {0, 32, 0.5f, 1, diffuse, 0, 1}, {32, 32, 0.5f, 1, diffuse, 1, 1}};
  device_->SetFVF(kTexturedFvf);
  struct Case {
    DWORD color_op;
    std::uint32_t expected[4];
  };
  // MODULATE(TEXTURE, DIFFUSE): texel * 128/255; SELECTARG1: the texel; alpha stays SELECTARG1.
  const Case cases[] = {{D3DTOP_MODULATE, {0xFF800000, 0xFF008000, 0xFF000080, 0x80808080}},
                        {D3DTOP_SELECTARG1, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF}},
                        {D3DTOP_SELECTARG2, {0xFF808080, 0xFF808080, 0xFF808080, 0x80808080}}};
  for (const Case& c : cases) {
    device_->SetTextureStageState(0, D3DTSS_COLOROP, c.color_op);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexturedVertex)), D3D_OK);
    const auto pixels = BackBuffer();
    const int probes[4][2] = {{8, 8}, {24, 8}, {8, 24}, {24, 24}};
    for (int i = 0; i < 4; ++i)
      EXPECT_TRUE(Near(pixels[probes[i][1] * kWidth + probes[i][0]], c.expected[i], 1)) << c.color_op << " " << i;
  }
  device_->SetTexture(0, nullptr);
  texture->Release();
}

class SixteenBitRenderTest : public DeviceTest {
 protected:
  void SetUp() override { Open(D3DFMT_A1R5G5B5, D3DMULTISAMPLE_NONE); }
};

TEST_F(SixteenBitRenderTest, BackBufferKeepsFiveBitsAndOneAlphaBit) {
  Surface* back = nullptr;
  ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  D3DSURFACE_DESC desc{};
  back->GetDesc(&desc);
  EXPECT_EQ(desc.Format, D3DFMT_A1R5G5B5);
  back->Release();
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  DrawRect(0, 0, 32, kHeight, 0xFFFF8000);
  DrawRect(32, 0, kWidth, kHeight, 0x00FFFFFF);
  const auto pixels = BackBuffer();
  // 0x80 in five bits is 16 of 31, read back as 16 * 255 / 31.
  const auto half = static_cast<std::uint32_t>((16 * 255 + 15) / 31);
  EXPECT_EQ(pixels[10 * kWidth + 10], 0xFFFF0000u | half << 8);
  EXPECT_EQ(pixels[10 * kWidth + 40], 0x00FFFFFFu);
  EXPECT_EQ(device_->Present(), D3D_OK);
}

class MultisampleRenderTest : public DeviceTest {
 protected:
  void SetUp() override { Open(D3DFMT_A8R8G8B8, 4); }
};

TEST_F(MultisampleRenderTest, BackBufferReadsResolvedAndPresents) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  DrawRect(8, 8, 24, 24, 0xFF20C0FF);
  const auto pixels = BackBuffer();
  EXPECT_EQ(pixels[16 * kWidth + 16], 0xFF20C0FFu);
  EXPECT_EQ(pixels[30 * kWidth + 30], 0xFF000000u);
  EXPECT_EQ(device_->Present(), D3D_OK);
}

}  // namespace
}  // namespace pgpu::testing

namespace pgpu::testing {
namespace {

using PipelineStateTest = DeviceTest;

TEST_F(PipelineStateTest, ScissorColourMaskAndStencilApply) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
  // Scissor: only [8, 16) x [8, 16) is drawn.
  const RECT scissor{8, 8, 16, 16};
  device_->SetScissorRect(&scissor);
  device_->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
  DrawRect(0, 0, kWidth, kHeight, 0xFFFFFFFF);
  device_->SetRenderState(D3DRS_SCISSORTESTENABLE, 0);
  auto pixels = BackBuffer();
  EXPECT_EQ(pixels[8 * kWidth + 8], 0xFFFFFFFFu);
  EXPECT_EQ(pixels[16 * kWidth + 16], 0xFF000000u);
  EXPECT_EQ(pixels[7 * kWidth + 8], 0xFF000000u);
  // Colour writes: red and alpha only, for draws and clears alike.
  device_->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_ALPHA);
  DrawRect(32, 0, 48, 16, 0x80FFFFFF);
  const D3DVIEWPORT9 corner{48, 32, 16, 16, 0, 1};
  device_->SetViewport(&corner);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x11223344, 1.0f, 0);
  device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
  const D3DVIEWPORT9 full{0, 0, kWidth, kHeight, 0, 1};
  device_->SetViewport(&full);
  pixels = BackBuffer();
  EXPECT_EQ(pixels[4 * kWidth + 40], 0x80FF0000u);
  EXPECT_EQ(pixels[40 * kWidth + 56], 0x11220000u);
  // Depth likewise: with depth writes off, a clear to 0 leaves the depth at 1 and a draw passes.
  device_->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.0f, 0);
  device_->SetRenderState(D3DRS_ZWRITEENABLE, 1);
  DrawRect(56, 0, 64, 8, 0xFF0000FF, 0.9f);
  EXPECT_EQ(BackBuffer()[4 * kWidth + 60], 0xFF0000FFu);
  // Stencil: a first quad writes 1, a second draws only where the stencil is 1.
  device_->SetRenderState(D3DRS_STENCILENABLE, 1);
  device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
  device_->SetRenderState(D3DRS_STENCILREF, 1);
  device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
  DrawRect(0, 24, 8, 32, 0xFFFFFFFF);
  device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
  device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
  device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  DrawRect(0, 24, 32, 32, 0xFF00FF00, 0.4f);
  device_->SetRenderState(D3DRS_STENCILENABLE, 0);
  pixels = BackBuffer();
  EXPECT_EQ(pixels[28 * kWidth + 4], 0xFF00FF00u);
  EXPECT_EQ(pixels[28 * kWidth + 20], 0xFF000000u);
}

TEST_F(PipelineStateTest, SamplerAddressingAndFilters) {
  // A 2 x 1 texture, black then white; the quad spans u 0..2 over 64 pixels.
  Texture* t = nullptr;
  ASSERT_EQ(device_->CreateTexture(2, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
  D3DLOCKED_RECT lr{};
  t->LockRect(0, &lr, nullptr, 0);
  const std::uint32_t texels[2] = {0xFF000000, 0xFFFFFFFF};
  std::memcpy(lr.pBits, texels, 8);
  t->UnlockRect(0);
  device_->SetTexture(0, t);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  const TexturedVertex quad[4] = {{0, 0, 0.5f, 1, ~0u, 0, 0}, {64, 0, 0.5f, 1, ~0u, 2, 0},
                                  {0, 48, 0.5f, 1, ~0u, 0, 1}, {64, 48, 0.5f, 1, ~0u, 2, 1}};
  device_->SetFVF(kTexturedFvf);
  struct Case {
    DWORD address, filter;
    int x;
    std::uint32_t expected;
    int tolerance;
  };
  // Pixel centres sit at integer x, so u = x / 32 at pixel x; texel centres at u 0.25 and 0.75.
  const Case cases[] = {
      {D3DTADDRESS_WRAP, D3DTEXF_POINT, 40, 0xFF000000, 0},    // u 1.25 wraps to 0.25: black
      {D3DTADDRESS_CLAMP, D3DTEXF_POINT, 40, 0xFFFFFFFF, 0},   // clamped to the white edge
      {D3DTADDRESS_MIRROR, D3DTEXF_POINT, 40, 0xFFFFFFFF, 0},  // mirrored: 0.75, white
      {D3DTADDRESS_CLAMP, D3DTEXF_LINEAR, 16, 0xFF808080, 1},  // u 0.5: half-way between the centres
      {D3DTADDRESS_CLAMP, D3DTEXF_LINEAR, 14, 0xFF606060, 1},  // u 0.4375: a quarter of the way
      {D3DTADDRESS_CLAMP, D3DTEXF_POINT, 15, 0xFF000000, 0},   // u just under 0.5: black
  };
  for (const Case& c : cases) {
    device_->SetSamplerState(0, D3DSAMP_ADDRESSU, c.address);
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, c.filter);
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, c.filter);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexturedVertex)), D3D_OK);
    EXPECT_TRUE(Near(BackBuffer()[10 * kWidth + c.x], c.expected, c.tolerance)) << c.address << " " << c.filter;
  }
  device_->SetTexture(0, nullptr);
  t->Release();
}

TEST_F(PipelineStateTest, ProgramsTakeConstantsFromTheDevice) {
  // A pixel program that outputs constant register c2.
  const char* pixel = R"(#version 330 core
layout(std140) uniform PelmPixelConstants { vec4 c[224]; };
out vec4 color;
void main() { color = c[2]; }
)";
  PixelShader* ps = nullptr;
  ASSERT_EQ(device_->CreatePixelShader(pixel, &ps), D3D_OK);
  std::string log;
  PixelShader* broken = nullptr;
  EXPECT_EQ(device_->CreatePixelShader("#version 330 core\nvoid main() { oops }\n", &broken, &log), D3DERR_INVALIDCALL);
  EXPECT_EQ(broken, nullptr);
  EXPECT_FALSE(log.empty());
  const float c2[4] = {1.0f, 0.5f, 0.0f, 1.0f};
  device_->SetPixelShaderConstantF(2, c2, 1);
  device_->SetPixelShader(ps);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  DrawRect(0, 0, kWidth, kHeight, 0xFF0000FF);
  EXPECT_TRUE(Near(BackBuffer()[100], 0xFFFF8000, 1));
  device_->SetPixelShader(nullptr);  // fixed function again
  DrawRect(0, 0, kWidth, kHeight, 0xFF0000FF);
  EXPECT_EQ(BackBuffer()[100], 0xFF0000FFu);
  EXPECT_EQ(ps->Release(), 0u);
}

// Two draws in a row keep their programs unless something they depend on moved: a state
// changed in between through any of the device's setters must reach the second draw. Both
// draws go into one frame, the left half of the target and then the right half.
TEST_F(PipelineStateTest, AStateChangedBetweenTwoDrawsReachesTheSecond) {
  struct LitVertex {
    float x, y, z, nx, ny, nz;
  };
  auto draw_half = [&](bool right) {
    // Clip space under identity transforms, facing the viewer.
    const float x0 = right ? 0.0f : -1.0f, x1 = x0 + 1.0f;
    const LitVertex v[4] = {{x0, 1, 0.5f, 0, 0, -1}, {x1, 1, 0.5f, 0, 0, -1}, {x0, -1, 0.5f, 0, 0, -1},
                            {x1, -1, 0.5f, 0, 0, -1}};
    ASSERT_EQ(device_->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(LitVertex)), D3D_OK);
  };
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 1};
  light.Specular = {1, 1, 1, 1};
  light.Direction = {0, 0, 1};  // straight at the quads: N.L = 1
  auto lit_red = [&](float specular_blue) {
    D3DMATERIAL9 m{};
    m.Diffuse = {1, 0, 0, 1};
    m.Specular = {0, 0, specular_blue, 1};
    m.Power = 1;
    device_->SetMaterial(&m);
  };
  struct Case {
    const char* what;
    std::function<void()> before, between;
    std::uint32_t left;
    std::uint32_t right;  // 0 for "bluer than the left", worked out below
  };
  const float keep_right[4] = {1, 0, 0, 0}, keep_left[4] = {-1, 0, 0, 0};
  const Case cases[] = {
      {"a light switched off",
       [&] {
         device_->SetRenderState(D3DRS_LIGHTING, 1);
         lit_red(0);
         device_->SetLight(0, &light);
         device_->LightEnable(0, 1);
       },
       [&] { device_->LightEnable(0, 0); }, 0xFFFF0000, 0xFF000000},
      {"a black specular colour made blue",
       [&] {
         device_->SetRenderState(D3DRS_LIGHTING, 1);
         device_->SetRenderState(D3DRS_SPECULARENABLE, 1);
         lit_red(0);
         device_->SetLight(0, &light);
         device_->LightEnable(0, 1);
       },
       [&] { lit_red(1); }, 0xFFFF0000, 0},
      {"a stage argument",
       [&] {
         device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF00FF00);
         device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
         device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
       },
       [&] { device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR); }, 0xFFFFFFFF, 0xFF00FF00},
      {"the texture factor",
       [&] {
         device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF00FF00);
         device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
         device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
       },
       [&] { device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF0000FF); }, 0xFF00FF00, 0xFF0000FF},
      {"a clip plane",
       [&] {
         device_->SetClipPlane(0, keep_right);
         device_->SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
       },
       [&] { device_->SetClipPlane(0, keep_left); }, 0xFF000000, 0xFF000000},
  };
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  for (const Case& c : cases) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    c.before();
    draw_half(false);
    c.between();
    draw_half(true);
    const auto pixels = BackBuffer();
    const std::uint32_t left = pixels[24 * kWidth + 16], right = pixels[24 * kWidth + 48];
    EXPECT_TRUE(Near(left, c.left, 2)) << c.what;
    if (c.right) {
      EXPECT_TRUE(Near(right, c.right, 2)) << c.what;
    } else {
      // Red diffuse plus the blue highlight (N.H)^1 of a local viewer, about 0.92 here.
      EXPECT_EQ(Channel(right, 16), 255) << c.what;
      EXPECT_GT(Channel(right, 0), 200) << c.what;
    }
    device_->SetRenderState(D3DRS_LIGHTING, 0);
    device_->SetRenderState(D3DRS_SPECULARENABLE, 0);
    device_->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    device_->LightEnable(0, 0);
    device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  }
}

TEST_F(PipelineStateTest, PointSpriteCoordinatesStartTopLeft) {
  // Programs of their own: a 16-pixel point at the centre, coloured by its sprite coordinate.
  const char* vertex = R"(#version 330 core
layout(location = 0) in vec4 position;
void main() { gl_Position = vec4(0.0, 0.0, 0.5, 1.0); gl_PointSize = 16.0; }
)";
  const char* pixel = R"(#version 330 core
out vec4 color;
void main() { color = vec4(gl_PointCoord.x, gl_PointCoord.y, 0.0, 1.0); }
)";
  VertexShader* vs = nullptr;
  PixelShader* ps = nullptr;
  ASSERT_EQ(device_->CreateVertexShader(vertex, &vs), D3D_OK);
  ASSERT_EQ(device_->CreatePixelShader(pixel, &ps), D3D_OK);
  device_->SetVertexShader(vs);
  device_->SetPixelShader(ps);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  const WorldVertex v = {0, 0, 0.5f, ~0u};
  device_->SetFVF(kWorldFvf);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &v, sizeof v), D3D_OK);
  device_->SetVertexShader(nullptr);
  device_->SetPixelShader(nullptr);
  const auto pixels = BackBuffer();
  // The point spans pixels 24..39 x 16..31: its top-left pixel reads near (0, 0), its
  // bottom-right near (1, 1), as Direct3D's sprite coordinates run.
  const std::uint32_t top_left = pixels[17 * kWidth + 25], bottom_right = pixels[30 * kWidth + 38];
  EXPECT_LT(Channel(top_left, 16), 40);
  EXPECT_LT(Channel(top_left, 8), 40);
  EXPECT_GT(Channel(bottom_right, 16), 215);
  EXPECT_GT(Channel(bottom_right, 8), 215);
  vs->Release();
  ps->Release();
}

TEST_F(MultisampleRenderTest, CopiesIntoAndOutOfTheMultisampledBackBuffer) {
  Surface* back = nullptr;
  device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  D3DSURFACE_DESC desc{};
  back->GetDesc(&desc);
  EXPECT_EQ(desc.MultiSampleType, 4u);
  Surface* image = nullptr;
  ASSERT_EQ(device_->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 1, &image), D3D_OK);
  device_->SetRenderTarget(0, image);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF4080C0, 1.0f, 0);
  device_->SetRenderTarget(0, back);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  const RECT to{16, 16, 32, 32};
  ASSERT_EQ(device_->StretchRect(image, nullptr, back, &to, D3DTEXF_POINT), D3D_OK);
  const auto pixels = BackBuffer();
  EXPECT_EQ(pixels[20 * kWidth + 20], 0xFF4080C0u);
  EXPECT_EQ(pixels[40 * kWidth + 40], 0xFF000000u);
  // Out again, resolved and scaled down.
  const RECT from{16, 16, 32, 32};
  ASSERT_EQ(device_->StretchRect(back, &from, image, nullptr, D3DTEXF_POINT), D3D_OK);
  EXPECT_EQ(Read(image)[27], 0xFF4080C0u);
  EXPECT_EQ(device_->Present(), D3D_OK);
  image->Release();
  back->Release();
}

}  // namespace
}  // namespace pgpu::testing
