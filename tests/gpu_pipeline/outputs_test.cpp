// States switched on and off between draws of one mesh: each draw's generated program writes
// only what that draw uses, so the picture must follow every change and change back.
#include <gtest/gtest.h>

#include <functional>

#include "gl_harness.h"

namespace pgpu::testing {
namespace {

class Outputs : public ::testing::Test {
 protected:
  void SetUp() override {
    gl.SetScreenQuad();
    gl.state().render[D3DRS_LIGHTING] = 0;
  }
  GlHarness gl;
};

TEST_F(Outputs, ClipPlanesFollowTheEnableMaskFromDrawToDraw) {
  DeviceState& s = gl.state();
  s.view = Translation(-0.5f, 0, 0);  // clip x = world x - 0.5: the quad covers pixels 0..47
  ++s.transform_serial;
  const float keep_right[4] = {1, 0, 0, 0};     // world x >= 0: pixels 16..47
  const float keep_left[4] = {-1, 0, 0, 0.5f};  // world x <= 0.5: pixels 0..31
  struct Case {
    DWORD mask;
    int covered, first;
  };
  // Starts with none, so that the later planes are not left over from an earlier draw.
  for (const Case& c : {Case{0, 48, 0}, Case{1u << 3, 32, 16}, Case{1u << 3 | 1u, 16, 16},
                        Case{1u, 32, 0}, Case{0, 48, 0}, Case{1u << 7, 32, 16}}) {
    SCOPED_TRACE(c.mask);
    for (int i = 0; i < kMaxClipPlanes; ++i)
      for (int k = 0; k < 4; ++k) s.clip_plane[i][k] = i == 0 ? keep_left[k] : keep_right[k];
    s.render[D3DRS_CLIPPLANEENABLE] = c.mask;
    gl.Clear();
    gl.Draw(GL_TRIANGLES, 6);
    EXPECT_EQ(gl.CountCovered(32), c.covered);
    EXPECT_NE(gl.Pixel(c.first, 32).r, 0);
    if (c.first > 0) {
      EXPECT_EQ(gl.Pixel(c.first - 1, 32).r, 0);
    }
  }
}

TEST_F(Outputs, PixelInputsFollowTheStatesThatReadThem) {
  constexpr std::uint32_t kDiffuse = 0xFF402010u, kSpecular = 0xFF103050u;
  constexpr std::uint32_t kFog = 0xFF0000FFu;
  gl.SetColors(6, std::vector<std::uint32_t>(6, kDiffuse));
  gl.SetColors(7, std::vector<std::uint32_t>(6, kSpecular));
  gl.SetTexture2D(1, 4, 1, {0xFFFF0000u, 0xFF00FF00u, 0xFFFFFF00u, 0xFF00FFFFu});
  gl.SetAttribute(8, 2, std::vector<float>(12, 0.0f));
  gl.inputs().textures[1] = TextureKind::k2D;
  DeviceState& s = gl.state();
  s.render[D3DRS_FOGCOLOR] = kFog;
  s.render[D3DRS_FOGVERTEXMODE] = D3DFOG_LINEAR;
  s.render[D3DRS_FOGSTART] = FloatBits(0.0f);
  s.render[D3DRS_FOGEND] = FloatBits(1.0f);  // the quad lies at depth 0.5: half fog
  auto expect = [](Rgba got, int r, int g, int b) {
    EXPECT_NEAR(got.r, r, 2);
    EXPECT_NEAR(got.g, g, 2);
    EXPECT_NEAR(got.b, b, 2);
  };
  // Set 1 picks one texel of four; set 0 would give the first.
  auto stage1 = [this](float u) {
    return [this, u](DeviceState& st, bool on) {
      gl.SetAttribute(9, 2, std::vector<float>(12, u));
      st.stage[1][D3DTSS_COLOROP] = on ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
      st.stage[1][D3DTSS_COLORARG1] = D3DTA_TEXTURE;
      st.stage[1][D3DTSS_ALPHAOP] = on ? D3DTOP_SELECTARG2 : D3DTOP_DISABLE;
      st.stage[1][D3DTSS_TEXCOORDINDEX] = 1;
    };
  };
  struct Case {
    const char* what;
    std::function<void(DeviceState&, bool)> set;
    int r, g, b;  // expected when on (off: the diffuse colour)
  };
  const Case cases[] = {
      {"stage 1 reads texture 1 through coordinate set 1", stage1(0.375f), 0, 255, 0},
      {"the same at another coordinate", stage1(0.875f), 0, 255, 255},
      {"specular", [](DeviceState& st, bool on) { st.render[D3DRS_SPECULARENABLE] = on; },
       0x40 + 0x10, 0x20 + 0x30, 0x10 + 0x50},
      {"fog", [](DeviceState& st, bool on) { st.render[D3DRS_FOGENABLE] = on; },
       Channel(0.5 * 0x40 / 255.0), Channel(0.5 * 0x20 / 255.0),
       Channel(0.5 * 0x10 / 255.0 + 0.5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool on : {false, true, false}) {
      c.set(s, on);
      gl.Clear();
      gl.Draw(GL_TRIANGLES, 6);
      if (on) expect(gl.Pixel(32, 32), c.r, c.g, c.b);
      else expect(gl.Pixel(32, 32), 0x40, 0x20, 0x10);
    }
  }
}

}  // namespace
}  // namespace pgpu::testing
