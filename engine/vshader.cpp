#include "engine/vshader.h"

#include <cstdio>

#include "engine/context.h"
#include "engine/frame/report.h"
#include "engine/mesh.h"
#include "engine/shader_registers.h"
#include "platform/window/messagebox.h"

namespace pelm {

namespace {
constexpr const char* kNotFound = "Vertex shader constant '%s' not found!";
}  // namespace

const char* VertexShaderProfile(int profile_index) {
  switch (profile_index) {
    case 2: return "vs_2_0";
    case 3: return "vs_2_a";
    case 4: return "vs_3_0";
    default: return "vs_1_1";
  }
}

int VertexShaderProfileIndex(int version_code) {
  switch (version_code) {
    case 1: return 2;
    case 2: return 4;
    default: return 1;
  }
}

VertexShader::~VertexShader() {
  if (shader != nullptr) shader->Release();
}

bool VertexShader::Create(const char* file, const char* entry, int profile_index) {
  code = pgpukit::CompileShaderFromFile(file != nullptr ? file : "", entry != nullptr ? entry : "",
                                        VertexShaderProfile(profile_index), &errors);
  if (code == nullptr) {
    char text[1024];
    std::snprintf(text, sizeof text, "Can't compile shader fron file!\n%s", errors.c_str());
    pwindow::ShowMessageBox(text, "ERROR", pwindow::kOk);
    Fail(text);
  }
  Check(Device->CreateVertexShader(code->glsl().c_str(), &shader) == pgpu::D3D_OK,
        "Can't create vertex shader from file!");
  SetDefaults();
  return true;
}

void VertexShader::SetDefaults() { SetDefaultConstants(RegisterBank::kVertex, constant_table()); }

void VertexShader::SetBool(const char* name, unsigned char value) {
  SetNamedConstant(RegisterBank::kVertex, constant_table(), name, kNotFound, std::source_location::current(),
                   [&](pgpukit::RegisterFile f, pgpukit::ConstantHandle h) { constant_table().SetBool(f, h, value != 0); });
}

void VertexShader::SetFloat(const char* name, float value) {
  SetNamedConstant(RegisterBank::kVertex, constant_table(), name, kNotFound, std::source_location::current(),
                   [&](pgpukit::RegisterFile f, pgpukit::ConstantHandle h) { constant_table().SetFloat(f, h, value); });
}

void VertexShader::SetInt(const char* name, int value) {
  SetNamedConstant(RegisterBank::kVertex, constant_table(), name, kNotFound, std::source_location::current(),
                   [&](pgpukit::RegisterFile f, pgpukit::ConstantHandle h) { constant_table().SetInt(f, h, value); });
}

void VertexShader::SetMatrix(const char* name, const Matrix4* value) {
  SetNamedConstant(RegisterBank::kVertex, constant_table(), name, kNotFound, std::source_location::current(),
                   [&](pgpukit::RegisterFile f, pgpukit::ConstantHandle h) { constant_table().SetMatrix(f, h, *value); });
}

void VertexShader::SetVector(const char* name, const float* value) {
  SetNamedConstant(RegisterBank::kVertex, constant_table(), name, kNotFound, std::source_location::current(),
                   [&](pgpukit::RegisterFile f, pgpukit::ConstantHandle h) { constant_table().SetVector(f, h, value); });
}

}  // namespace pelm

namespace pelm {

void Mesh::SetVertexShader(VertexShader* shader) {
  vertex_shader = shader;
  vertex_binding.Clear();
  vertex_binding.vertex_shader = shader;
  vertex_binding.pixel_shader = nullptr;
  vertex_binding.effect = nullptr;
  ForEachInnerChild([&](Mesh* child) { child->SetVertexShader(shader); });
}

}  // namespace pelm
