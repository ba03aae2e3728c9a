// Texture stages, specular, alpha test: each case draws a quad with a vertex colour, a 1x1
// texture and a texture factor, and compares with the stage formula evaluated here.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

#include "gl_harness.h"

namespace pgpu::testing {
namespace {

using Color = std::array<double, 4>;  // r, g, b, a in 0..1

Color FromArgb(std::uint32_t c) {
  return {((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0, (c >> 24) / 255.0};
}
double Sat(double v) { return std::clamp(v, 0.0, 1.0); }
Color Each(const std::function<double(int)>& f) { return {Sat(f(0)), Sat(f(1)), Sat(f(2)), Sat(f(3))}; }

constexpr std::uint32_t kDiffuse = 0x994080C0u;
constexpr std::uint32_t kTexel = 0xCCA06020u;
constexpr std::uint32_t kFactor = 0x803090F0u;
const Color D = FromArgb(kDiffuse), T = FromArgb(kTexel), F = FromArgb(kFactor);

class Stages : public ::testing::Test {
 protected:
  void SetUp() override {
    gl.SetScreenQuad();
    gl.SetColors(6, std::vector<std::uint32_t>(6, kDiffuse));
    gl.state().render[D3DRS_LIGHTING] = 0;
    gl.state().render[D3DRS_TEXTUREFACTOR] = kFactor;
    gl.SetAttribute(8, 2, std::vector<float>(12, 0.5f));
    gl.SetTexture2D(0, 1, 1, {kTexel});
  }
  void SetStage(int n, DWORD color_op, DWORD arg1, DWORD arg2, DWORD alpha_op = D3DTOP_SELECTARG1,
                DWORD alpha1 = D3DTA_TEXTURE, DWORD alpha2 = D3DTA_CURRENT) {
    DWORD* ss = gl.state().stage[n];
    ss[D3DTSS_COLOROP] = color_op;
    ss[D3DTSS_COLORARG1] = arg1;
    ss[D3DTSS_COLORARG2] = arg2;
    ss[D3DTSS_ALPHAOP] = alpha_op;
    ss[D3DTSS_ALPHAARG1] = alpha1;
    ss[D3DTSS_ALPHAARG2] = alpha2;
  }
  void ExpectMiddle(const Color& want) {
    gl.Clear();
    gl.Draw(GL_TRIANGLES, 6);
    Rgba got = gl.Pixel(32, 32);
    EXPECT_NEAR(got.r, Channel(want[0]), 2);
    EXPECT_NEAR(got.g, Channel(want[1]), 2);
    EXPECT_NEAR(got.b, Channel(want[2]), 2);
    EXPECT_NEAR(got.a, Channel(want[3]), 2);
  }
  GlHarness gl;
};

TEST_F(Stages, OperationsFollowTheirFormulas) {
  struct Case {
    const char* name;
    DWORD op, arg1, arg2;
    Color rgb;  // colour result; alpha is the texel's (ALPHAOP SELECTARG1 TEXTURE)
  };
  const Case cases[] = {
      {"modulate", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, Each([](int i) { return T[i] * D[i]; })},
      {"modulate2x", D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, Each([](int i) { return 2 * T[i] * D[i]; })},
      {"add", D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, Each([](int i) { return T[i] + D[i]; })},
      {"addsigned", D3DTOP_ADDSIGNED, D3DTA_TEXTURE, D3DTA_DIFFUSE, Each([](int i) { return T[i] + D[i] - 0.5; })},
      {"subtract", D3DTOP_SUBTRACT, D3DTA_TEXTURE, D3DTA_DIFFUSE, Each([](int i) { return T[i] - D[i]; })},
      {"selectarg1", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, T},
      {"selectarg2", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D},
      {"blendtexturealpha", D3DTOP_BLENDTEXTUREALPHA, D3DTA_TFACTOR, D3DTA_DIFFUSE,
       Each([](int i) { return F[i] * T[3] + D[i] * (1 - T[3]); })},
      {"blenddiffusealpha", D3DTOP_BLENDDIFFUSEALPHA, D3DTA_TEXTURE, D3DTA_TFACTOR,
       Each([](int i) { return T[i] * D[3] + F[i] * (1 - D[3]); })},
      {"blendcurrentalpha", D3DTOP_BLENDCURRENTALPHA, D3DTA_TEXTURE, D3DTA_TFACTOR,
       Each([](int i) { return T[i] * D[3] + F[i] * (1 - D[3]); })},  // current = diffuse at stage 0
      {"complement and alpha replicate", D3DTOP_MODULATE, D3DTA_TEXTURE | D3DTA_COMPLEMENT,
       D3DTA_TFACTOR | D3DTA_ALPHAREPLICATE, Each([](int i) { return (1 - T[i]) * F[3]; })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetStage(0, c.op, c.arg1, c.arg2);
    ExpectMiddle({c.rgb[0], c.rgb[1], c.rgb[2], T[3]});
  }
}

TEST_F(Stages, DotProduct3GoesToAllFourChannels) {
  SetStage(0, D3DTOP_DOTPRODUCT3, D3DTA_TFACTOR, D3DTA_DIFFUSE);
  double dot = Sat(4 * ((F[0] - 0.5) * (D[0] - 0.5) + (F[1] - 0.5) * (D[1] - 0.5) + (F[2] - 0.5) * (D[2] - 0.5)));
  ASSERT_GT(dot, 0.05);
  ExpectMiddle({dot, dot, dot, dot});
}

TEST_F(Stages, ThreeArgumentOperationsUseArg0) {
  gl.state().stage[0][D3DTSS_COLORARG0] = D3DTA_TFACTOR;
  SetStage(0, D3DTOP_MULTIPLYADD, D3DTA_TEXTURE, D3DTA_DIFFUSE);
  ExpectMiddle({Sat(F[0] + T[0] * D[0]), Sat(F[1] + T[1] * D[1]), Sat(F[2] + T[2] * D[2]), T[3]});
  SetStage(0, D3DTOP_LERP, D3DTA_TEXTURE, D3DTA_DIFFUSE);
  ExpectMiddle({F[0] * T[0] + (1 - F[0]) * D[0], F[1] * T[1] + (1 - F[1]) * D[1], F[2] * T[2] + (1 - F[2]) * D[2], T[3]});
}

TEST_F(Stages, ChainRunsUntilTheFirstDisabledStage) {
  SetStage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
  SetStage(1, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TFACTOR, D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_CURRENT);
  SetStage(2, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT);
  SetStage(3, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT);  // after the end: no effect
  ExpectMiddle({T[0] * F[0], T[1] * F[1], T[2] * F[2], F[3]});
  // Everything disabled from stage 0: the diffuse colour.
  SetStage(0, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT);
  ExpectMiddle(D);
}

TEST_F(Stages, StageReadingAnAbsentTexturePassesCurrentThrough) {
  gl.inputs().textures[0] = TextureKind::kNone;
  SetStage(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
  ExpectMiddle(D);
  // Eight empty layers selecting their texture still show the diffuse colour.
  for (int n = 0; n < 8; ++n) SetStage(n, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
  ExpectMiddle(D);
}

TEST_F(Stages, SpecularIsAddedAfterTheStages) {
  constexpr std::uint32_t kSpecular = 0xFF302010u;
  const Color S = FromArgb(kSpecular);
  gl.SetColors(7, std::vector<std::uint32_t>(6, kSpecular));
  SetStage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
  gl.state().render[D3DRS_SPECULARENABLE] = 0;
  ExpectMiddle(T);
  gl.state().render[D3DRS_SPECULARENABLE] = 1;
  ExpectMiddle({Sat(T[0] + S[0]), Sat(T[1] + S[1]), Sat(T[2] + S[2]), T[3]});
}

TEST_F(Stages, AlphaTestComparesAlphaAsABytewithTheReference) {
  SetStage(0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE);
  const int alpha = kDiffuse >> 24;  // 0x99
  struct Case {
    bool enabled;
    DWORD func;
    int ref;
    bool drawn;
  };
  const Case cases[] = {
      {true, D3DCMP_GREATER, alpha - 1, true},   {true, D3DCMP_GREATER, alpha, false},
      {true, D3DCMP_GREATEREQUAL, alpha, true},  {true, D3DCMP_LESS, alpha, false},
      {true, D3DCMP_LESSEQUAL, alpha, true},     {true, D3DCMP_EQUAL, alpha, true},
      {true, D3DCMP_NOTEQUAL, alpha, false},     {true, D3DCMP_NEVER, 0, false},
      {true, D3DCMP_ALWAYS, 255, true},          {false, D3DCMP_NEVER, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "func " << c.func << " ref " << c.ref);
    gl.state().render[D3DRS_ALPHATESTENABLE] = c.enabled;
    gl.state().render[D3DRS_ALPHAFUNC] = c.func;
    gl.state().render[D3DRS_ALPHAREF] = static_cast<DWORD>(c.ref);
    gl.Clear();
    gl.Draw(GL_TRIANGLES, 6);
    EXPECT_EQ(gl.Pixel(32, 32).a, c.drawn ? alpha : 0);
  }
}

}  // namespace
}  // namespace pgpu::testing
