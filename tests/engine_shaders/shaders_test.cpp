// Vertex and pixel shaders loaded through the exports and drawn on meshes.
#include <gtest/gtest.h>

#include <string>

#include "shader_scene.h"

namespace shaders_test {
namespace {

using pelm::Mesh;
using pelm::PixelShader;
using pelm::VertexShader;

const std::string kPrograms = Fixture("programs.hlsl");

VertexShader* LoadVertex(const char* entry = "Transform", int version = 1) {
  return reinterpret_cast<VertexShader*>(pLoadVertexShader(kPrograms.c_str(), entry, version));
}
PixelShader* LoadPixel(const char* entry, int version = 4) {
  return reinterpret_cast<PixelShader*>(pLoadPixelShader(kPrograms.c_str(), entry, version));
}

class Shaders : public ShaderScene {};

TEST_F(Shaders, VersionCodesChooseTheProfile) {
  struct Case {
    int version;
    int major, minor;
  };
  for (Case c : {Case{0, 1, 1}, Case{1, 2, 0}, Case{2, 3, 0}, Case{3, 1, 1}, Case{-1, 1, 1}}) {
    const auto& p = LoadVertex("Transform", c.version)->code->profile();
    EXPECT_EQ(p.stage, pgpukit::ShaderStage::kVertex);
    EXPECT_EQ(p.major * 10 + p.minor, c.major * 10 + c.minor) << "vertex version " << c.version;
  }
  // ps_2_a is never chosen: 6 falls back to ps_1_1.
  for (Case c : {Case{0, 1, 1}, Case{1, 1, 2}, Case{2, 1, 3}, Case{3, 1, 4}, Case{4, 2, 0}, Case{5, 3, 0},
                 Case{6, 1, 1}}) {
    const auto& p = LoadPixel("Flat", c.version)->code->profile();
    EXPECT_EQ(p.major * 10 + p.minor, c.major * 10 + c.minor) << "pixel version " << c.version;
  }
  EXPECT_EQ(pelm::VertexShaderList.Size(), 5u);
  EXPECT_EQ(pelm::PixelShaderList.Size(), 7u);
}

TEST_F(Shaders, HostPathsMayUseBackslashes) {
  std::string path = kPrograms;
  for (char& c : path)
    if (c == '/') c = '\\';
  EXPECT_NE(pLoadPixelShader(path.c_str(), "Flat", 4), 0u);
}

TEST_F(Shaders, PixelShaderDrawsItsConstantColour) {
  PHandle quad = CreateQuad();
  pSetEntityPixelShader(quad, pelm::HandleOf(LoadPixel("Flat")));
  pSetPixelShaderVector(quad, "Colour", 0.25f, 0.5f, 1.0f, 1.0f);
  EXPECT_TRUE(Near(Centre(), 0xFF4080FF));
}

TEST_F(Shaders, PixelShaderLooksUpTheLayerThroughItsNamedSampler) {
  const std::uint32_t texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  PHandle texture = pLoadTexture(WriteImage("quadrants.bmp", texels).c_str(), 0);
  PHandle quad = CreateQuad();
  pEntityTexture(quad, texture, 0, 0);
  pSetEntityPixelShader(quad, pelm::HandleOf(LoadPixel("Lookup")));
  pSetPixelShaderVector(quad, "Colour", 1, 1, 0.5f, 1);
  pSetPixelShaderEntityTexture(quad, "Base", 0);
  std::vector<std::uint32_t> frame = Render();
  // The square spans about 38 pixels around the centre; each quarter is one colour.
  const int d = 9;
  EXPECT_TRUE(Near(PixelAt(frame, 32 - d, 24 - d), 0xFFFF0000));
  EXPECT_TRUE(Near(PixelAt(frame, 32 + d, 24 - d), 0xFF00FF00));
  EXPECT_TRUE(Near(PixelAt(frame, 32 - d, 24 + d), 0xFF000080));
  EXPECT_TRUE(Near(PixelAt(frame, 32 + d, 24 + d), 0xFFFFFF80));
}

TEST_F(Shaders, TextureConstantBindsTheFrameToTheSampler) {
  const std::uint32_t texels[4] = {0xFF808000, 0xFF808000, 0xFF808000, 0xFF808000};
  PHandle texture = pLoadTexture(WriteImage("olive.bmp", texels).c_str(), 0);
  PHandle quad = CreateQuad();
  pSetEntityPixelShader(quad, pelm::HandleOf(LoadPixel("Lookup")));
  pSetPixelShaderVector(quad, "Colour", 1, 1, 1, 1);
  pSetPixelShaderTexture(quad, "Base", texture, 0);
  EXPECT_TRUE(Near(Centre(), 0xFF808000));
}

// Pixels that are not the background, as a mask.
std::vector<bool> Covered(const std::vector<std::uint32_t>& frame) {
  std::vector<bool> mask;
  for (std::uint32_t p : frame) mask.push_back(!Near(p, kBackground));
  return mask;
}

TEST_F(Shaders, WorldViewProjectionSemanticMatchesTheFixedFunctionPicture) {
  PHandle cube = pCreateCube(0);
  pPositionEntity(cube, 0.4f, -0.3f, 5, 0);
  pRotateEntity(cube, 30, 40, 10, 0);
  pScaleEntity(cube, 1.2f, 0.8f, 1, 0);
  pEntityColor(cube, 255, 0, 0);
  pEntityFX(cube, 1);
  std::vector<bool> fixed = Covered(Render());

  pSetEntityVertexShader(cube, pelm::HandleOf(LoadVertex()));
  pSetVertexShaderMatrixSemantic(cube, "Wvp", 1);
  pSetVertexShaderVector(cube, "Tint", 0, 1, 0, 1);
  std::vector<std::uint32_t> frame = Render();
  std::vector<bool> shaded = Covered(frame);
  int covered = 0, differing = 0;
  for (std::size_t i = 0; i < fixed.size(); ++i) {
    covered += fixed[i];
    differing += fixed[i] != shaded[i];
  }
  EXPECT_GT(covered, 200);
  EXPECT_EQ(differing, 0);
  EXPECT_TRUE(Near(PixelAt(frame, 33, 23), 0xFF00FF00));
}

TEST_F(Shaders, AttachingEmptiesTheBindingAndReachesInnerNodesAtEveryDepth) {
  Mesh* root = reinterpret_cast<Mesh*>(pCreateMesh(0));
  Mesh* child = reinterpret_cast<Mesh*>(pCreateMesh(pelm::HandleOf(root)));
  Mesh* grandchild = reinterpret_cast<Mesh*>(pCreateMesh(pelm::HandleOf(child)));
  Mesh* standalone = reinterpret_cast<Mesh*>(pCreateMesh(pelm::HandleOf(root)));
  child->standalone = grandchild->standalone = 0;
  pSetVertexShaderInt(pelm::HandleOf(root), "Tint", 3);
  PixelShader* ps = LoadPixel("Flat");
  pSetPixelShaderEntityTexture(pelm::HandleOf(root), "Base", 1);

  VertexShader* vs = LoadVertex();
  pSetEntityVertexShader(pelm::HandleOf(root), pelm::HandleOf(vs));
  pSetEntityPixelShader(pelm::HandleOf(root), pelm::HandleOf(ps));
  for (Mesh* m : {root, child, grandchild}) {
    EXPECT_EQ(m->vertex_shader, vs);
    EXPECT_EQ(m->vertex_binding.vertex_shader, vs);
    EXPECT_EQ(m->pixel_binding.pixel_shader, ps);
    EXPECT_TRUE(m->vertex_binding.constants.empty());
    EXPECT_TRUE(m->sampler_names[1].empty());
  }
  EXPECT_EQ(standalone->vertex_shader, nullptr);

  pSetEntityVertexShader(pelm::HandleOf(root), 0);
  EXPECT_EQ(grandchild->vertex_shader, nullptr);
  EXPECT_EQ(grandchild->vertex_binding.vertex_shader, nullptr);
}

// The pixel shader of one mesh must not colour the next mesh whose binding was cleared.
TEST_F(Shaders, ClearedBindingDrawsWithoutAnyShader) {
  PHandle first = CreateQuad();
  pPositionEntity(first, -1.2f, 0, 4, 0);
  PHandle second = CreateQuad();
  pPositionEntity(second, 1.2f, 0, 4, 0);
  const std::uint32_t unshaded = PixelAt(Render(), 32 + 14, 24);
  PHandle ps = pelm::HandleOf(LoadPixel("Flat"));
  for (PHandle q : {first, second}) pSetEntityPixelShader(q, ps);
  pSetPixelShaderVector(first, "Colour", 1, 0, 0, 1);
  pClearPixelShaderConstants(second);
  std::vector<std::uint32_t> frame = Render();
  EXPECT_TRUE(Near(PixelAt(frame, 32 - 14, 24), 0xFFFF0000));
  EXPECT_TRUE(Near(PixelAt(frame, 32 + 14, 24), unshaded));
  EXPECT_FALSE(Near(unshaded, 0xFFFF0000));
}

struct ReportCase {
  const char* what;
  void (*call)(PHandle quad);
  const char* text;
};

TEST_F(Shaders, ReportedErrors) {
  const ReportCase cases[] = {
      {"vertex compile", [](PHandle) { pLoadVertexShader(Fixture("broken.hlsl").c_str(), "Flat", 1); },
       "ERROR\n.*Can't compile shader fron file!\n.*broken.hlsl.*VertexShader::Create\\(\\).*Can't compile shader fron file!"},
      {"pixel compile", [](PHandle) { pLoadPixelShader(Fixture("broken.hlsl").c_str(), "Flat", 4); },
       "PixelShader::Create\\(\\).*Can't compile shader from file!\n.*broken.hlsl"},
      {"vertex front-end crash",
       [](PHandle) { pLoadVertexShader(Fixture("front_end_crash.hlsl").c_str(), "Flat", 1); },
       "Can't compile shader fron file!\n.*front_end_crash.hlsl\\(2\\): error"},
      {"pixel front-end crash",
       [](PHandle) { pLoadPixelShader(Fixture("front_end_crash.hlsl").c_str(), "Flat", 4); },
       "Can't compile shader from file!\n.*front_end_crash.hlsl\\(2\\): error"},
      {"missing file", [](PHandle) { pLoadPixelShader("no such file.hlsl", "Flat", 4); },
       "Can't compile shader from file!"},
      {"vertex defaults", [](PHandle) { pSetVertexShaderDefaults(0); },
       "pSetVertexShaderDefaults\\(\\).*Vertex Shader does not exists!"},
      {"pixel defaults", [](PHandle) { pSetPixelShaderDefaults(0); },
       "pSetPixelShaderDefaults\\(\\).*Pixel Shader does not exists!"},
      {"no entity", [](PHandle) { pSetEntityPixelShader(0, 0); },
       "pSetEntityPixelShader\\(\\).*Entity does not exists!"},
      {"camera", [](PHandle) { pSetEntityVertexShader(pCreateCamera(0), 0); },
       "pSetEntityVertexShader\\(\\).*Entity is not mesh!"},
      {"undeclared constant",
       [](PHandle q) {
         pSetEntityVertexShader(q, pelm::HandleOf(LoadVertex()));
         pSetVertexShaderFloat(q, "Missing", 1);
         pRenderWorld(0);
       },
       "VertexShader::SetFloat\\(\\).*Vertex shader constant 'Missing' not found!"},
      {"undeclared sampler",
       [](PHandle q) {
         pSetEntityPixelShader(q, pelm::HandleOf(LoadPixel("Flat")));
         pSetPixelShaderEntityTexture(q, "Base", 0);
         pRenderWorld(0);
       },
       "PixelShader::SetSamplerTexture\\(\\).*Pixel shader constant 'Base' not found!"},
      // A constant that is no sampler has no stage to bind to.
      {"not a sampler",
       [](PHandle q) {
         pSetEntityPixelShader(q, pelm::HandleOf(LoadPixel("Flat")));
         pSetPixelShaderEntityTexture(q, "Colour", 0);
         pRenderWorld(0);
       },
       "Pixel shader constant 'Colour' is not a sampler!"},
  };
  PHandle quad = CreateQuad();
  for (const ReportCase& c : cases)
    EXPECT_EXIT(c.call(quad), testing::ExitedWithCode(1), c.text) << c.what;
}

}  // namespace
}  // namespace shaders_test
