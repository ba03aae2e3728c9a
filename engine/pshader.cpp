#include "engine/pshader.h"

#include <cstdio>

#include "engine/context.h"
#include "engine/frame/report.h"
#include "engine/mesh.h"
#include "engine/shader_registers.h"
#include "engine/texture.h"

namespace pelm {

namespace {
constexpr const char* kNotFound = "Pixel shader constant '%s' not found!";
constexpr const char* kNotSampler = "Pixel shader constant '%s' is not a sampler!";
constexpr int kStages = 16;
}  // namespace

const char* PixelShaderProfile(int profile_index) {
  switch (profile_index) {
    case 2: return "ps_1_2";
    case 3: return "ps_1_3";
    case 4: return "ps_1_4";
    case 5: return "ps_2_0";
    case 6: return "ps_2_a";
    case 7: return "ps_3_0";
    default: return "ps_1_1";
  }
}

int PixelShaderProfileIndex(int version_code) {
  if (version_code >= 0 && version_code <= 4) return version_code + 1;
  return version_code == 5 ? 7 : 1;
}

PixelShader::~PixelShader() {
  if (shader != nullptr) shader->Release();
}

std::unique_ptr<pgpukit::CompiledShader> CompilePixelProgram(const char* file, const char* entry, int profile_index,
                                                             pgpu::PixelShader** shader, std::string* errors,
                                                             const std::source_location& at) {
  auto code = pgpukit::CompileShaderFromFile(file != nullptr ? file : "", entry != nullptr ? entry : "",
                                             PixelShaderProfile(profile_index), errors);
  if (code == nullptr) {
    char text[1024];
    std::snprintf(text, sizeof text, "Can't compile shader from file!\n%s", errors->c_str());
    Fail(text, at);
  }
  Check(Device->CreatePixelShader(code->glsl().c_str(), shader) == pgpu::D3D_OK, "Can't create pixel shader!", at);
  return code;
}

bool PixelShader::Create(const char* file, const char* entry, int profile_index) {
  code = CompilePixelProgram(file, entry, profile_index, &shader, &errors, std::source_location::current());
  SetDefaults();
  return true;
}

void PixelShader::SetDefaults() { SetDefaultConstants(RegisterBank::kPixel, constant_table()); }

void PixelShader::SetBool(const char* name, unsigned char value) {
  SetNamedConstant(RegisterBank::kPixel, constant_table(), name, kNotFound, std::source_location::current(),
                   [&](pgpukit::RegisterFile f, pgpukit::ConstantHandle h) { constant_table().SetBool(f, h, value != 0); });
}

void PixelShader::SetFloat(const char* name, float value) {
  SetNamedConstant(RegisterBank::kPixel, constant_table(), name, kNotFound, std::source_location::current(),
                   [&](pgpukit::RegisterFile f, pgpukit::ConstantHandle h) { constant_table().SetFloat(f, h, value); });
}

void PixelShader::SetInt(const char* name, int value) {
  SetNamedConstant(RegisterBank::kPixel, constant_table(), name, kNotFound, std::source_location::current(),
                   [&](pgpukit::RegisterFile f, pgpukit::ConstantHandle h) { constant_table().SetInt(f, h, value); });
}

void PixelShader::SetMatrix(const char* name, const Matrix4* value) {
  SetNamedConstant(RegisterBank::kPixel, constant_table(), name, kNotFound, std::source_location::current(),
                   [&](pgpukit::RegisterFile f, pgpukit::ConstantHandle h) { constant_table().SetMatrix(f, h, *value); });
}

void PixelShader::SetVector(const char* name, const float* value) {
  SetNamedConstant(RegisterBank::kPixel, constant_table(), name, kNotFound, std::source_location::current(),
                   [&](pgpukit::RegisterFile f, pgpukit::ConstantHandle h) { constant_table().SetVector(f, h, value); });
}

void PixelShader::SetSamplerTexture(const char* name, Texture* texture, int frame) {
  pgpukit::ConstantHandle handle = FindConstant(constant_table(), name, kNotFound, std::source_location::current());
  // A host-named constant that is no sampler has no stage: its register is a float register.
  const int stage = constant_table().GetSamplerIndex(handle);
  if (stage < 0 || stage >= kStages) [[unlikely]] {
    char text[256];
    std::snprintf(text, sizeof text, kNotSampler, name);
    Fail(text);
  }
  BindTextureStage(stage, texture, frame, true);
}

}  // namespace pelm

namespace pelm {

void Mesh::SetPixelShader(PixelShader* shader) {
  pixel_shader = shader;
  pixel_binding.Clear();
  pixel_binding.pixel_shader = shader;
  pixel_binding.vertex_shader = nullptr;
  pixel_binding.effect = nullptr;
  for (std::string& sampler : sampler_names) sampler.clear();
  ForEachInnerChild([&](Mesh* child) { child->SetPixelShader(shader); });
}

}  // namespace pelm
