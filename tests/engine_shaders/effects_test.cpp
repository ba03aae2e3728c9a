// Effect files attached to meshes: techniques, parameters, pass states and samplers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "shader_scene.h"
#include "support/heap.h"

namespace shaders_test {
namespace {

using pelm::Mesh;

const std::string kTechniques = Fixture("techniques.fx");

class Effects : public ShaderScene {
 protected:
  // A square drawn through the effect, transformed by the engine's world-view-projection.
  PHandle EffectQuad(PHandle effect, const char* technique) {
    PHandle quad = CreateQuad();
    pSetEntityEffect(quad, effect);
    pSetEffectTechnique(quad, technique);
    pSetEffectMatrixSemantic(quad, "MatWorldViewProj", 1);
    return quad;
  }
  PHandle fx = 0;
  void SetUp() override {
    ShaderScene::SetUp();
    fx = pLoadFXFile(kTechniques.c_str());
  }
};

TEST_F(Effects, TechniqueAndParametersChosenByName) {
  PHandle quad = CreateQuad();
  // A technique named before the effect is attached survives the attach.
  pSetEffectTechnique(quad, "Plain");
  pSetEntityEffect(quad, fx);
  pSetEffectMatrixSemantic(quad, "MatWorldViewProj", 1);
  pSetEffectVector(quad, "Colour", 0.25f, 0.5f, 1.0f, 1.0f);
  EXPECT_TRUE(Near(Centre(), 0xFF4080FF));
  pSetEffectTechnique(quad, "Swapped");
  EXPECT_TRUE(Near(Centre(), 0xFFFF8040));
  EXPECT_EQ(pValidateEffectTechnique(fx, "Swapped"), 1);
}

TEST_F(Effects, SameFileLoadedTwiceGivesIndependentParameters) {
  auto* a = reinterpret_cast<pelm::Effect*>(fx);
  auto* b = reinterpret_cast<pelm::Effect*>(pLoadFXFile(kTechniques.c_str()));
  const float red[4] = {1, 0, 0, 1};
  a->SetVector("Colour", red);
  float seen[4] = {};
  b->effect->GetVector(b->effect->GetParameterByName(nullptr, "Colour"), seen);
  EXPECT_EQ(seen[0], 1.0f);
  EXPECT_EQ(seen[1], 1.0f);  // the file's own value
}

TEST_F(Effects, PassStateAppliesDuringThePassAndIsRestoredAfterwards) {
  PHandle quad = EffectQuad(fx, "Masked");
  pSetEffectVector(quad, "Colour", 1, 1, 1, 1);
  pgpu::DWORD before = 0, after = 0;
  pelm::Device->GetRenderState(pgpu::D3DRS_COLORWRITEENABLE, &before);
  // Only red is written over the background.
  EXPECT_TRUE(Near(Centre(), 0xFFFF2030));
  pelm::Device->GetRenderState(pgpu::D3DRS_COLORWRITEENABLE, &after);
  EXPECT_EQ(after, before);
}

TEST_F(Effects, SamplerStateReadsTheTextureParameter) {
  const std::uint32_t quarters[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  PHandle texture = pLoadTexture(WriteImage("effect_quarters.bmp", quarters).c_str(), 0);
  struct Case {
    const char* what;
    void (*bind)(PHandle quad, PHandle texture);
  };
  const Case cases[] = {
      {"texture constant", [](PHandle q, PHandle t) { pSetEffectTexture(q, "tBase", t, 0); }},
      // With an effect the names bind through it, not through the mesh's pixel shader (which
      // has no such sampler and would report it).
      {"sampler name of layer 0",
       [](PHandle q, PHandle t) {
         pSetEntityPixelShader(q, pLoadPixelShader(Fixture("programs.hlsl").c_str(), "Flat", 4));
         pSetEntityEffect(q, pelm::HandleOf(pelm::EffectList[0]));
         pEntityTexture(q, t, 0, 0);
         pSetPixelShaderEntityTexture(q, "tBase", 0);
       }},
      // An empty layer passes no texture: the parameter keeps the texture the last case set.
      {"sampler name of an empty layer", [](PHandle q, PHandle) { pSetPixelShaderEntityTexture(q, "tBase", 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PHandle quad = EffectQuad(fx, "Textured");
    c.bind(quad, texture);
    std::vector<std::uint32_t> frame = Render();
    const int d = 9;
    EXPECT_TRUE(Near(PixelAt(frame, 32 - d, 24 - d), 0xFFFF0000));
    EXPECT_TRUE(Near(PixelAt(frame, 32 + d, 24 - d), 0xFF00FF00));
    EXPECT_TRUE(Near(PixelAt(frame, 32 - d, 24 + d), 0xFF0000FF));
    EXPECT_TRUE(Near(PixelAt(frame, 32 + d, 24 + d), 0xFFFFFFFF));
    pFreeEntity(quad);
  }
}

// A texture parameter keeps the texture it was last given: an entity that never sets it draws
// with it after the texture and the entity that set it are gone.
TEST_F(Effects, AParameterKeepsItsTextureAfterTheHostFreesIt) {
  const std::uint32_t quarters[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  PHandle texture = pCreateTexture(8, 8, 0, 0);
  auto* t = reinterpret_cast<pelm::Texture*>(texture);
  t->Lock(0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) t->writePixel(x, y, quarters[(y / 4) * 2 + x / 4], 0);
  t->Unlock(0);
  PHandle first = EffectQuad(fx, "Textured");
  pSetEffectTexture(first, "tBase", texture, 0);
  Render();
  pFreeEntity(first);
  pFreeTexture(texture);
  EffectQuad(fx, "Textured");
  std::vector<std::uint32_t> frame = Render();
  const int d = 9;
  EXPECT_TRUE(Near(PixelAt(frame, 32 - d, 24 - d), quarters[0]));
  EXPECT_TRUE(Near(PixelAt(frame, 32 + d, 24 - d), quarters[1]));
  EXPECT_TRUE(Near(PixelAt(frame, 32 - d, 24 + d), quarters[2]));
  EXPECT_TRUE(Near(PixelAt(frame, 32 + d, 24 + d), quarters[3]));
}

// The inner nodes of a model two levels down draw with the effect, so they need the
// technique as well: a missing one would end the process at their first draw.
TEST_F(Effects, TechniqueReachesInnerNodesAtEveryDepth) {
  PHandle root = pCreateMesh(0);
  PHandle child = pCreateMesh(root);
  PHandle grandchild = CreateQuad();
  pEntityParent(grandchild, child, 1);
  reinterpret_cast<Mesh*>(child)->standalone = 0;
  reinterpret_cast<Mesh*>(grandchild)->standalone = 0;
  pSetEntityEffect(root, fx);
  pSetEffectTechnique(root, "Plain");
  // Constants reach one level only: the grandchild gets its own.
  pSetEffectVector(root, "Colour", 0, 0, 1, 1);
  EXPECT_TRUE(reinterpret_cast<Mesh*>(grandchild)->effect_binding.constants.empty());
  pSetEffectMatrixSemantic(grandchild, "MatWorldViewProj", 1);
  pSetEffectVector(grandchild, "Colour", 1, 0, 0, 1);
  EXPECT_EQ(reinterpret_cast<Mesh*>(grandchild)->effect, reinterpret_cast<pelm::Effect*>(fx));
  EXPECT_TRUE(Near(Centre(), 0xFFFF0000));
}

TEST_F(Effects, AttachingForgetsSamplerNames) {
  PHandle quad = CreateQuad();
  pSetPixelShaderEntityTexture(quad, "tBase", 2);
  pSetEntityEffect(quad, fx);
  EXPECT_TRUE(reinterpret_cast<Mesh*>(quad)->sampler_names[2].empty());
  pSetPixelShaderEntityTexture(quad, "tBase", 2);
  pSetPixelShaderEntityTexture(quad, "ignored", 8);
  pSetPixelShaderEntityTexture(quad, "ignored", -1);
  EXPECT_EQ(reinterpret_cast<Mesh*>(quad)->sampler_names[2], "tBase");
}

TEST_F(Effects, FreedEffectLeavesItsMeshDrawable) {
  EffectQuad(fx, "Plain");
  pFreeEffect(fx);
  EXPECT_FALSE(pelm::EffectList.Contains(reinterpret_cast<pelm::Effect*>(fx)));
  Render();
  // The freed handle itself is refused.
  EXPECT_EXIT(pValidateEffectTechnique(fx, "Plain"), testing::ExitedWithCode(1),
              "pValidateEffectTechnique\\(\\)\nError message:\nEffect does not exists!");
}

// A freed effect goes when the last mesh it is attached to lets go of it: loading, attaching
// and freeing in a loop leaves the heap as it was (each pair left its record behind before).
TEST_F(Effects, FreedEffectsLeaveNothingBehind) {
  auto cycle = [] {
    const PHandle effect = pLoadFXFile(kTechniques.c_str());
    PHandle quad = CreateQuad();
    pSetEntityEffect(quad, effect);
    pSetEffectTechnique(quad, "Plain");
    // Freed while attached: the mesh keeps the record until it goes.
    pFreeEffect(effect);
    pFreeEntity(quad);
  };
  for (int i = 0; i < 10; ++i) cycle();
  const std::size_t before = pelm_test::HeapInUse();
  for (int i = 0; i < 200; ++i) cycle();
  EXPECT_LT(pelm_test::HeapInUse(), before + 4096);
}

// `text` with a global whose initial value nests `depth` brackets, written beside the fixtures'
// copies in the temporary folder as `name`.
std::string WithDeepGlobal(const std::string& fixture, const char* name, int depth) {
  std::ifstream in(Fixture(fixture.c_str()));
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string path =
      (std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "_" + std::to_string(depth) + "_" + name))
          .string();
  std::ofstream(path) << "static const float Deep = " << std::string(depth, '(') << "-2" << std::string(depth, ')')
                      << ";\n"
                      << text;
  return path;
}

// A value nested deeper than any shader needs is a file error with the file and the line, not
// a stack overflow; the sanitizer build runs with a large stack frame per level.
TEST_F(Effects, DeeplyNestedInitialValuesAreReported) {
  const std::string shallow = WithDeepGlobal("techniques.fx", "shallow.fx", 200);
  EXPECT_NE(pLoadFXFile(shallow.c_str()), 0u);
  const std::string effect = WithDeepGlobal("techniques.fx", "deep.fx", 15000);
  EXPECT_EXIT(pLoadFXFile(effect.c_str()), testing::ExitedWithCode(1),
              "Can't create effect from file!\n.*deep.fx: error: line 1: constant value nested too deeply");
  const std::string program = WithDeepGlobal("programs.hlsl", "deep.hlsl", 15000);
  EXPECT_EXIT(pLoadVertexShader(program.c_str(), "Transform", 1), testing::ExitedWithCode(1),
              "Can't compile shader fron file!\n.*deep.hlsl: error: line 1: constant value nested too deeply");
  for (const std::string& path : {shallow, effect, program}) std::filesystem::remove(path);
}

struct ReportCase {
  const char* what;
  void (*call)(PHandle fx, PHandle quad);
  const char* text;
};

TEST_F(Effects, ReportedErrors) {
  const ReportCase cases[] = {
      {"syntax error", [](PHandle, PHandle) { pLoadFXFile(Fixture("broken.fx").c_str()); },
       "Effect::Create\\(\\).*Can't create effect from file!\n.*broken.fx.*2"},
      {"front-end crash", [](PHandle, PHandle) { pLoadFXFile(Fixture("front_end_crash.fx").c_str()); },
       "Effect::Create\\(\\).*Can't create effect from file!\n.*front_end_crash.fx\\(2\\): error"},
      {"missing file", [](PHandle, PHandle) { pLoadFXFile("no such file.fx"); },
       "Effect::Create\\(\\).*Can't create effect from file!"},
      {"missing parameter",
       [](PHandle, PHandle q) {
         pSetEffectFloat(q, "Nope", 1);
         pRenderWorld(0);
       },
       "Effect::SetFloat\\(\\).*Effect constant 'Nope' not found!"},
      {"missing technique",
       [](PHandle, PHandle q) {
         pSetEffectTechnique(q, "Nope");
         pRenderWorld(0);
       },
       "Effect::SetTechnique\\(\\).*Technique does not exists!"},
      {"validate missing", [](PHandle f, PHandle) { pValidateEffectTechnique(f, "Nope"); },
       "Effect::ValidateTechnique\\(\\).*Technique does not exists!"},
      {"validate none", [](PHandle, PHandle) { pValidateEffectTechnique(0, "Plain"); },
       "pValidateEffectTechnique\\(\\).*Effect does not exists!"},
      {"free unlisted",
       [](PHandle, PHandle q) { pFreeEffect(q); }, "pFreeEffect\\(\\).*Effect does not exists!"},
      {"free twice",
       [](PHandle f, PHandle) {
         pFreeEffect(f);
         pFreeEffect(f);
       },
       "pFreeEffect\\(\\).*Effect does not exists!"},
      {"camera", [](PHandle f, PHandle) { pSetEntityEffect(pCreateCamera(0), f); },
       "pSetEntityEffect\\(\\).*Entity is not mesh!"},
      {"no entity", [](PHandle, PHandle) { pSetEffectTechnique(0, "Plain"); },
       "pSetEffectTechnique\\(\\).*Entity does not exists!"},
      {"no texture", [](PHandle, PHandle q) { pSetEffectTexture(q, "tBase", 0, 0); },
       "pSetEffectTexture\\(\\).*Texture does not exists!"},
  };
  PHandle quad = EffectQuad(fx, "Plain");
  for (const ReportCase& c : cases)
    EXPECT_EXIT(c.call(fx, quad), testing::ExitedWithCode(1), c.text) << c.what;
}

}  // namespace
}  // namespace shaders_test
