// Vertex shaders loaded from HLSL files: the compiled program with its constant table, the
// device shader made from it, and the by-name setters that write constants at once. A shader
// lives until the process ends and may be attached to any number of entities.
#pragma once

#include "engine/frame/live.h"
#include <memory>
#include <string>

#include "engine/math.h"
#include "platform/gpu/device.h"
#include "platform/gpukit/shader_compiler.h"

namespace pelm {

// The profile text of a profile index: 1 "vs_1_1", 2 "vs_2_0", 3 "vs_2_a", 4 "vs_3_0", any
// other "vs_1_1".
const char* VertexShaderProfile(int profile_index);
// The profile index of a ShaderVersionCode: 0 -> 1, 1 -> 2, 2 -> 4, any other -> 1.
int VertexShaderProfileIndex(int version_code);

class VertexShader : public Live<VertexShader> {
 public:
  VertexShader() = default;
  ~VertexShader();
  VertexShader(const VertexShader&) = delete;
  VertexShader& operator=(const VertexShader&) = delete;

  pgpu::VertexShader* shader = nullptr;
  // The compiled program; its constant table sets every constant.
  std::unique_ptr<pgpukit::CompiledShader> code;
  // The compiler's messages, when it gave any.
  std::string errors;

  // Compiles and creates the shader and sets the source's defaults; every failure is
  // reported.
  bool Create(const char* file, const char* entry, int profile_index);
  const pgpukit::ConstantTable& constant_table() const { return code->constants(); }
  void SetDefaults();

  void SetBool(const char* name, unsigned char value);
  void SetFloat(const char* name, float value);
  void SetInt(const char* name, int value);
  void SetMatrix(const char* name, const Matrix4* value);
  void SetVector(const char* name, const float* value);
};

}  // namespace pelm
