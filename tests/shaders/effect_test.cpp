// Effect files: parameters, techniques, passes applied through a recording state sink, the
// states Begin saves and End restores, load failures, and an effect pass drawn by the GL.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "gl_harness.h"
#include "platform/gpukit/effect.h"

namespace {

using namespace pgpukit;
using pgpu::D3DRENDERSTATETYPE;
using pgpu::D3DSAMPLERSTATETYPE;
using pgpu::D3DTEXTURESTAGESTATETYPE;

std::string Fixture(const char* name) { return std::string(PELM_SHADER_FIXTURES) + "/" + name; }

// A device that only remembers what it was told.
class RecordingSink : public EffectStateSink {
 public:
  void SetRenderState(D3DRENDERSTATETYPE s, DWORD v) override { render[s] = v; }
  DWORD GetRenderState(D3DRENDERSTATETYPE s) override { return render[s]; }
  void SetSamplerState(DWORD unit, D3DSAMPLERSTATETYPE s, DWORD v) override { sampler[{unit, s}] = v; }
  DWORD GetSamplerState(DWORD unit, D3DSAMPLERSTATETYPE s) override { return sampler[{unit, s}]; }
  void SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE s, DWORD v) override {
    stages[{stage, s}] = v;
  }
  DWORD GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE s) override {
    return stages[{stage, s}];
  }
  void SetTexture(DWORD unit, EffectTexture t) override { textures[unit] = t; }
  EffectTexture GetTexture(DWORD unit) override { return textures[unit]; }
  void SetShaders(const CompiledShader* v, const CompiledShader* p) override {
    vertex = v;
    pixel = p;
    bindings = {v, p};
  }
  EffectShaderBindings GetShaders() override { return bindings; }
  void RestoreShaders(EffectShaderBindings b) override { bindings = b; }
  void SetVertexShaderConstantF(int start, const float (*r)[4], int count) override {
    std::memcpy(vc[start], r, sizeof(float[4]) * count);
  }
  void SetPixelShaderConstantF(int start, const float (*r)[4], int count) override {
    std::memcpy(pc[start], r, sizeof(float[4]) * count);
  }

  void SetLight(DWORD index, const pgpu::D3DLIGHT9& l) override { lights[index] = l; }
  pgpu::D3DLIGHT9 GetLight(DWORD index) override { return lights[index]; }
  void SetLightEnable(DWORD index, bool on) override { enabled[index] = on; }
  bool GetLightEnable(DWORD index) override { return enabled[index]; }
  void SetMaterial(const pgpu::D3DMATERIAL9& m) override { material = m; }
  pgpu::D3DMATERIAL9 GetMaterial() override { return material; }
  void SetTransform(pgpu::D3DTRANSFORMSTATETYPE s, const pgpu::D3DMATRIX& m) override { transforms[s] = m; }
  pgpu::D3DMATRIX GetTransform(pgpu::D3DTRANSFORMSTATETYPE s) override { return transforms[s]; }

  std::map<DWORD, pgpu::D3DLIGHT9> lights;
  std::map<DWORD, bool> enabled;
  pgpu::D3DMATERIAL9 material{};
  std::map<DWORD, pgpu::D3DMATRIX> transforms;
  std::map<DWORD, DWORD> render;
  std::map<std::pair<DWORD, DWORD>, DWORD> sampler, stages;
  std::map<DWORD, EffectTexture> textures;
  const CompiledShader* vertex = nullptr;
  const CompiledShader* pixel = nullptr;
  EffectShaderBindings bindings;
  float vc[256][4] = {};
  float pc[224][4] = {};
};

// The register that a shader's constant table gives a name.
const float* Register(const CompiledShader* shader, float (*image)[4], const char* name) {
  const ConstantTable& t = shader->constants();
  const ConstantDesc* d = t.GetConstantDesc(t.GetConstantByName(nullptr, name));
  return d ? image[d->register_index] : nullptr;
}

class TwoTechniques : public testing::Test {
 protected:
  void SetUp() override {
    std::string messages;
    effect_ = Effect::CreateFromFile(Fixture("two_techniques.fx").c_str(), &messages);
    ASSERT_TRUE(effect_) << messages;
  }
  std::unique_ptr<Effect> effect_;
};

TEST_F(TwoTechniques, ParametersAndTechniquesByName) {
  Effect& e = *effect_;
  const EffectParameterDesc* wvp = e.GetParameterDesc(e.GetParameterByName(nullptr, "WorldViewProj"));
  ASSERT_NE(wvp, nullptr);
  EXPECT_EQ(wvp->semantic, "WORLDVIEWPROJECTION");
  ASSERT_EQ(wvp->annotations.size(), 1u);
  EXPECT_EQ(wvp->annotations[0].text, "World view projection");
  EXPECT_EQ(e.GetParameterBySemantic(nullptr, "worldviewprojection"), e.GetParameterByName(nullptr, "WorldViewProj"));
  float tint[4];
  ASSERT_EQ(e.GetVector(e.GetParameterByName(nullptr, "Tint"), tint), pgpu::D3D_OK);
  EXPECT_EQ(tint[2], 0.75f) << "initial value";
  EXPECT_NE(e.GetParameterByName(nullptr, "Bones[1]"), nullptr);
  for (const char* absent : {"Bones[2]", "Hidden", "tint", "Nothing"})
    EXPECT_EQ(e.GetParameterByName(nullptr, absent), nullptr) << absent;
  EXPECT_EQ(e.GetTechniqueDesc(e.GetTechniqueByName("Flat"))->passes, 2);
  EXPECT_EQ(e.GetTechniqueByName("flat"), nullptr);
  EXPECT_EQ(e.GetTechniqueByName("Missing"), nullptr);
  EXPECT_EQ(e.GetCurrentTechnique(), e.GetTechniqueByName("Textured"));
}

TEST_F(TwoTechniques, PassAppliesStatesAndEndRestoresThem) {
  Effect& e = *effect_;
  RecordingSink sink;
  sink.render[pgpu::D3DRS_CULLMODE] = pgpu::D3DCULL_CW;
  sink.render[pgpu::D3DRS_ZENABLE] = 0;
  const EffectTexture before{reinterpret_cast<void*>(0x10), pgpu::TextureKind::k2D};
  const EffectTexture diffuse{reinterpret_cast<void*>(0x20), pgpu::TextureKind::k2D};
  sink.textures[0] = before;
  ASSERT_EQ(e.SetTexture(e.GetParameterByName(nullptr, "tDiffuse"), diffuse), pgpu::D3D_OK);
  unsigned passes = 0;
  ASSERT_EQ(e.Begin(&passes, 0, &sink), pgpu::D3D_OK);
  EXPECT_EQ(passes, 1u);
  ASSERT_EQ(e.BeginPass(0), pgpu::D3D_OK);
  EXPECT_EQ(sink.render[pgpu::D3DRS_CULLMODE], DWORD{pgpu::D3DCULL_CCW});
  EXPECT_EQ(sink.render[pgpu::D3DRS_ZENABLE], 1u);
  EXPECT_EQ(sink.render[pgpu::D3DRS_SRCBLEND], DWORD{pgpu::D3DBLEND_SRCALPHA});
  EXPECT_EQ(sink.render[pgpu::D3DRS_DESTBLEND], DWORD{pgpu::D3DBLEND_INVSRCALPHA});
  ASSERT_NE(sink.pixel, nullptr);
  const int unit = sink.pixel->constants().GetSamplerIndex(
      sink.pixel->constants().GetConstantByName(nullptr, "sDiffuse"));
  ASSERT_GE(unit, 0);
  const DWORD u = static_cast<DWORD>(unit);
  EXPECT_EQ(sink.textures[u], diffuse);
  EXPECT_EQ((sink.sampler[{u, pgpu::D3DSAMP_MINFILTER}]), DWORD{pgpu::D3DTEXF_LINEAR});
  EXPECT_EQ((sink.sampler[{u, pgpu::D3DSAMP_MAGFILTER}]), DWORD{pgpu::D3DTEXF_POINT});
  EXPECT_EQ((sink.sampler[{u, pgpu::D3DSAMP_ADDRESSU}]), DWORD{pgpu::D3DTADDRESS_CLAMP});
  EXPECT_EQ((sink.sampler[{u, pgpu::D3DSAMP_ADDRESSV}]), DWORD{pgpu::D3DTADDRESS_WRAP});
  EXPECT_EQ(e.EndPass(), pgpu::D3D_OK);
  EXPECT_EQ(e.End(), pgpu::D3D_OK);
  EXPECT_EQ(sink.render[pgpu::D3DRS_CULLMODE], DWORD{pgpu::D3DCULL_CW});
  EXPECT_EQ(sink.render[pgpu::D3DRS_ZENABLE], 0u);
  EXPECT_EQ(sink.textures[u], u == 0 ? before : EffectTexture{});
  EXPECT_EQ(sink.bindings.vertex, nullptr) << "the shaders in place before Begin";
}

TEST_F(TwoTechniques, StateValuesAndConstantsOfTheSecondTechnique) {
  Effect& e = *effect_;
  ASSERT_EQ(e.SetTechnique(e.GetTechniqueByName("Flat")), pgpu::D3D_OK);
  const float tint[4] = {0.2f, 0.4f, 0.6f, 0.8f};
  e.SetVector(e.GetParameterByName(nullptr, "Tint"), tint);
  RecordingSink sink;
  unsigned passes = 0;
  e.Begin(&passes, 0, &sink);
  ASSERT_EQ(passes, 2u);
  e.BeginPass(0);
  EXPECT_EQ(sink.render[pgpu::D3DRS_ZWRITEENABLE], 0u);
  EXPECT_EQ(sink.render[pgpu::D3DRS_COLORWRITEENABLE], 1u | 2u | 8u);
  const float* scale = Register(sink.pixel, sink.pc, "$scale");
  const float* pixel_tint = Register(sink.pixel, sink.pc, "Tint");
  ASSERT_TRUE(scale && pixel_tint);
  EXPECT_EQ(scale[0], 2.0f) << "the argument of compile";
  EXPECT_EQ(pixel_tint[1], 0.4f);
  // A change inside the pass reaches the registers at CommitChanges.
  e.SetFloat(e.GetParameterByName(nullptr, "Strength"), 4.0f);
  e.CommitChanges();
  EXPECT_EQ(Register(sink.pixel, sink.pc, "Strength")[0], 4.0f);
  e.EndPass();
  e.BeginPass(1);
  EXPECT_EQ(sink.render[pgpu::D3DRS_CULLMODE], DWORD{pgpu::D3DCULL_NONE});
  EXPECT_EQ(sink.render[pgpu::D3DRS_ALPHAREF], 0x80u);
  EXPECT_EQ(sink.render[pgpu::D3DRS_ALPHAFUNC], DWORD{pgpu::D3DCMP_GREATEREQUAL});
  const float fog_start = 2.5f;
  DWORD bits;
  std::memcpy(&bits, &fog_start, 4);
  EXPECT_EQ(sink.render[pgpu::D3DRS_FOGSTART], bits);
  EXPECT_EQ((sink.stages[{1, pgpu::D3DTSS_COLOROP}]), DWORD{pgpu::D3DTOP_DISABLE});
  EXPECT_EQ(Register(sink.pixel, sink.pc, "$scale")[0], 0.5f);
  e.EndPass();
  e.End();
  EXPECT_EQ(sink.render[pgpu::D3DRS_CULLMODE], 0u);
  EXPECT_EQ((sink.stages[{1, pgpu::D3DTSS_COLOROP}]), 0u);
}

TEST_F(TwoTechniques, ValidationAgainstShaderVersions) {
  Effect& e = *effect_;
  const EffectCaps sm3;
  EffectCaps sm2;
  sm2.vertex_shader_version = pgpu::D3DVS_VERSION(2, 0);
  sm2.pixel_shader_version = pgpu::D3DPS_VERSION(2, 0);
  EXPECT_EQ(e.ValidateTechnique(e.GetTechniqueByName("Flat"), sm3), pgpu::D3D_OK);
  EXPECT_TRUE(pgpu::Failed(e.ValidateTechnique(e.GetTechniqueByName("Flat"), sm2)));
  EXPECT_EQ(e.ValidateTechnique(e.GetTechniqueByName("Textured"), sm2), pgpu::D3D_OK);
  EffectHandle next = nullptr;
  e.FindNextValidTechnique(e.GetTechniqueByName("Textured"), sm2, &next);
  EXPECT_EQ(next, nullptr);
  e.FindNextValidTechnique(e.GetTechniqueByName("Textured"), sm3, &next);
  EXPECT_EQ(next, e.GetTechniqueByName("Flat"));
}

// Texture arrays, whose elements samplers and passes name, and the wrap, tessellation and
// sampler states of Direct3D 9 effect files.
TEST(EffectStates, TextureArraysAndTheStatesOfDirect3D9Files) {
  const char* text =
      "texture Layers[3];\n"
      "sampler2D sLayer = sampler_state {\n"
      "  Texture = <Layers[2]>;\n"
      "  ElementIndex = 1;\n"
      "  DMapOffset = 3;\n"
      "};\n"
      "float4 PS(float2 uv : TEXCOORD0) : COLOR { return tex2D(sLayer, uv); }\n"
      "technique T {\n"
      "  pass P0 {\n"
      "    Texture[1] = (Layers[0]);\n"
      "    Wrap0 = U | V;\n"
      "    Wrap9 = D3DWRAPCOORD_3;\n"
      "    PatchEdgeStyle = Continuous;\n"
      "    PositionDegree = D3DDEGREE_CUBIC;\n"
      "    AdaptiveTess_Y = 1.5;\n"
      "    PixelShader = compile ps_2_0 PS();\n"
      "  }\n"
      "}\n";
  std::string messages;
  auto e = Effect::CreateFromText(text, "states.fx", &messages);
  ASSERT_TRUE(e) << messages;
  const EffectTexture first{reinterpret_cast<void*>(0x10), pgpu::TextureKind::k2D};
  const EffectTexture third{reinterpret_cast<void*>(0x30), pgpu::TextureKind::k2D};
  ASSERT_EQ(e->SetTexture(e->GetParameterByName(nullptr, "Layers[0]"), first), pgpu::D3D_OK);
  ASSERT_EQ(e->SetTexture(e->GetParameterByName(nullptr, "Layers[2]"), third), pgpu::D3D_OK);
  EXPECT_EQ(e->GetParameterByName(nullptr, "Layers[3]"), nullptr);
  RecordingSink sink;
  unsigned passes = 0;
  ASSERT_EQ(e->Begin(&passes, 0, &sink), pgpu::D3D_OK);
  ASSERT_EQ(e->BeginPass(0), pgpu::D3D_OK);
  EXPECT_EQ(sink.textures[1], first);
  const DWORD unit = static_cast<DWORD>(
      sink.pixel->constants().GetSamplerIndex(sink.pixel->constants().GetConstantByName(nullptr, "sLayer")));
  EXPECT_EQ(sink.textures[unit], third);
  EXPECT_EQ((sink.sampler[{unit, pgpu::D3DSAMP_ELEMENTINDEX}]), 1u);
  EXPECT_EQ((sink.sampler[{unit, pgpu::D3DSAMP_DMAPOFFSET}]), 3u);
  EXPECT_EQ(sink.render[pgpu::D3DRS_WRAP0], 3u);  // D3DWRAP_U | D3DWRAP_V
  EXPECT_EQ(sink.render[pgpu::D3DRS_WRAP9], 8u);
  EXPECT_EQ(sink.render[pgpu::D3DRS_PATCHEDGESTYLE], 1u);
  EXPECT_EQ(sink.render[pgpu::D3DRS_POSITIONDEGREE], 3u);
  float tess = 0;
  std::memcpy(&tess, &sink.render[pgpu::D3DRS_ADAPTIVETESS_Y], 4);
  EXPECT_EQ(tess, 1.5f);
  EXPECT_EQ(e->EndPass(), pgpu::D3D_OK);
  EXPECT_EQ(e->End(), pgpu::D3D_OK);
  EXPECT_EQ(sink.render[pgpu::D3DRS_WRAP0], 0u);
}

// Fixed-function passes: lights, the material and transforms from literals and parameters,
// given back at End.
TEST(EffectStates, FixedFunctionLightsMaterialAndTransforms) {
  const char* text =
      "float4 LampPos = {1, 2, 3, 1};\n"
      "float4x4 Second;\n"
      "technique T {\n"
      "  pass P0 {\n"
      "    LightEnable[2] = TRUE;\n"
      "    LightType[2] = Point;\n"
      "    LightPosition[2] = <LampPos>;\n"
      "    LightRange[2] = 12.5;\n"
      "    LightDiffuse[2] = float4(0.5, 0.25, 1, 1);\n"
      "    MaterialPower = 8;\n"
      "    MaterialSpecular = {1, 1, 0.5, 1};\n"
      "    ViewTransform = {1, 0, 0, 0,  0, 1, 0, 0,  0, 0, 1, 0,  4, 5, 6, 1};\n"
      "    WorldTransform[1] = <Second>;\n"
      "    TextureTransform[3] = <Second>;\n"
      "  }\n"
      "}\n";
  std::string messages;
  auto e = Effect::CreateFromText(text, "fixed.fx", &messages);
  ASSERT_TRUE(e) << messages;
  pgpu::D3DMATRIX second{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) second.m[i][j] = static_cast<float>(i * 4 + j);
  ASSERT_EQ(e->SetMatrix(e->GetParameterByName(nullptr, "Second"), second), pgpu::D3D_OK);
  RecordingSink sink;
  sink.lights[2].Range = 1;
  sink.material.Power = 2;
  unsigned passes = 0;
  ASSERT_EQ(e->Begin(&passes, 0, &sink), pgpu::D3D_OK);
  ASSERT_EQ(e->BeginPass(0), pgpu::D3D_OK);
  const pgpu::D3DLIGHT9& l = sink.lights[2];
  EXPECT_TRUE(sink.enabled[2]);
  EXPECT_EQ(l.Type, pgpu::D3DLIGHT_POINT);
  EXPECT_EQ(l.Position.x, 1);
  EXPECT_EQ(l.Position.z, 3);
  EXPECT_EQ(l.Range, 12.5f);
  EXPECT_EQ(l.Diffuse.g, 0.25f);
  EXPECT_EQ(sink.material.Power, 8);
  EXPECT_EQ(sink.material.Specular.b, 0.5f);
  EXPECT_EQ(sink.transforms[pgpu::D3DTS_VIEW].m[3][1], 5);
  EXPECT_EQ(sink.transforms[pgpu::D3DTS_WORLDMATRIX(1)].m[2][3], 11);
  EXPECT_EQ(sink.transforms[pgpu::D3DTS_TEXTURE3].m[1][0], 4);
  EXPECT_EQ(e->EndPass(), pgpu::D3D_OK);
  EXPECT_EQ(e->End(), pgpu::D3D_OK);
  EXPECT_FALSE(sink.enabled[2]);
  EXPECT_EQ(sink.lights[2].Range, 1);
  EXPECT_EQ(sink.material.Power, 2);
  EXPECT_EQ(sink.transforms[pgpu::D3DTS_VIEW].m[3][1], 0);
}

TEST(EffectLoad, FailuresNameTheProblemAndItsLine) {
  const std::string body =
      "float4 Tint;\n"
      "float4 VS(float4 p : POSITION) : POSITION { return p; }\n"
      "float4 PS() : COLOR { return Tint; }\n";
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> fragments;
  };
  const Case cases[] = {
      {"syntax error in a shader function",
       body + "float4 Bad() : COLOR { return Tint * ; }\n"
              "technique T { pass { PixelShader = compile ps_2_0 Bad(); } }\n",
       {"bad.fx:4:", "Expected"}},
      {"unknown state",
       body + "technique T {\n  pass {\n    FrobEnable = TRUE;\n  }\n}\n",
       {"bad.fx(6)", "unsupported state 'FrobEnable'"}},
      {"unknown state value",
       body + "technique T {\n  pass {\n    CullMode = Sideways;\n  }\n}\n",
       {"bad.fx(6)", "unknown value 'Sideways'"}},
      {"assembly shader",
       body + "technique T {\n  pass {\n    VertexShader = asm { vs_1_1 };\n  }\n}\n",
       {"bad.fx(6)", "unsupported construct 'asm'"}},
      {"missing function",
       body + "technique T {\n  pass { PixelShader = compile ps_2_0 Nowhere(); }\n}\n",
       {"bad.fx(5)", "function 'Nowhere' not found"}},
      {"unsupported top-level construct", body + "cbuffer Block { float4 X; };\n",
       {"bad.fx", "line 4", "unsupported construct 'cbuffer'"}},
      {"shader object parameter", body + "\nVertexShader Compiled = compile vs_2_0 VS();\n",
       {"bad.fx", "line 5", "unsupported construct or unknown type 'VertexShader'"}},
      {"packoffset", body + "float4 Packed : packoffset(c2);\n",
       {"bad.fx", "line 4", "unsupported construct 'packoffset'"}},
      {"bitwise operator, which shader models 1 to 3 lack",
       body + "int Mask;\nfloat4 Bits() : COLOR {\n  return Mask >> 1;\n}\n"
              "technique T { pass { PixelShader = compile ps_2_0 Bits(); } }\n",
       {"bad.fx(6)", "unsupported construct 'bitwise operator >>'"}},
      {"overloads, none taking the arguments",
       body + "float4 Two(uniform bool a) : COLOR { return a; }\n"
              "float4 Two(uniform bool a, uniform float b) : COLOR { return b; }\n"
              "technique T { pass { PixelShader = compile ps_2_0 Two(true, 1, 2); } }\n",
       {"bad.fx(6)", "too many arguments for 'Two'"}},
      {"an overload whose body fails",
       body + "float4 Two(uniform bool a) : COLOR { return a; }\n"
              "float4 Two(uniform float b) : COLOR { return b * ; }\n"
              "technique T { pass { PixelShader = compile ps_2_0 Two(0.5); } }\n",
       {"bad.fx:5:", "Expected"}},
      {"an empty value in constant arithmetic", body + "float4 Empty = {} - 5;\n",
       {"bad.fx", "line 4", "empty value in a constant expression"}},
      {"texture without a texture parameter",
       body + "sampler2D S = sampler_state { Texture = <Tint>; };\n",
       {"bad.fx(4)", "names no texture parameter"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string messages;
    EXPECT_FALSE(Effect::CreateFromText(c.text, "bad.fx", &messages));
    for (const std::string& f : c.fragments) EXPECT_NE(messages.find(f), std::string::npos) << messages;
  }
}

// Every prefix of a real effect file either loads or fails with a message; none crashes.
TEST(EffectLoad, TruncatedFilesFailCleanly) {
  std::ifstream in(Fixture("SMPoint.fx"));
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(text.size(), 1000u);
  for (std::size_t n = 0; n < text.size(); n += 7) {
    std::string messages;
    auto e = Effect::CreateFromText(text.substr(0, n), "cut.fx", &messages);
    if (!e) {
      EXPECT_FALSE(messages.empty()) << n;
    }
  }
  // And with one character turned into a bracket, quote or operator here and there.
  const char kNoise[] = "{}<>;=(\"[],";
  for (std::size_t n = 0; n < text.size(); n += 31) {
    std::string changed = text;
    changed[n] = kNoise[(n / 31) % (sizeof kNoise - 1)];
    std::string messages;
    auto e = Effect::CreateFromText(changed, "noise.fx", &messages);
    if (!e) {
      EXPECT_FALSE(messages.empty()) << n;
    }
  }
}

TEST(EffectLoad, TwoLoadsShareNothing) {
  std::string messages;
  auto a = Effect::CreateFromFile(Fixture("two_techniques.fx").c_str(), &messages);
  auto b = Effect::CreateFromFile(Fixture("two_techniques.fx").c_str(), &messages);
  ASSERT_TRUE(a && b) << messages;
  a->SetFloat(a->GetParameterByName(nullptr, "Strength"), 9.0f);
  float strength = 0;
  b->GetFloat(b->GetParameterByName(nullptr, "Strength"), &strength);
  EXPECT_EQ(strength, 0.5f);
}

TEST(ShadowMapEffect, LoadsWithItsParametersAndValidTechniques) {
  std::string messages;
  auto e = Effect::CreateFromFile(Fixture("SMPoint.fx").c_str(), &messages);
  ASSERT_TRUE(e) << messages;
  for (const char* name : {"MatWorldViewProj", "MatWorld", "AmbientClr", "RngLight", "LightClr",
                           "LightInt", "LightDot", "smEpsilon", "PosLight", "tShadowMap",
                           "tDiffuse", "tNormal"})
    EXPECT_NE(e->GetParameterByName(nullptr, name), nullptr) << name;
  EXPECT_EQ(e->GetParameterDesc(e->GetParameterByName(nullptr, "tShadowMap"))->type.type,
            D3DXPT_TEXTURECUBE);
  for (const char* technique : {"ShadowBump", "Depth"}) {
    EffectHandle t = e->GetTechniqueByName(technique);
    ASSERT_NE(t, nullptr) << technique;
    EXPECT_EQ(e->ValidateTechnique(t, EffectCaps{}), pgpu::D3D_OK) << technique;
  }
  // The lit pass binds the three textures to the pixel program's samplers.
  RecordingSink sink;
  const EffectTexture cube{reinterpret_cast<void*>(0x30), pgpu::TextureKind::kCube};
  e->SetTexture(e->GetParameterByName(nullptr, "tShadowMap"), cube);
  e->SetTechnique(e->GetTechniqueByName("ShadowBump"));
  unsigned passes = 0;
  e->Begin(&passes, 0, &sink);
  e->BeginPass(0);
  const ConstantTable& t = sink.pixel->constants();
  const int unit = t.GetSamplerIndex(t.GetConstantByName(nullptr, "sShadowMap"));
  ASSERT_GE(unit, 0);
  EXPECT_EQ(sink.textures[static_cast<DWORD>(unit)], cube);
  EXPECT_EQ(Register(sink.pixel, sink.pc, "smEpsilon")[0], 0.03f);
  e->EndPass();
  e->End();
}

// An effect pass drawn by the GL: its programs and constant registers as the sink got them.
TEST(EffectRender, PassProgramsDrawWhatTheParametersSay) {
  std::string error;
  pelmtest::GlHarness* gl = pelmtest::GlHarness::Shared(&error);
  ASSERT_TRUE(gl) << error;
  std::string messages;
  auto e = Effect::CreateFromFile(Fixture("two_techniques.fx").c_str(), &messages);
  ASSERT_TRUE(e) << messages;
  pgpu::D3DMATRIX identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  e->SetMatrix(e->GetParameterByName(nullptr, "WorldViewProj"), identity);
  const float tint[4] = {1.0f, 0.5f, 0.25f, 1.0f};
  e->SetVector(e->GetParameterByName(nullptr, "Tint"), tint);
  e->SetFloat(e->GetParameterByName(nullptr, "Strength"), 0.5f);
  e->SetTechnique(e->GetTechniqueByName("Flat"));
  RecordingSink sink;
  unsigned passes = 0;
  e->Begin(&passes, 0, &sink);
  e->BeginPass(0);  // Tint * 2 * Strength = Tint
  std::string log;
  const unsigned program = gl->Link(sink.vertex->glsl(), sink.pixel->glsl(), &log);
  ASSERT_NE(program, 0u) << log;
  gl->SetConstants(sink.vc, sink.pc);
  gl->Clear(0, 0, 0, 0);
  auto v = [](float x, float y) { return pelmtest::TestVertex{{x, y, 0.5f, 1}, {}, {}}; };
  gl->Draw(program, {v(-1, 1), v(1, 1), v(-1, -1), v(1, 1), v(1, -1), v(-1, -1)});
  EXPECT_EQ(gl->Pixel(16, 16), 0xFF8040FFu);
  e->EndPass();
  e->End();
}

// A pass whose pixel shader takes the vertex shader's output structure, POSITION and all.
TEST(EffectRender, PassesShareTheVertexOutputStructure) {
  std::string error;
  pelmtest::GlHarness* gl = pelmtest::GlHarness::Shared(&error);
  ASSERT_TRUE(gl) << error;
  std::string messages;
  auto e = Effect::CreateFromFile(Fixture("d3d9_effect.fx").c_str(), &messages);
  ASSERT_TRUE(e) << messages;
  pgpu::D3DMATRIX identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  e->SetMatrix(e->GetParameterByName(nullptr, "WorldViewProj"), identity);
  for (const char* technique : {"Old", "Newer"}) {
    SCOPED_TRACE(technique);
    e->SetTechnique(e->GetTechniqueByName(technique));
    RecordingSink sink;
    unsigned passes = 0;
    e->Begin(&passes, 0, &sink);
    e->BeginPass(0);
    ASSERT_TRUE(sink.vertex && sink.pixel);
    std::string log;
    const unsigned program = gl->Link(sink.vertex->glsl(), sink.pixel->glsl(), &log);
    ASSERT_NE(program, 0u) << log;
    gl->SetConstants(sink.vc, sink.pc);
    gl->Clear(0, 0, 0, 0);
    auto v = [](float x, float y) { return pelmtest::TestVertex{{x, y, 0.5f, 1}, {}, {}}; };
    gl->Draw(program, {v(-1, 1), v(1, 1), v(-1, -1), v(1, 1), v(1, -1), v(-1, -1)});
    EXPECT_EQ(gl->Pixel(16, 16), 0xFF8040FFu);
    e->EndPass();
    e->End();
  }
}

// The shadow map's depth pass writes the packed distance from the light over its range.
TEST(EffectRender, ShadowDepthPassPacksTheDistanceFromTheLight) {
  std::string error;
  pelmtest::GlHarness* gl = pelmtest::GlHarness::Shared(&error);
  ASSERT_TRUE(gl) << error;
  std::string messages;
  auto e = Effect::CreateFromFile(Fixture("SMPoint.fx").c_str(), &messages);
  ASSERT_TRUE(e) << messages;
  pgpu::D3DMATRIX identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  e->SetMatrix(e->GetParameterByName(nullptr, "MatWorldViewProj"), identity);
  e->SetMatrix(e->GetParameterByName(nullptr, "MatWorld"), identity);
  const float light[4] = {0.0f, 0.0f, -0.3f, 1.0f};
  e->SetVector(e->GetParameterByName(nullptr, "PosLight"), light);
  e->SetFloat(e->GetParameterByName(nullptr, "RngLight"), 2.0f);
  RecordingSink sink;
  unsigned passes = 0;
  // Both techniques' programs link; the lit one is only linked, the depth one drawn.
  e->SetTechnique(e->GetTechniqueByName("ShadowBump"));
  e->Begin(&passes, 0, &sink);
  e->BeginPass(0);
  std::string log;
  EXPECT_NE(gl->Link(sink.vertex->glsl(), sink.pixel->glsl(), &log), 0u) << log;
  e->EndPass();
  e->End();
  e->SetTechnique(e->GetTechniqueByName("Depth"));
  e->Begin(&passes, 0, &sink);
  e->BeginPass(0);
  const unsigned program = gl->Link(sink.vertex->glsl(), sink.pixel->glsl(), &log);
  ASSERT_NE(program, 0u) << log;
  gl->SetConstants(sink.vc, sink.pc);
  gl->Clear(0, 0, 0, 0);
  auto v = [](float x, float y) { return pelmtest::TestVertex{{x, y, 0.5f, 1}, {}, {}}; };
  gl->Draw(program, {v(-1, 1), v(1, 1), v(-1, -1), v(1, 1), v(1, -1), v(-1, -1)});
  e->EndPass();
  e->End();
  // The centre pixel is about (0, 0, 0.5): 0.8 from the light, 0.4 of the range.
  const std::uint32_t p = gl->Pixel(16, 16);
  const double unpacked = (p >> 24) / 255.0 + ((p >> 16) & 0xFF) / 65025.0 +
                          ((p >> 8) & 0xFF) / 16581375.0;
  const double x = (16 + 0.5) / 16.0 - 1.0 - 1.0 / 32, y = 1.0 - (16 + 0.5) / 16.0 + 1.0 / 32;
  const double expected = std::sqrt(x * x + y * y + 0.8 * 0.8) / 2.0;
  EXPECT_NEAR(unpacked, expected, 1.5 / 255.0);
}

}  // namespace
