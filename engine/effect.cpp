#include "engine/effect.h"

#include <cstdio>
#include <string>

#include "engine/context.h"
#include "engine/frame/report.h"
#include "engine/mesh.h"
#include "engine/texture.h"

namespace pelm {

using namespace pgpu;

namespace {

constexpr const char* kNotFound = "Effect constant '%s' not found!";

const char* Text(const char* s) { return s != nullptr ? s : ""; }

}  // namespace

// The device side of an effect. The passes name compiled programs; the device shaders made
// from them are kept here, made once at the first pass that binds them.
class Effect::DeviceSink : public pgpukit::EffectStateSink {
 public:
  ~DeviceSink() override {
    ReleaseShaders();
    ReleaseFrames();
  }

  void ReleaseShaders() {
    for (auto& entry : shaders_) entry.second->Release();
    shaders_.clear();
  }

  // A texture parameter keeps its frame until another one is set: the effect binds it at
  // every pass, also for entities that never set it, after the texture may have been freed.
  void HoldFrame(pgpukit::EffectHandle parameter, BaseTexture* frame) {
    for (auto& entry : frames_)
      if (entry.first == parameter) {
        if (entry.second == frame) return;
        frame->AddRef();
        entry.second->Release();
        entry.second = frame;
        return;
      }
    frame->AddRef();
    frames_.emplace_back(parameter, frame);
  }
  void ReleaseFrames() {
    for (auto& entry : frames_) entry.second->Release();
    frames_.clear();
  }

  void SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override { Device->SetRenderState(state, value); }
  DWORD GetRenderState(D3DRENDERSTATETYPE state) override {
    DWORD v = 0;
    Device->GetRenderState(state, &v);
    return v;
  }
  void SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE state, DWORD value) override {
    Device->SetSamplerState(sampler, state, value);
  }
  DWORD GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE state) override {
    DWORD v = 0;
    Device->GetSamplerState(sampler, state, &v);
    return v;
  }
  void SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) override {
    Device->SetTextureStageState(stage, state, value);
  }
  DWORD GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state) override {
    DWORD v = 0;
    Device->GetTextureStageState(stage, state, &v);
    return v;
  }
  void SetTexture(DWORD unit, pgpukit::EffectTexture texture) override {
    Device->SetTexture(unit, static_cast<BaseTexture*>(texture.texture));
  }
  pgpukit::EffectTexture GetTexture(DWORD unit) override {
    BaseTexture* t = nullptr;
    Device->GetTexture(unit, &t);
    if (t == nullptr) return {};
    // The stage's binding keeps the texture alive; the effect only needs its address.
    pgpukit::EffectTexture result{static_cast<void*>(t), t->kind()};
    t->Release();
    return result;
  }
  void SetShaders(const pgpukit::CompiledShader* vertex, const pgpukit::CompiledShader* pixel) override {
    Device->SetVertexShader(DeviceShader(vertex));
    Device->SetPixelShader(DeviceShader(pixel));
  }
  pgpukit::EffectShaderBindings GetShaders() override {
    pgpu::Shader* vertex = nullptr;
    pgpu::Shader* pixel = nullptr;
    Device->GetVertexShader(&vertex);
    Device->GetPixelShader(&pixel);
    // Shaders bound on the device are the engine's records' or this sink's: they outlive the
    // technique, so the references are not kept.
    if (vertex != nullptr) vertex->Release();
    if (pixel != nullptr) pixel->Release();
    return {vertex, pixel};
  }
  void RestoreShaders(pgpukit::EffectShaderBindings bindings) override {
    Device->SetVertexShader(static_cast<pgpu::Shader*>(const_cast<void*>(bindings.vertex)));
    Device->SetPixelShader(static_cast<pgpu::Shader*>(const_cast<void*>(bindings.pixel)));
  }
  void SetLight(DWORD index, const pgpu::D3DLIGHT9& light) override { Device->SetLight(index, &light); }
  pgpu::D3DLIGHT9 GetLight(DWORD index) override {
    pgpu::D3DLIGHT9 light{};
    Device->GetLight(index, &light);
    return light;
  }
  void SetLightEnable(DWORD index, bool enable) override { Device->LightEnable(index, enable ? 1 : 0); }
  bool GetLightEnable(DWORD index) override {
    int enable = 0;
    Device->GetLightEnable(index, &enable);
    return enable != 0;
  }
  void SetMaterial(const pgpu::D3DMATERIAL9& material) override { Device->SetMaterial(&material); }
  pgpu::D3DMATERIAL9 GetMaterial() override {
    pgpu::D3DMATERIAL9 material{};
    Device->GetMaterial(&material);
    return material;
  }
  void SetTransform(pgpu::D3DTRANSFORMSTATETYPE state, const pgpu::D3DMATRIX& m) override {
    Device->SetTransform(state, &m);
  }
  pgpu::D3DMATRIX GetTransform(pgpu::D3DTRANSFORMSTATETYPE state) override {
    pgpu::D3DMATRIX m{};
    Device->GetTransform(state, &m);
    return m;
  }
  void SetVertexShaderConstantF(int start, const float (*registers)[4], int count) override {
    Device->SetVertexShaderConstantF(static_cast<DWORD>(start), registers[0], static_cast<DWORD>(count));
  }
  void SetPixelShaderConstantF(int start, const float (*registers)[4], int count) override {
    Device->SetPixelShaderConstantF(static_cast<DWORD>(start), registers[0], static_cast<DWORD>(count));
  }

 private:
  pgpu::Shader* DeviceShader(const pgpukit::CompiledShader* program) {
    if (program == nullptr) return nullptr;
    for (auto& entry : shaders_)
      if (entry.first == program) return entry.second;
    pgpu::Shader* shader = nullptr;
    const HRESULT hr = program->stage() == pgpukit::ShaderStage::kVertex
                           ? Device->CreateVertexShader(program->glsl().c_str(), &shader)
                           : Device->CreatePixelShader(program->glsl().c_str(), &shader);
    if (hr != D3D_OK || shader == nullptr) return nullptr;
    shaders_.emplace_back(program, shader);
    return shader;
  }

  std::vector<std::pair<const pgpukit::CompiledShader*, pgpu::Shader*>> shaders_;
  std::vector<std::pair<pgpukit::EffectHandle, BaseTexture*>> frames_;
};

Effect::Effect() : sink_(std::make_unique<DeviceSink>()) {}
Effect::~Effect() = default;

bool Effect::Create(const char* file) {
  std::string messages;
  effect = pgpukit::Effect::CreateFromFile(Text(file), &messages);
  if (effect == nullptr) {
    char text[1024];
    std::snprintf(text, sizeof text, "Can't create effect from file!\n%s", messages.c_str());
    Fail(text);
  }
  return true;
}

void Effect::Release() {
  sink_->ReleaseShaders();
  effect.reset();
  sink_->ReleaseFrames();
}

namespace {

// The parameter `name`; a missing one is reported from the setter.
pgpukit::EffectHandle FindParameter(const pgpukit::Effect& effect, const char* name,
                                    const std::source_location& at) {
  pgpukit::EffectHandle h = effect.GetParameterByName(nullptr, Text(name));
  if (h == nullptr) [[unlikely]] {
    char text[256];
    std::snprintf(text, sizeof text, kNotFound, Text(name));
    Fail(text, at);
  }
  return h;
}

}  // namespace

// A released effect keeps its record: its setters, technique choice and passes do nothing.
void Effect::SetBool(const char* name, unsigned char value) {
  if (!effect) return;
  effect->SetBool(FindParameter(*effect, name, std::source_location::current()), value != 0);
}

void Effect::SetFloat(const char* name, float value) {
  if (!effect) return;
  effect->SetFloat(FindParameter(*effect, name, std::source_location::current()), value);
}

void Effect::SetInt(const char* name, int value) {
  if (!effect) return;
  effect->SetInt(FindParameter(*effect, name, std::source_location::current()), value);
}

void Effect::SetMatrix(const char* name, const Matrix4* value) {
  if (!effect) return;
  effect->SetMatrix(FindParameter(*effect, name, std::source_location::current()), *value);
}

void Effect::SetVector(const char* name, const float* value) {
  if (!effect) return;
  effect->SetVector(FindParameter(*effect, name, std::source_location::current()), value);
}

void Effect::SetTexture(const char* name, Texture* texture, int frame) {
  if (!effect) return;
  pgpukit::EffectHandle h = FindParameter(*effect, name, std::source_location::current());
  if (texture == nullptr) return;
  BaseTexture* f = texture->Frame(frame);
  if (f == nullptr) return;
  sink_->HoldFrame(h, f);
  effect->SetTexture(h, {static_cast<void*>(f), f->kind()});
}

void Effect::SetTechnique(const char* name) {
  if (!effect) return;
  pgpukit::EffectHandle t = effect->GetTechniqueByName(Text(name));
  Check(t != nullptr, "Technique does not exists!");
  effect->SetTechnique(t);
}

bool Effect::ValidateTechnique(const char* name) {
  if (!effect) return false;
  pgpukit::EffectHandle t = effect->GetTechniqueByName(Text(name));
  Check(t != nullptr, "Technique does not exists!");
  D3DCAPS9 caps{};
  Device->GetDeviceCaps(&caps);
  pgpukit::EffectCaps effect_caps;
  effect_caps.vertex_shader_version = caps.VertexShaderVersion;
  effect_caps.pixel_shader_version = caps.PixelShaderVersion;
  return effect->ValidateTechnique(t, effect_caps) == D3D_OK;
}

unsigned Effect::Begin() {
  if (!effect) return 0;
  unsigned passes = 0;
  effect->Begin(&passes, 0, sink_.get());
  return passes;
}

void Effect::BeginPass(unsigned pass) {
  if (effect) effect->BeginPass(pass);
}

void Effect::EndPass() {
  if (effect) effect->EndPass();
}

void Effect::End() {
  if (effect) effect->End();
}

}  // namespace pelm

namespace pelm {

void Mesh::SetEffect(Effect* new_effect) {
  effect = new_effect;
  effect_binding.Clear();
  effect_binding.effect = new_effect;
  for (std::string& sampler : sampler_names) sampler.clear();
  ForEachInnerChild([&](Mesh* child) { child->SetEffect(new_effect); });
}

}  // namespace pelm
