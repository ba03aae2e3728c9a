// Vertex-side geometry: indexed blending, pretransformed positions, clip planes, flat
// shading and point sprites.
#include <gtest/gtest.h>

#include <cmath>

#include "gl_harness.h"

namespace pgpu::testing {
namespace {

class Geometry : public ::testing::Test {
 protected:
  void SetUp() override { gl.state().render[D3DRS_LIGHTING] = 0; }
  bool Drawn(int x, int y) { return gl.Pixel(x, y).r != 0; }
  GlHarness gl;
};

TEST_F(Geometry, IndexedBlendingPicksWorldMatrixK) {
  // A quad over the left half; world[k] moves it right by one clip unit (half the target).
  gl.SetAttribute(0, 3, {-1, 1, 0.5f, 0, 1, 0.5f, -1, -1, 0.5f, -1, -1, 0.5f, 0, 1, 0.5f, 0, -1, 0.5f});
  DeviceState& s = gl.state();
  s.render[D3DRS_VERTEXBLEND] = D3DVBF_0WEIGHTS;
  s.render[D3DRS_INDEXEDVERTEXBLENDENABLE] = 1;
  s.world[5] = Translation(1, 0, 0);
  s.world[255] = Translation(1, 0, 0);
  struct Case {
    std::uint32_t index;  // BLENDINDICES as D3DCOLOR: the first index is memory byte 0
    bool right;
  };
  for (const Case& c : {Case{0u, false}, Case{5u, true}, Case{255u, true}, Case{7u, false}}) {
    SCOPED_TRACE(c.index);
    // The other bytes (further indices) do not choose the matrix.
    gl.SetColors(2, std::vector<std::uint32_t>(6, c.index | 0x07070700u));
    ++s.transform_serial;
    gl.Clear();
    gl.Draw(GL_TRIANGLES, 6);
    EXPECT_EQ(Drawn(48, 32), c.right);
    EXPECT_EQ(Drawn(16, 32), !c.right);
  }
  // Blending off: world[0] whatever the indices say.
  s.render[D3DRS_VERTEXBLEND] = D3DVBF_DISABLE;
  s.render[D3DRS_INDEXEDVERTEXBLENDENABLE] = 0;
  gl.Clear();
  gl.Draw(GL_TRIANGLES, 6);
  EXPECT_TRUE(Drawn(16, 32));
  EXPECT_FALSE(Drawn(48, 32));
}

TEST_F(Geometry, PretransformedQuadCoversExactlyThePixelsItNames) {
  gl.inputs().pretransformed = true;
  for (float rhw : {1.0f, 0.5f}) {
    SCOPED_TRACE(rhw);
    const float x0 = 10, y0 = 20, x1 = 30, y1 = 40, z = 0.5f;
    gl.SetAttribute(0, 4, {x0, y0, z, rhw, x1, y0, z, rhw, x0, y1, z, rhw,
                           x0, y1, z, rhw, x1, y0, z, rhw, x1, y1, z, rhw});
    gl.Clear();
    gl.Draw(GL_TRIANGLES, 6);
    EXPECT_TRUE(Drawn(10, 20));
    EXPECT_TRUE(Drawn(29, 39));
    EXPECT_FALSE(Drawn(9, 20));
    EXPECT_FALSE(Drawn(10, 19));
    EXPECT_FALSE(Drawn(30, 39));
    EXPECT_FALSE(Drawn(29, 40));
    EXPECT_EQ(gl.CountCovered(30), 20);
  }
}

TEST_F(Geometry, ClipPlanesCutInWorldSpace) {
  gl.SetScreenQuad();
  DeviceState& s = gl.state();
  s.view = Translation(-0.5f, 0, 0);  // clip x = world x - 0.5: the quad covers pixels 0..47
  ++s.transform_serial;
  s.clip_plane[0][0] = 1.0f;  // keep world x >= 0, that is clip x >= -0.5: pixels 16..47
  s.render[D3DRS_CLIPPLANEENABLE] = 1;
  gl.Clear();
  gl.Draw(GL_TRIANGLES, 6);
  EXPECT_EQ(gl.CountCovered(32), 32);
  EXPECT_FALSE(Drawn(15, 32));
  EXPECT_TRUE(Drawn(16, 32));
  s.render[D3DRS_CLIPPLANEENABLE] = 0;
  gl.Clear();
  gl.Draw(GL_TRIANGLES, 6);
  EXPECT_EQ(gl.CountCovered(32), 48);
  EXPECT_TRUE(Drawn(0, 32));
  EXPECT_TRUE(Drawn(47, 32));
  EXPECT_FALSE(Drawn(48, 32));
}

TEST_F(Geometry, FlatShadingTakesTheFirstVertexColour) {
  gl.SetAttribute(0, 3, {-1, 1, 0.5f, 1, 1, 0.5f, -1, -1, 0.5f});
  gl.SetColors(6, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu});
  gl.Clear();
  gl.Draw(GL_TRIANGLES, 3);
  Rgba smooth = gl.Pixel(16, 16);
  EXPECT_GT(smooth.g + smooth.b, 50);
  gl.state().render[D3DRS_SHADEMODE] = D3DSHADE_FLAT;
  gl.Clear();
  gl.Draw(GL_TRIANGLES, 3);
  Rgba flat = gl.Pixel(16, 16);
  EXPECT_EQ(flat.r, 255);
  EXPECT_EQ(flat.g, 0);
  EXPECT_EQ(flat.b, 0);
}

TEST_F(Geometry, PointSpriteSizeFollowsTheScaleFormula) {
  gl.SetAttribute(0, 3, {0, 0, 0.5f});  // eye distance 0.5 under identity transforms
  DeviceState& s = gl.state();
  s.render[D3DRS_POINTSPRITEENABLE] = 1;
  struct Case {
    bool scale;
    float size, a, b, c, max;
  };
  const Case cases[] = {{true, 0.125f, 0, 0, 1, 64}, {true, 0.25f, 4, 0, 0, 64}, {true, 0.25f, 0, 8, 0, 64},
                        {true, 0.125f, 0, 0, 1, 10}, {false, 6.0f, 0, 0, 1, 64}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "size " << c.size << " A " << c.a << " B " << c.b << " C " << c.c);
    s.render[D3DRS_POINTSCALEENABLE] = c.scale;
    s.render[D3DRS_POINTSIZE] = FloatBits(c.size);
    s.render[D3DRS_POINTSCALE_A] = FloatBits(c.a);
    s.render[D3DRS_POINTSCALE_B] = FloatBits(c.b);
    s.render[D3DRS_POINTSCALE_C] = FloatBits(c.c);
    s.render[D3DRS_POINTSIZE_MAX] = FloatBits(c.max);
    const double de = 0.5;
    double want = c.scale ? 64.0 * c.size * std::sqrt(1.0 / (c.a + c.b * de + c.c * de * de)) : c.size;
    want = std::min(std::max(want, 1.0), static_cast<double>(c.max));
    gl.Clear();
    gl.Draw(GL_POINTS, 1);
    EXPECT_NEAR(gl.CountCovered(32), want, 1.0);
  }
}

TEST_F(Geometry, PointSpriteCoordinatesStartAtTheTopLeft) {
  gl.SetAttribute(0, 3, {0, 0, 0.5f});
  DeviceState& s = gl.state();
  s.render[D3DRS_POINTSPRITEENABLE] = 1;
  s.render[D3DRS_POINTSIZE] = FloatBits(16.0f);
  s.stage[0][D3DTSS_COLOROP] = D3DTOP_SELECTARG1;
  // Top-left red, top-right green, bottom-left blue, bottom-right white.
  gl.SetTexture2D(0, 2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
  gl.Clear();
  gl.Draw(GL_POINTS, 1);
  Rgba tl = gl.Pixel(28, 28), tr = gl.Pixel(36, 28), bl = gl.Pixel(28, 36);
  EXPECT_EQ(tl.r, 255);
  EXPECT_EQ(tl.g, 0);
  EXPECT_EQ(tr.g, 255);
  EXPECT_EQ(tr.r, 0);
  EXPECT_EQ(bl.b, 255);
  EXPECT_EQ(bl.r, 0);
}

}  // namespace
}  // namespace pgpu::testing
