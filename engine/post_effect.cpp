#include "engine/post_effect.h"

#include <cstdio>
#include <utility>

#include "engine/context.h"
#include "engine/frame/report.h"
#include "engine/pshader.h"
#include "engine/shader_registers.h"
#include "engine/texture.h"

namespace pelm {

using namespace pgpu;

namespace {

constexpr const char* kNotFound = "Post effect constant '%s' not found!";
constexpr const char* kNotSampler = "Post effect constant '%s' is not a sampler!";

// The quad's vertex: screen position with rhw, the base sampler's coordinates, and
// coordinates across the whole target.
struct QuadVertex {
  float x, y, z, rhw;
  float u0, v0;
  float u1, v1;
};
static_assert(sizeof(QuadVertex) == 32);

const D3DVERTEXELEMENT9 kQuadElements[4] = {
    {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
    {0, 16, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
    D3DDECL_END,
};

// The states the quad needs whatever the scene left: no depth test or write (the quad would
// otherwise write depth 0 over the target and hide everything drawn after it), solid, no
// culling, fog, alpha test, blending, stencil or clip planes, every colour channel written.
struct QuadState {
  D3DRENDERSTATETYPE state;
  DWORD value;
};
constexpr QuadState kQuadStates[] = {
    {D3DRS_ALPHABLENDENABLE, 0},      {D3DRS_ZENABLE, D3DZB_FALSE},  {D3DRS_ZWRITEENABLE, 0},
    {D3DRS_FILLMODE, D3DFILL_SOLID},  {D3DRS_CULLMODE, D3DCULL_NONE}, {D3DRS_FOGENABLE, 0},
    {D3DRS_ALPHATESTENABLE, 0},       {D3DRS_STENCILENABLE, 0},      {D3DRS_CLIPPLANEENABLE, 0},
    {D3DRS_COLORWRITEENABLE, 0xF},
};
constexpr int kQuadStateCount = sizeof kQuadStates / sizeof kQuadStates[0];

// The stage set-up of a sampler that reads one of the pass's targets.
void SetUpTargetStage(int stage, pgpu::Texture* texture) {
  const auto r = static_cast<DWORD>(stage);
  Device->SetTexture(r, texture);
  if (r < kTextureStageCount) Device->SetTextureStageState(r, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  Device->SetSamplerState(r, D3DSAMP_MINFILTER, D3DTEXF_NONE);
  Device->SetSamplerState(r, D3DSAMP_MAGFILTER, D3DTEXF_NONE);
  Device->SetSamplerState(r, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
  if (r < kTextureStageCount) {
    Device->SetTextureStageState(r, D3DTSS_TEXCOORDINDEX, 0);
    Device->SetTextureStageState(r, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    Device->SetTextureStageState(r, D3DTSS_COLORARG2, D3DTA_CURRENT);
    Device->SetTextureStageState(r, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    Device->SetTextureStageState(r, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    Device->SetTextureStageState(r, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    Device->SetTextureStageState(r, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  }
  Device->SetSamplerState(r, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  Device->SetSamplerState(r, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
}

// The filter value of a TextureFilterMode, or -1 for the modes that set nothing.
int FilterOfMode(int mode) {
  switch (mode) {
    case 0: return D3DTEXF_POINT;
    case 1: return D3DTEXF_LINEAR;
    case 2: return D3DTEXF_ANISOTROPIC;
    case 7: return D3DTEXF_NONE;
    default: return -1;
  }
}

}  // namespace

PostEffect::PostEffect() = default;

PostEffect::~PostEffect() { Release(); }

bool PostEffect::Create(const char* file, const char* entry, int profile_index) {
  std::string errors;
  code = CompilePixelProgram(file, entry, profile_index, &pixel_shader, &errors, std::source_location::current());
  SetDefaultConstants(RegisterBank::kPixel, code->constants());
  base_sampler_name.clear();
  scene_sampler_name.clear();
  // Without its declaration the quad cannot be drawn at all.
  Check(Device->CreateVertexDeclaration(kQuadElements, &vertex_declaration) == D3D_OK,
        "Can't create vertex declaration!");
  base_sampler_scale_x = base_sampler_scale_y = 1.0f;
  return true;
}

void PostEffect::Release() {
  if (pixel_shader != nullptr) pixel_shader->Release();
  if (vertex_declaration != nullptr) vertex_declaration->Release();
  pixel_shader = nullptr;
  vertex_declaration = nullptr;
  code.reset();
  constants_.clear();
  textures_.clear();
}

void PostEffect::Keep(const char* name, const std::source_location& at, const HostConstant& value) {
  if (released()) return;
  HostConstant kept = value;
  kept.handle = FindConstant(code->constants(), name, kNotFound, at);
  // The last value set goes last, so that it wins over an overlapping one ("a" and "a[1]").
  std::erase_if(constants_, [&](const HostConstant& c) { return c.handle == kept.handle; });
  constants_.push_back(kept);
}

void PostEffect::SetBool(const char* name, unsigned char value) {
  HostConstant c;
  c.kind = ConstantKind::kBool;
  c.integer = value != 0 ? 1 : 0;
  Keep(name, std::source_location::current(), c);
}

void PostEffect::SetFloat(const char* name, float value) {
  HostConstant c;
  c.kind = ConstantKind::kFloat;
  c.values[0] = value;
  Keep(name, std::source_location::current(), c);
}

void PostEffect::SetInt(const char* name, int value) {
  HostConstant c;
  c.kind = ConstantKind::kInt;
  c.integer = value;
  Keep(name, std::source_location::current(), c);
}

void PostEffect::SetVector(const char* name, const float* value) {
  HostConstant c;
  c.kind = ConstantKind::kVector;
  for (int i = 0; i < 4; ++i) c.values[i] = value[i];
  Keep(name, std::source_location::current(), c);
}

void PostEffect::SetDefaults() {
  if (released()) return;
  constants_.clear();
  SetDefaultConstants(RegisterBank::kPixel, code->constants());
}

int PostEffect::SamplerStage(const std::string& name) const {
  if (released() || name.empty()) return -1;
  const pgpukit::ConstantTable& table = code->constants();
  const int stage = table.GetSamplerIndex(table.GetConstantByName(nullptr, name));
  return stage >= 0 && static_cast<DWORD>(stage) < kSamplerCount ? stage : -1;
}

int PostEffect::NeedSamplerStage(const char* name, const std::source_location& at) const {
  const pgpukit::ConstantTable& table = code->constants();
  pgpukit::ConstantHandle handle = FindConstant(table, name, kNotFound, at);
  // The register of a constant that is no sampler is a float register, not a stage.
  const int stage = table.GetSamplerIndex(handle);
  if (stage < 0 || static_cast<DWORD>(stage) >= kSamplerCount) [[unlikely]] {
    char text[256];
    std::snprintf(text, sizeof text, kNotSampler, name);
    Fail(text, at);
  }
  return stage;
}

PostEffect::HostTexture& PostEffect::TextureAt(int stage) {
  for (HostTexture& t : textures_)
    if (t.stage == stage) return t;
  textures_.push_back(HostTexture{stage, nullptr, -1});
  return textures_.back();
}

void PostEffect::SetSamplerTexture(const char* name, Texture* texture) {
  if (released()) return;
  TextureAt(NeedSamplerStage(name, std::source_location::current())).texture = texture;
}

void PostEffect::SetSamplerTextureFiltering(const char* name, int mode) {
  if (released()) return;
  const int stage = NeedSamplerStage(name, std::source_location::current());
  const int filter = FilterOfMode(mode);
  if (filter >= 0) TextureAt(stage).filter = filter;
}

void PostEffect::ApplyConstants() const {
  const pgpukit::ConstantTable& table = code->constants();
  UpdateRegisters(RegisterBank::kPixel, 0, table.float_registers(), [&](pgpukit::RegisterFile file) {
    table.SetDefaults(file);
    for (const HostConstant& c : constants_) {
      switch (c.kind) {
        case ConstantKind::kBool: table.SetBool(file, c.handle, c.integer); break;
        case ConstantKind::kFloat: table.SetFloat(file, c.handle, c.values[0]); break;
        case ConstantKind::kInt: table.SetInt(file, c.handle, c.integer); break;
        case ConstantKind::kVector: table.SetVector(file, c.handle, c.values); break;
      }
    }
  });
}

void PostEffect::Draw(int width, int height) {
  if (released() || pixel_shader == nullptr || vertex_declaration == nullptr) return;
  const auto w = static_cast<float>(width), h = static_cast<float>(height);
  const float su = 1.0f / base_sampler_scale_x, sv = 1.0f / base_sampler_scale_y;
  // Only the left edge moves by half a pixel, as the effects written for this engine expect.
  const QuadVertex quad[4] = {
      {-0.5f, 0, 0, 1, 0, 0, 0, 0},
      {w, 0, 0, 1, su, 0, 1, 0},
      {-0.5f, h, 0, 1, 0, sv, 0, 1},
      {w, h, 0, 1, su, sv, 1, 1},
  };

  pgpu::VertexDeclaration* previous_declaration = nullptr;
  Device->GetVertexDeclaration(&previous_declaration);
  DWORD saved[kQuadStateCount];
  for (int i = 0; i < kQuadStateCount; ++i) Device->GetRenderState(kQuadStates[i].state, &saved[i]);

  Device->SetVertexDeclaration(vertex_declaration);
  Device->SetVertexShader(nullptr);
  Device->SetPixelShader(pixel_shader);
  ApplyConstants();

  // Stages that a sampler of this post effect reads are never cleared by another's set-up.
  const int base_stage = SamplerStage(base_sampler_name);
  const int scene_stage = SamplerStage(scene_sampler_name);
  auto used = [&](int stage) {
    if (stage == base_stage || stage == scene_stage) return true;
    for (const HostTexture& t : textures_)
      if (t.stage == stage && t.texture != nullptr) return true;
    return false;
  };
  for (const HostTexture& t : textures_) {
    const auto stage = static_cast<DWORD>(t.stage);
    if (t.texture != nullptr) Device->SetTexture(stage, t.texture->Frame(0));
    if (t.filter >= 0) {
      Device->SetSamplerState(stage, D3DSAMP_MINFILTER, static_cast<DWORD>(t.filter));
      Device->SetSamplerState(stage, D3DSAMP_MAGFILTER, static_cast<DWORD>(t.filter));
      Device->SetSamplerState(stage, D3DSAMP_MIPFILTER, static_cast<DWORD>(t.filter));
    }
  }
  for (const auto& [stage, texture] : {std::pair{base_stage, base_texture}, std::pair{scene_stage, scene_texture}}) {
    if (stage < 0) continue;
    SetUpTargetStage(stage, texture);
    if (stage + 1 < static_cast<int>(kSamplerCount) && !used(stage + 1))
      Device->SetTexture(static_cast<DWORD>(stage + 1), nullptr);
  }

  for (const QuadState& s : kQuadStates) Device->SetRenderState(s.state, s.value);
  Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(QuadVertex));

  Device->SetPixelShader(nullptr);
  for (int i = 0; i < kQuadStateCount; ++i) Device->SetRenderState(kQuadStates[i].state, saved[i]);
  Device->SetVertexDeclaration(previous_declaration);
  if (previous_declaration != nullptr) previous_declaration->Release();
}

}  // namespace pelm
