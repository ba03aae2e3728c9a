// HLSL compilation for the device's programmable slots (D3DXCompileShaderFromFileA of D3DX 9):
// shader model 1-3 source through glslang's HLSL front end (DX9-compatible mode) to SPIR-V,
// then SPIRV-Cross to GLSL that follows the program conventions of platform/gpu/state.h:
// - GLSL 420 core: binding qualifiers, and the implicit int/uint conversions of the
//   register indexing the translation writes.
// - Vertex inputs at AttributeLocation(usage, index) of their input semantic.
// - Values between the stages as vec4 pelm_COLOR0/1, pelm_TEXCOORD0..7 and float pelm_FOG;
//   a vertex program writes all of them (white colours, (0, 0, 0, 1) coordinates, fog 1 for
//   the ones it does not output), POSITION goes to gl_Position, PSIZE to gl_PointSize.
// - Float constants as vec4 registers: `layout(std140, binding = 0) uniform
//   PelmVertexConstants { vec4 pelm_vc[256]; }` (binding 1, PelmPixelConstants, pelm_pc[224]
//   for pixel programs); the register of each constant is in the constant table.
// - Sampler register n at texture unit n (layout(binding = n)).
// - Pixel outputs COLORn at location n, DEPTH to gl_FragDepth.
// - Vertex programs end with the pixel-centre offset of state.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gpu/types.h"
#include "platform/gpukit/constant_table.h"
#include "platform/gpukit/shader_source.h"

namespace pgpukit {

enum class ShaderStage { kVertex, kPixel };

struct ShaderProfile {
  ShaderStage stage = ShaderStage::kVertex;
  int major = 0, minor = 0;  // "vs_2_a" is 2.1, "ps_2_b" 2.2
  // D3DVS_VERSION / D3DPS_VERSION of the profile, as device caps compare them.
  pgpu::DWORD Version() const;
};

// "vs_1_1", "vs_2_0", "vs_2_a", "vs_3_0", "ps_1_1" .. "ps_1_4", "ps_2_0", "ps_2_a", "ps_2_b",
// "ps_3_0". False for anything else.
bool ParseShaderProfile(std::string_view text, ShaderProfile* profile);

class CompiledShader {
 public:
  ShaderStage stage() const { return profile_.stage; }
  const ShaderProfile& profile() const { return profile_; }
  const std::string& glsl() const { return glsl_; }
  const ConstantTable& constants() const { return constants_; }
  // Vertex programs: bit AttributeLocation(usage, index) for each input the program reads
  // (compare with pgpu::DrawInputs::attribute_mask).
  std::uint32_t attribute_mask() const { return attribute_mask_; }

 private:
  friend class ShaderTranslator;
  ShaderProfile profile_;
  std::string glsl_;
  ConstantTable constants_;
  std::uint32_t attribute_mask_ = 0;
};

// A source read and preprocessed once, from which several entry points can be compiled (an
// effect compiles each pass's functions from one file).
// The scan holds views into `preprocessed`, so a prepared source stays where it was made.
struct PreparedSource {
  PreparedSource() = default;
  PreparedSource(const PreparedSource&) = delete;
  PreparedSource& operator=(const PreparedSource&) = delete;

  std::string name;          // file name, for messages
  std::string preprocessed;  // after #include and #define, with #line marks
  std::string compiler_text; // what glslang reads: effect-only syntax blanked, int/bool
                             // globals turned into float constants
  SourceScan scan;           // over `preprocessed`
  // Each of scan.functions in `compiler_text`: where it starts, where its name starts and
  // where it ends.
  struct FunctionSpan {
    std::size_t begin = 0, name = 0, end = 0;
  };
  std::vector<FunctionSpan> functions;
};

// Reads and preprocesses a file (`\` and `/` both separate; #include is relative to the
// including file). False with compiler text in *messages.
bool PrepareSourceFile(const char* path, PreparedSource* out, std::string* messages);
bool PrepareSourceText(std::string_view text, std::string_view name, PreparedSource* out,
                       std::string* messages);

// Compiles one entry point. Null on failure, with the compiler's messages in *messages.
std::unique_ptr<CompiledShader> CompileShader(const PreparedSource& source, const char* entry,
                                              const char* profile, std::string* messages);

// Compiles one function of the source: of several overloads of a name, the one given.
std::unique_ptr<CompiledShader> CompileShader(const PreparedSource& source,
                                              const FunctionDecl* entry, const char* profile,
                                              std::string* messages);

// D3DXCompileShaderFromFileA(file, no macros, no include handler, entry, profile, 0, ...).
std::unique_ptr<CompiledShader> CompileShaderFromFile(const char* path, const char* entry,
                                                      const char* profile,
                                                      std::string* messages);

}  // namespace pgpukit
