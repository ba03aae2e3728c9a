// The corpus of Direct3D 9-era effect files in corpus/: each is drawn through the library on
// a square facing the camera three units away and its centre read back against the formula
// the file computes, evaluated here with the file's own values.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "shader_scene.h"

namespace shaders_test {
namespace {

struct V3 {
  double x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
V3 operator*(V3 a, V3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Normalize(V3 a) { return a * (1 / std::sqrt(Dot(a, a))); }
V3 Lerp(V3 a, V3 b, double t) { return a + (b - a) * t; }
double Saturate(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

std::uint32_t Rgb(V3 c) {
  auto byte = [](double v) { return static_cast<std::uint32_t>(std::lround(Saturate(v) * 255)); };
  return 0xFF000000u | byte(c.x) << 16 | byte(c.y) << 8 | byte(c.z);
}

std::string CorpusFile(const char* name) { return (std::filesystem::path(PELM_SHADER_CORPUS) / name).string(); }

// The square: its normal faces the camera, its centre is at (0, 0, 3).
constexpr V3 kNormal{0, 0, -1};
constexpr V3 kCentre{0, 0, 3};

struct Case {
  const char* file;
  const char* technique;
  std::function<void(PHandle)> set;  // parameters beyond the file's values
  std::uint32_t expected;
};

std::vector<Case> Cases() {
  std::vector<Case> c;
  auto none = [](PHandle) {};
  {  // Ambient + Diffuse * LightColour * saturate(N . -L)
    const double ndotl = Saturate(Dot(kNormal, Normalize({0, 0.6, 0.8}) * -1));
    c.push_back(
        {"lambert.fx", "Lambert", none, Rgb(V3{0.1, 0.1, 0.2} + V3{0.5, 1.0, 0.75} * V3{1.0, 0.8, 0.6} * ndotl)});
  }
  {  // Diffuse * N.L + Specular * (N.H)^8, eye at the origin, light at (0, 3, -1)
    const V3 l = Normalize(V3{0, 3, -1} - kCentre), v = Normalize(V3{0, 0, 0} - kCentre);
    const V3 h = Normalize(l + v);
    const double spec = std::pow(std::fmax(Dot(kNormal, h), 0), 8);
    c.push_back({"blinn_phong.fx", "BlinnPhong", none,
                 Rgb(V3{0.6, 0.3, 0.2} * std::fmax(Dot(kNormal, l), 0) + V3{0.5, 0.5, 0.5} * spec)});
  }
  {  // fog factor by the distance 3: linear from 1 to 5, exponential with density 0.25
    const V3 colour{1, 0.5, 0}, fog{0.2, 0.4, 0.8};
    const double d = std::sqrt(Dot(kCentre, kCentre));
    c.push_back({"fog.fx", "Linear", none, Rgb(Lerp(fog, colour, Saturate((5 - d) / 4)))});
    c.push_back({"fog.fx", "Exponential", none, Rgb(Lerp(fog, colour, std::exp(-0.25 * d)))});
    c.push_back({"fog.fx", "Linear", [](PHandle q) { pSetEffectFloat(q, "FogEnd", 4); },
                 Rgb(Lerp(fog, colour, Saturate((4 - d) / 3)))});
  }
  {  // floor(N.L * Bands) / Bands, Bands an int
    const double ndotl = Saturate(Dot(kNormal, Normalize({0, -0.6, 0.8}) * -1));
    const V3 colour{0.2, 0.6, 1.0};
    c.push_back({"toon.fx", "Toon", none, Rgb(colour * (std::floor(ndotl * 3) / 3))});
    c.push_back({"toon.fx", "Toon", [](PHandle q) { pSetEffectInt(q, "Bands", 4); },
                 Rgb(colour * (std::floor(ndotl * 4) / 4))});
  }
  {  // Base + RimColour * (1 - N.-V)^2
    const double rim = 1 - Saturate(Dot(kNormal, Normalize({0.6, 0, 0.8}) * -1));
    c.push_back({"rim.fx", "Rim", none, Rgb(V3{0.25, 0.25, 0.25} + V3{1, 0.5, 0} * (rim * rim))});
  }
  {  // the loop sums Taps quarters of the colour; model 2 halves it; the fixed function
     // pipeline shows the texture factor
    const V3 colour{0.8, 0.4, 0.2};
    c.push_back({"fallback.fx", "Model3", none, Rgb(colour)});
    c.push_back({"fallback.fx", "Model3", [](PHandle q) { pSetEffectInt(q, "Taps", 2); }, Rgb(colour)});
    c.push_back({"fallback.fx", "Model2", none, Rgb(colour * 0.5)});
    c.push_back({"fallback.fx", "FixedFunction", none, 0xFF336699});
  }
  // one blend of One + One over the base pass
  c.push_back({"additive_passes.fx", "TwoPasses", none, Rgb(V3{0.25, 0.125, 0.5} + V3{0.5, 0.25, 0.125})});
  {  // the bone's translation through a float4x3 palette element
    c.push_back({"palette_skinning.fx", "Bone2",
                 [](PHandle q) {
                   pSetEffectMatrix(q, "Palette[1]", 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1);
                   pSetEffectMatrix(q, "Palette[2]", 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.25f, 0.5f, 0.75f, 1);
                 },
                 Rgb({0.25, 0.5, 0.75})});
  }
  {  // Schlick: R0 + (1 - R0)(1 - cos)^5
    const double cosine = Saturate(Dot(kNormal, Normalize({0, 0.6, 0.8}) * -1));
    const double f = 0.02 + 0.98 * std::pow(1 - cosine, 5);
    c.push_back({"water_fresnel.fx", "Water", none, Rgb(Lerp({0, 0.2, 0.3}, {0.8, 0.9, 1.0}, f))});
  }
  {  // lerp(start, end, age) * (1 - age / 2), age = Time / Life
    auto particle = [](double age) { return Rgb(Lerp({1, 0.8, 0.2}, {0.2, 0, 0}, age) * (1 - 0.5 * age)); };
    c.push_back({"particle_vs.fx", "Particle", none, particle(0.25)});
    c.push_back({"particle_vs.fx", "Particle", [](PHandle q) { pSetEffectFloat(q, "Time", 3); }, particle(0.75)});
  }
  return c;
}

class Corpus : public ShaderScene {
 protected:
  PHandle Quad(const char* file, const char* technique) {
    PHandle quad = CreateQuad();
    effect = pLoadFXFile(CorpusFile(file).c_str());
    pSetEntityEffect(quad, effect);
    pSetEffectTechnique(quad, technique);
    pSetEffectMatrixSemantic(quad, "MatWorldViewProj", 1);
    pSetEffectMatrixSemantic(quad, "MatWorld", 0);
    return quad;
  }
  PHandle effect = 0;
};

TEST_F(Corpus, EveryFileDrawsWhatItsFormulaGives) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(std::string(c.file) + " " + c.technique);
    PHandle quad = Quad(c.file, c.technique);
    EXPECT_EQ(pValidateEffectTechnique(effect, c.technique), 1);
    c.set(quad);
    EXPECT_TRUE(Near(Centre(), c.expected));
    pFreeEntity(quad);
  }
}

// The depth pass packs distance / far into 8-bit channels: red and green read back give it.
TEST_F(Corpus, ShadowDepthPassPacksTheDistance) {
  PHandle quad = Quad("shadow_depth.fx", "Depth");
  const std::uint32_t p = Centre();
  const double depth = ((p >> 16) & 0xFF) / 255.0 + ((p >> 8) & 0xFF) / 255.0 / 255.0;
  EXPECT_NEAR(depth, std::sqrt(Dot(kCentre - V3{0, 0, -1}, kCentre - V3{0, 0, -1})) / 8, 1.5 / 255);
  pFreeEntity(quad);
}

}  // namespace
}  // namespace shaders_test
