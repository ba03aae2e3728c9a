// The corpus of Direct3D 9-era effect files in corpus/: each is drawn through the library on
// a square facing the camera three units away and its centre read back against the formula
// the file computes, evaluated here with the file's own values.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "engine/post_effect.h"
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

double Smoothstep(double a, double b, double x) {
  const double t = Saturate((x - a) / (b - a));
  return t * t * (3 - 2 * t);
}
// A colour of 8-bit channels as the shader reads it.
V3 Bytes(std::uint32_t argb) {
  return {((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0};
}
constexpr V3 kBack{0x10 / 255.0, 0x20 / 255.0, 0x30 / 255.0};  // the background

// An 8 x 8 texture of four quarters (upper left, upper right, lower left, lower right).
PHandle QuarterTexture(std::uint32_t ul, std::uint32_t ur, std::uint32_t ll, std::uint32_t lr) {
  const std::uint32_t quarters[4] = {ul, ur, ll, lr};
  PHandle texture = pCreateTexture(8, 8, 0, 0);
  auto* t = reinterpret_cast<pelm::Texture*>(texture);
  t->Lock(0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) t->writePixel(x, y, quarters[(y / 4) * 2 + x / 4], 0);
  t->Unlock(0);
  return texture;
}
PHandle FlatTexture(std::uint32_t argb) { return QuarterTexture(argb, argb, argb, argb); }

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
  {  // tangent-space normal from the map's texel, light along +z
    const std::uint32_t texel = 0xFF9980E6;
    const V3 n = Normalize(Bytes(texel) * 2.0 - V3{1, 1, 1});
    c.push_back({"normal_map.fx", "NormalMapped",
                 [texel](PHandle q) { pSetEffectTexture(q, "NormalMap", FlatTexture(texel), 0); },
                 Rgb(V3{1, 0.75, 0.5} * Saturate(n.z))});
  }
  {  // uv + (height * 0.5 + bias) * (0.6, 0.3): height 0.8 moves to the lower right quarter,
     // a bias of -0.5 to the upper left one
    auto textures = [](PHandle q) {
      pSetEffectTexture(q, "ColourMap", QuarterTexture(0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF), 0);
      pSetEffectTexture(q, "HeightMap", FlatTexture(0xFFCCCCCC), 0);
    };
    c.push_back({"parallax.fx", "Parallax", textures, 0xFFFFFFFF});
    c.push_back({"parallax.fx", "Parallax",
                 [textures](PHandle q) {
                   textures(q);
                   pSetEffectFloat(q, "Bias", -0.5f);
                 },
                 0xFFFF0000});
  }
  {  // tex2Dproj at (0.4, 1.2) / 2: the lower left quarter, three quarters over the water
    c.push_back({"planar_reflection.fx", "PlanarReflection",
                 [](PHandle q) {
                   pSetEffectTexture(q, "ReflectionMap", QuarterTexture(0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF),
                                     0);
                 },
                 Rgb(Lerp({0, 0.25, 0.5}, {0, 0, 1}, 0.75))});
  }
  c.push_back({"hemisphere.fx", "Hemisphere", none,
               Rgb(Lerp({0.25, 0.125, 0}, {0.5, 0.75, 1}, 0.5 + 0.5 * Dot(kNormal, Normalize({0, -0.6, -0.8}))))});
  {  // 1 / (a + b d + c d^2) at d = 2
    const V3 to_light = V3{0, 0, 1} - kCentre;
    const double d = std::sqrt(Dot(to_light, to_light));
    c.push_back({"point_attenuation.fx", "PointLight", none,
                 Rgb(V3{1, 1, 0.5} * (Saturate(Dot(kNormal, to_light * (1 / d))) / (0.5 + 0.25 * d + 0.125 * d * d)))});
  }
  {  // the cone's smoothstep between cosines 0.9 and 0.98, full and partial
    auto spot = [](V3 dir) {
      const V3 l = Normalize(V3{1, 0, 1} - kCentre);
      return Rgb(V3{0.9, 0.9, 1} * (Saturate(Dot(kNormal, l)) * Smoothstep(0.9, 0.98, Dot(l * -1, Normalize(dir)))));
    };
    c.push_back({"spot_light.fx", "Spot", none, spot({-0.5, 0, 1})});
    c.push_back({"spot_light.fx", "Spot", [](PHandle q) { pSetEffectVector(q, "SpotDir", -0.2f, 0, 1, 0); },
                 spot({-0.2, 0, 1})});
  }
  c.push_back({"gooch.fx", "Gooch", none,
               Rgb(Lerp({0, 0, 0.55}, {0.6, 0.6, 0}, (1 + Dot(kNormal, Normalize({0.8, 0, 0.6}) * -1)) / 2))});
  {
    const double h = Dot(kNormal, Normalize({0, 0.8, 0.6}) * -1) * 0.5 + 0.5;
    c.push_back({"half_lambert.fx", "HalfLambert", none, Rgb(V3{0.9, 0.6, 0.3} * (h * h))});
  }
  {  // the lights of an array of structures, as many as LightCount
    auto light = [](V3 position, V3 colour) { return colour * Saturate(Dot(kNormal, Normalize(position - kCentre))); };
    auto set = [](PHandle q) {
      pSetEffectVector(q, "Lights[0].position", 0, 0, 1, 0);
      pSetEffectVector(q, "Lights[0].colour", 0.5f, 0.25f, 0, 1);
      pSetEffectVector(q, "Lights[1].position", 2, 0, 1, 0);
      pSetEffectVector(q, "Lights[1].colour", 0, 0.5f, 1, 1);
      pSetEffectVector(q, "Lights[2].position", 0, 0, 0, 0);
      pSetEffectVector(q, "Lights[2].colour", 0.25f, 0, 0, 1);
    };
    const V3 two = light({0, 0, 1}, {0.5, 0.25, 0}) + light({2, 0, 1}, {0, 0.5, 1});
    c.push_back({"light_loop.fx", "Lights", set, Rgb(two)});
    c.push_back({"light_loop.fx", "Lights",
                 [set](PHandle q) {
                   set(q);
                   pSetEffectInt(q, "LightCount", 3);
                 },
                 Rgb(two + light({0, 0, 0}, {0.25, 0, 0}))});
  }
  c.push_back({"static_branch.fx", "Branch", none, Rgb({1, 0.25, 0.5})});
  c.push_back({"static_branch.fx", "Branch", [](PHandle q) { pSetEffectBool(q, "UseTint", 0); }, Rgb({0.5, 0.5, 0.5})});
  c.push_back({"two_bone_skin.fx", "TwoBones",
               [](PHandle q) {
                 pSetEffectMatrix(q, "Bones[0]", 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1);
                 pSetEffectMatrix(q, "Bones[1]", 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0.5f, 1);
               },
               Rgb(V3{1, 0, 0} * 0.25 + V3{0, 1, 0.5} * 0.75)});
  c.push_back({"tween.fx", "Tween", none, Rgb(Lerp({1, 0, 0.25}, {0, 1, 0.75}, 0.3))});
  c.push_back({"tween.fx", "Tween", [](PHandle q) { pSetEffectFloat(q, "TweenFactor", 0.8f); },
               Rgb(Lerp({1, 0, 0.25}, {0, 1, 0.75}, 0.8))});
  c.push_back({"alpha_fade.fx", "Fade", none, Rgb(Lerp(kBack, {1, 0.5, 0}, 0.75))});
  c.push_back({"alpha_test.fx", "Cutout", none, Rgb(kBack)});
  c.push_back({"alpha_test.fx", "Cutout", [](PHandle q) { pSetEffectFloat(q, "Alpha", 0.75f); }, Rgb({0, 1, 0.5})});
  c.push_back({"colour_mask.fx", "Masked", none, Rgb({0.75, kBack.y, 0.25})});
  c.push_back({"modulate_blend.fx", "Modulate", none, Rgb(V3{0.5, 1, 0.25} * kBack)});
  c.push_back({"annotated.fx", "Annotated", none, Rgb(V3{0.2, 0.4, 0.6} * 1.5)});
  c.push_back({"ps_1_4_lerp.fx", "Model14", none, Rgb(Lerp({1, 0, 0}, {0, 0, 1}, 0.25))});
  c.push_back({"zfunc_states.fx", "Never", none, Rgb(kBack)});
  c.push_back({"zfunc_states.fx", "Always", none, Rgb({1, 1, 0})});
  {  // stored depth 0.5 + 64 / 255 / 255 against the pixel's 0.5 and 0.7
    auto map = [](PHandle q) { pSetEffectTexture(q, "ShadowMap", FlatTexture(0xFF804000), 0); };
    c.push_back({"shadow_compare.fx", "ShadowLookup", map, Rgb({1, 0.9, 0.8})});
    c.push_back({"shadow_compare.fx", "ShadowLookup",
                 [map](PHandle q) {
                   map(q);
                   pSetEffectFloat(q, "PixelDepth", 0.7f);
                 },
                 Rgb(V3{1, 0.9, 0.8} * 0.25)});
  }
  {  // the fixed-function light: material diffuse * light diffuse * N.-L
    const double ndotl = Saturate(Dot(kNormal, Normalize({0, 0.6, 0.8}) * -1));
    c.push_back({"fixed_function_lit.fx", "FixedLit", none, Rgb(V3{0.5, 1, 1} * V3{1, 0.5, 0.25} * ndotl)});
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
  PHandle LoadPost(const char* file, const char* entry) {
    PHandle e = pLoadPostEffect(CorpusFile(file).c_str(), entry, 4);  // ps_2_0
    pSetPostEffectBaseSampler(e, "Base");
    posts.push_back(reinterpret_cast<pelm::PostEffect*>(e));
    return e;
  }
  void TearDown() override {
    pEnablePostProcessing(0);
    for (pelm::PostEffect* e : posts)
      if (pelm::IsLive(e)) pFreePostEffect(pelm::HandleOf(e));
    ShaderScene::TearDown();
  }
  PHandle effect = 0;
  std::vector<pelm::PostEffect*> posts;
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

// What an 8-bit target keeps of a colour between passes.
V3 Stored(V3 c) {
  auto q = [](double v) { return std::lround(Saturate(v) * 255) / 255.0; };
  return {q(c.x), q(c.y), q(c.z)};
}

struct PostFile {
  const char* file;
  const char* entry;
  V3 (*formula)(V3);
};

const PostFile kPostFiles[] = {
    {"post_brightness.hlsl", "BrightnessContrast",
     [](V3 c) {
       return (c - V3{0.5, 0.5, 0.5}) * 1.5 + V3{0.6, 0.6, 0.6};
     }},
    {"post_sepia.hlsl", "Sepia",
     [](V3 c) {
       return V3{Dot(c, {0.393, 0.769, 0.189}), Dot(c, {0.349, 0.686, 0.168}), Dot(c, {0.272, 0.534, 0.131})};
     }},
    {"post_posterize.hlsl", "Posterize",
     [](V3 c) {
       return V3{std::floor(c.x * 4) / 3, std::floor(c.y * 4) / 3, std::floor(c.z * 4) / 3};
     }},
    {"post_saturation.hlsl", "Desaturate",
     [](V3 c) {
       const double l = Dot(c, {0.2125, 0.7154, 0.0721});
       return Lerp({l, l, l}, c, 0.5);
     }},
    {"post_gamma.hlsl", "GammaCorrect",
     [](V3 c) {
       return V3{std::pow(c.x, 1 / 2.2), std::pow(c.y, 1 / 2.2), std::pow(c.z, 1 / 2.2)};
     }},
    {"post_bright_pass.hlsl", "BrightPass",
     [](V3 c) {
       auto f = [](double v) { return std::fmax(v - 0.5, 0) / 0.5; };
       return V3{f(c.x), f(c.y), f(c.z)};
     }},
};

// Each post-processing file over a scene of one colour, then three of them chained in slots.
TEST_F(Corpus, PostProcessingFilesAloneAndChained) {
  Quad("tween.fx", "Tween");
  const V3 scene = Bytes(Centre());
  pEnablePostProcessing(1);
  auto load = [this](const PostFile& f) { return LoadPost(f.file, f.entry); };
  for (const PostFile& f : kPostFiles) {
    SCOPED_TRACE(f.file);
    PHandle e = load(f);
    pSetPostEffect(e, 0);
    EXPECT_TRUE(Near(Centre(), Rgb(f.formula(scene))));
  }
  // Brightness and contrast, then sepia, then posterisation, each reading what the last left.
  PHandle chain[3] = {load(kPostFiles[0]), load(kPostFiles[1]), load(kPostFiles[2])};
  for (int k = 0; k < 3; ++k) pSetPostEffect(chain[k], k);
  V3 expected = scene;
  for (int k = 0; k < 3; ++k) expected = Stored(kPostFiles[k].formula(expected));
  EXPECT_TRUE(Near(Centre(), Rgb(expected)));
  pSetPostEffectInt(chain[2], "Levels", 3);  // the int constant of the last pass
  expected = scene;
  for (int k = 0; k < 2; ++k) expected = Stored(kPostFiles[k].formula(expected));
  expected = {std::floor(expected.x * 3) / 2, std::floor(expected.y * 3) / 2, std::floor(expected.z * 3) / 2};
  EXPECT_TRUE(Near(Centre(), Rgb(expected)));
}

// Shader files of their own, loaded as vertex and pixel shaders beside the engine's own stages.
TEST_F(Corpus, ShaderFilesDrawWhatTheirFormulaGives) {
  {  // base * detail * 2 * vertex colour * tint
    SCOPED_TRACE("ps_detail.hlsl");
    PHandle quad = CreateQuad();
    pEntityFX(quad, 1);
    pSetEntityPixelShader(quad, pLoadPixelShader(CorpusFile("ps_detail.hlsl").c_str(), "Detail", 5));
    pSetPixelShaderTexture(quad, "BaseMap", FlatTexture(0xFFCC6633), 0);
    pSetPixelShaderTexture(quad, "DetailMap", FlatTexture(0xFF808040), 0);
    pSetPixelShaderVector(quad, "Tint", 1, 0.5f, 1, 1);
    EXPECT_TRUE(Near(Centre(), Rgb(Bytes(0xFFCC6633) * Bytes(0xFF808040) * 2.0 * V3{1, 0.5, 1})));
    pFreeEntity(quad);
  }
  {
    SCOPED_TRACE("vertex_colour.hlsl");
    PHandle quad = CreateQuad();
    pEntityFX(quad, 1);  // full bright: the vertex colour as it is
    pSetEntityPixelShader(quad, pLoadPixelShader(CorpusFile("vertex_colour.hlsl").c_str(), "Shade", 5));
    EXPECT_TRUE(Near(Centre(), Rgb({0.5, 0.5, 0.5})));
    pSetPixelShaderFloat(quad, "Scale", 0.25f);
    EXPECT_TRUE(Near(Centre(), Rgb({0.25, 0.25, 0.25})));
    pFreeEntity(quad);
  }
  {  // Colour * (1 / 2 + sin(Time * Frequency) / 2)
    SCOPED_TRACE("vs_wave.hlsl");
    PHandle quad = CreateQuad();
    pSetEntityVertexShader(quad, pLoadVertexShader(CorpusFile("vs_wave.hlsl").c_str(), "Wave", 2));
    pSetEntityPixelShader(quad, pLoadPixelShader(CorpusFile("vertex_colour.hlsl").c_str(), "Shade", 5));
    pSetPixelShaderFloat(quad, "Scale", 1);
    pSetVertexShaderMatrixSemantic(quad, "Wvp", 1);
    EXPECT_TRUE(Near(Centre(), Rgb(V3{0, 0.5, 1} * (0.5 + 0.5 * std::sin(0.5 * 2.0)))));
    pSetVertexShaderFloat(quad, "Time", 2);
    EXPECT_TRUE(Near(Centre(), Rgb(V3{0, 0.5, 1} * (0.5 + 0.5 * std::sin(2.0 * 2.0)))));
    pFreeEntity(quad);
  }
}

// Every file of the corpus is drawn by one of the tests above.
TEST(CorpusFiles, EveryFileIsDrawn) {
  std::set<std::string> drawn = {"shadow_depth.fx", "ps_detail.hlsl", "vertex_colour.hlsl", "vs_wave.hlsl"};
  for (const Case& c : Cases()) drawn.insert(c.file);
  for (const PostFile& f : kPostFiles) drawn.insert(f.file);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(PELM_SHADER_CORPUS)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == ".fxh") continue;  // included by the others
    ++files;
    EXPECT_TRUE(drawn.count(name)) << name << " is drawn by no test";
  }
  EXPECT_GE(files, 40);
}

}  // namespace
}  // namespace shaders_test
