// Pixel shaders loaded from HLSL files: the compiled program with its constant table, the
// device shader made from it, the by-name setters that write constants at once, and the
// binding of a texture frame to the stage of a named sampler.
#pragma once

#include "engine/frame/live.h"
#include <memory>
#include <source_location>
#include <string>

#include "engine/math.h"
#include "platform/gpu/device.h"
#include "platform/gpukit/shader_compiler.h"

namespace pelm {

class Texture;

// The profile text of a profile index: 1 "ps_1_1", 2 "ps_1_2", 3 "ps_1_3", 4 "ps_1_4",
// 5 "ps_2_0", 6 "ps_2_a", 7 "ps_3_0", any other "ps_1_1".
const char* PixelShaderProfile(int profile_index);
// The profile index of a ShaderVersionCode: 0..4 -> 1..5, 5 -> 7, any other -> 1.
int PixelShaderProfileIndex(int version_code);

// Compiles `entry` of an HLSL file for a pixel profile index and makes the device shader from
// it; a failure of either is reported from `at` ("Can't compile shader from file!" with the
// compiler's messages, kept in *errors, or "Can't create pixel shader!").
std::unique_ptr<pgpukit::CompiledShader> CompilePixelProgram(const char* file, const char* entry, int profile_index,
                                                             pgpu::PixelShader** shader, std::string* errors,
                                                             const std::source_location& at);

class PixelShader : public Live<PixelShader> {
 public:
  PixelShader() = default;
  ~PixelShader();
  PixelShader(const PixelShader&) = delete;
  PixelShader& operator=(const PixelShader&) = delete;

  pgpu::PixelShader* shader = nullptr;
  std::unique_ptr<pgpukit::CompiledShader> code;
  std::string errors;

  bool Create(const char* file, const char* entry, int profile_index);
  const pgpukit::ConstantTable& constant_table() const { return code->constants(); }
  void SetDefaults();

  void SetBool(const char* name, unsigned char value);
  void SetFloat(const char* name, float value);
  void SetInt(const char* name, int value);
  void SetMatrix(const char* name, const Matrix4* value);
  void SetVector(const char* name, const float* value);
  // Frame `frame` of the texture (null clears the stage) on the stage of the named sampler,
  // without the texture's coordinate transform. A name that is not a sampler is reported.
  void SetSamplerTexture(const char* name, Texture* texture, int frame);
};

}  // namespace pelm
