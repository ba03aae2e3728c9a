// The device's state block and the conventions that tie the device (platform/gpu/device*),
// its program pipeline (platform/gpu/pipeline/: the fixed-function pipeline as generated
// GLSL, program linking and uniform upload) and the HLSL translator (platform/gpukit) together.
//
// Conventions every GL program of the device follows:
// - Vertex attributes sit at AttributeLocation(usage, index), whatever declared them (a vertex
//   declaration, an FVF, an HLSL input semantic).
// - Values passed from the vertex to the pixel stage are named after their semantic:
//   pelm_COLOR0, pelm_COLOR1 (vec4), pelm_TEXCOORD0 .. pelm_TEXCOORD7 (vec4), pelm_FOG (float,
//   1 = no fog). A vertex program writes every one of them that any pixel program may read.
// - Shader constants: the vertex program's float registers c0..c255 are the uniform block
//   "PelmVertexConstants" at binding kVertexConstantBinding (4096 bytes, register n at byte
//   16 n); the pixel program's c0..c223 are "PelmPixelConstants" at kPixelConstantBinding.
// - Sampler register / texture stage n is texture unit n.
// - Direct3D 9 pixel centres: every vertex program ends with
//     gl_Position.xy += pelm_PixelOffset * gl_Position.w;
//   where the vec2 uniform pelm_PixelOffset is (1 / viewport width, -1 / viewport height),
//   half a pixel right and down. Clip space is Direct3D's (z 0..1, y up, upper-left origin).
#pragma once

#include <cstdint>

#include "platform/gpu/types.h"

namespace pgpu {

inline constexpr int kMaxVertexAttributes = 16;
inline constexpr int kVertexConstantBinding = 0;
inline constexpr int kPixelConstantBinding = 1;
inline constexpr int kVertexConstantRegisters = 256;
inline constexpr int kPixelConstantRegisters = 224;
inline constexpr int kWorldMatrixCount = 256;
inline constexpr int kMaxActiveLights = 8;
inline constexpr int kMaxClipPlanes = 8;

// Attribute locations by semantic: POSITION/POSITIONT 0, BLENDWEIGHT 1, BLENDINDICES 2,
// NORMAL 3, BINORMAL 4, TANGENT 5, COLOR0 6, COLOR1 7, TEXCOORD0..7 8..15, PSIZE 5 (no vertex
// format here has both a tangent and a point size). -1 for semantics that have no location.
constexpr int AttributeLocation(D3DDECLUSAGE usage, int index) {
  switch (usage) {
    case D3DDECLUSAGE_POSITION:
    case D3DDECLUSAGE_POSITIONT: return index == 0 ? 0 : -1;
    case D3DDECLUSAGE_BLENDWEIGHT: return index == 0 ? 1 : -1;
    case D3DDECLUSAGE_BLENDINDICES: return index == 0 ? 2 : -1;
    case D3DDECLUSAGE_NORMAL: return index == 0 ? 3 : -1;
    case D3DDECLUSAGE_BINORMAL: return index == 0 ? 4 : -1;
    case D3DDECLUSAGE_TANGENT: return index == 0 ? 5 : -1;
    case D3DDECLUSAGE_PSIZE: return index == 0 ? 5 : -1;
    case D3DDECLUSAGE_COLOR: return index < 2 ? 6 + index : -1;
    case D3DDECLUSAGE_TEXCOORD: return index < 8 ? 8 + index : -1;
    default: return -1;
  }
}

// Kind of texture bound to a stage; picks the lookup of generated and translated programs.
enum class TextureKind : std::uint8_t { kNone = 0, k2D = 1, kCube = 2, kVolume = 3 };

struct D3DLIGHTSLOT {
  D3DLIGHT9 light{};
  bool valid = false;    // SetLight was called for this index
  bool enabled = false;  // LightEnable(TRUE)
};

// Everything a draw depends on besides the bound buffers and programs. The device keeps it,
// exactly as set (Direct3D 9 keeps every state until it is set again), and hands it to the
// pipeline before each draw.
struct DeviceState {
  DWORD render[kRenderStateCount]{};
  DWORD stage[kTextureStageCount][kTextureStageStateCount]{};
  DWORD sampler[kSamplerCount][kSamplerStateCount]{};
  D3DMATRIX view{};
  D3DMATRIX projection{};
  D3DMATRIX texture[kTextureStageCount]{};
  D3DMATRIX world[kWorldMatrixCount]{};  // world[0] is D3DTS_WORLD
  D3DMATERIAL9 material{};
  float clip_plane[kMaxClipPlanes][4]{};
  // The lights by index; indices grow as SetLight needs. The eight lowest enabled ones light.
  D3DLIGHTSLOT* lights = nullptr;
  int light_count = 0;
  D3DVIEWPORT9 viewport{};
  // Shader constant registers (SetVertexShaderConstantF / SetPixelShaderConstantF).
  float vertex_constants[kVertexConstantRegisters][4]{};
  float pixel_constants[kPixelConstantRegisters][4]{};
  // Counters the pipeline compares to skip re-uploading what did not change. Whoever changes
  // a value moves its counter: render_serial covers the render and texture-stage states, the
  // viewport and the clip planes (transform_serial covers the latter two as well), view_serial
  // the view, projection and texture transforms (transform_serial covers them and the worlds).
  std::uint64_t render_serial = 0;
  std::uint64_t view_serial = 0;
  std::uint64_t transform_serial = 0;
  std::uint64_t light_serial = 0;
  std::uint64_t material_serial = 0;
  std::uint64_t vertex_constant_serial = 0;
  std::uint64_t pixel_constant_serial = 0;
};

// What a draw feeds into the pipeline, besides DeviceState.
struct DrawInputs {
  std::uint32_t attribute_mask = 0;  // bit AttributeLocation(...) per element present
  bool pretransformed = false;       // XYZRHW / POSITIONT positions in render-target pixels
  bool points = false;               // D3DPT_POINTLIST
  bool raw_blend_indices = false;    // BLENDINDICES arrive as integers (UBYTE4), not as a colour
  TextureKind textures[kSamplerCount]{};
  int target_width = 0;  // the current render target, in pixels
  int target_height = 0;
  bool window_rows = false;  // the target is the window: GL counts its rows from the bottom
  bool operator==(const DrawInputs&) const = default;
};

}  // namespace pgpu
