// Direct3D 9 HLSL as its files were written: int and bool constants with the arithmetic of
// the vertex and pixel units, structure constants with int, bool and structure members
// reached by name, uniform parameters set in compile expressions and overloaded entries.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "shader_scene.h"

namespace shaders_test {
namespace {

// 0xFFRRGGBB of a colour in [0, 1], rounded as the frame buffer stores it.
std::uint32_t Rgb(double r, double g, double b) {
  auto byte = [](double c) { return static_cast<std::uint32_t>(std::lround(std::fmin(std::fmax(c, 0.0), 1.0) * 255)); };
  return 0xFF000000u | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// C's / and % on ints (truncation, the remainder takes the dividend's sign).
int Quotient(int a, int b) { return a / b; }
int Remainder(int a, int b) { return a % b; }

class D3D9Language : public ShaderScene {
 public:
  PHandle PixelQuad(const char* entry) {
    PHandle quad = CreateQuad();
    pSetEntityPixelShader(quad, pLoadPixelShader(Fixture("d3d9_constants.hlsl").c_str(), entry, 5));
    return quad;
  }
  PHandle EffectQuad(const char* technique) {
    PHandle quad = CreateQuad();
    pSetEntityEffect(quad, pLoadFXFile(Fixture("d3d9_parameters.fx").c_str()));
    pSetEffectTechnique(quad, technique);
    pSetEffectMatrixSemantic(quad, "MatWorldViewProj", 1);
    return quad;
  }
  // The Integers function: gI % gDiv, gI / 2, then the comparison and float(gI).
  static std::uint32_t Integers(int i, int div) {
    return Rgb((Remainder(i, div) + 8) / 16.0, (Quotient(i, 2) + 8) / 16.0, (i < div ? 0.75 : 0.25) + i / 64.0);
  }
};

TEST_F(D3D9Language, IntConstantsKeepIntegerArithmetic) {
  PHandle quad = PixelQuad("Integers");
  EXPECT_TRUE(Near(Centre(), Integers(-7, -3)));  // the file's values: -1, -3, true, -7
  const int cases[][2] = {{8, 3}, {-8, 3}, {7, -2}, {-1, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c[0]) + " % " + std::to_string(c[1]));
    pSetPixelShaderInt(quad, "gI", c[0]);
    pSetPixelShaderInt(quad, "gDiv", c[1]);
    EXPECT_TRUE(Near(Centre(), Integers(c[0], c[1])));
  }
}

TEST_F(D3D9Language, StructureMembersOfEveryKindAreReachedByName) {
  // Shader and effect setters name the same members: colour, count, gain, inner.tint, inner.on.
  struct Setters {
    const char* what;
    PHandle (D3D9Language::*make)(const char*);
    const char* entry;
    void (*vector)(PHandle, const char*, float, float, float, float);
    void (*set_int)(PHandle, const char*, int);
    void (*set_float)(PHandle, const char*, float);
    void (*set_bool)(PHandle, const char*, int);
  };
  const Setters kinds[] = {
      {"pixel shader", &D3D9Language::PixelQuad, "Members", pSetPixelShaderVector, pSetPixelShaderInt,
       pSetPixelShaderFloat, pSetPixelShaderBool},
      {"effect", &D3D9Language::EffectQuad, "Lit", pSetEffectVector, pSetEffectInt, pSetEffectFloat, pSetEffectBool},
  };
  for (const Setters& k : kinds) {
    SCOPED_TRACE(k.what);
    PHandle quad = (this->*k.make)(k.entry);
    k.vector(quad, "gLight.colour", 0.25f, 0.125f, 0.5f, 1);
    k.set_int(quad, "gLight.count", 2);
    k.set_float(quad, "gLight.gain", 0.5f);
    k.vector(quad, "gLight.inner.tint", 0.5f, 0, 0, 0);
    k.set_bool(quad, "gLight.inner.on", 1);
    EXPECT_TRUE(Near(Centre(), Rgb(0.25 * 0.5 * 2 + 0.5, 0.125 * 0.5 * 2, 0.5 * 0.5 * 2)));
    k.set_bool(quad, "gLight.inner.on", 0);
    k.set_int(quad, "gLight.count", 3);
    EXPECT_TRUE(Near(Centre(), Rgb(0.25 * 0.5 * 3, 0.125 * 0.5 * 3, 0.5 * 0.5 * 3)));
    pFreeEntity(quad);
  }
}

TEST_F(D3D9Language, CompileArgumentsSetUniformParametersAndChooseTheOverload) {
  const double colour[3] = {0.5, 0.25, 1};
  struct Case {
    const char* technique;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {"Full", Rgb(colour[0], colour[1], colour[2])},                           // Shade(false)
      {"Half", Rgb(colour[0] * 0.5, colour[1] * 0.5, colour[2] * 0.5)},         // Shade(true)
      {"Steps", Rgb(colour[0] * 0.375, colour[1] * 0.375, colour[2] * 0.375)},  // (true, 3, 0.25)
      // VSLevel(-5, true): (-5 / 2 + 4) / 8, (-5 % 3 + 3) / 4, blue.
      {"Level", Rgb((Quotient(-5, 2) + 4) / 8.0, (Remainder(-5, 3) + 3) / 4.0, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.technique);
    PHandle quad = EffectQuad(c.technique);
    EXPECT_TRUE(Near(Centre(), c.expected));
    pFreeEntity(quad);
  }
}

}  // namespace
}  // namespace shaders_test
