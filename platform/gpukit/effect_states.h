// The state assignments effect files may make, by the names effect files use (without the
// D3DRS_ / D3DSAMP_ / D3DTSS_ prefix, any case), with the names of their values.
#pragma once

#include <string_view>

#include "platform/gpu/types.h"

namespace pgpukit {

enum class EffectStateKind {
  kRender,        // SetRenderState(state)
  kSampler,       // SetSamplerState(index, state)
  kStage,         // SetTextureStageState(index, state)
  kTexture,       // Texture[n] = <texture>
  kSamplerBind,   // Sampler[n] = <sampler>
  kVertexShader,  // VertexShader = compile ... / NULL
  kPixelShader,
  // The fixed-function pipeline: the state is the light's or material's field
  // (EffectLightField, EffectMaterialField) or the transform (D3DTS_*, plus the index).
  kLight,         // LightDiffuse[n] = ...
  kLightEnable,   // LightEnable[n] = TRUE
  kMaterial,      // MaterialDiffuse = ...
  kTransform,     // WorldTransform[n], ViewTransform, ProjectionTransform, TextureTransform[n]
};

enum EffectLightField : pgpu::DWORD {
  kLightType, kLightDiffuse, kLightSpecular, kLightAmbient, kLightPosition, kLightDirection,
  kLightRange, kLightFalloff, kLightAttenuation0, kLightAttenuation1, kLightAttenuation2,
  kLightTheta, kLightPhi,
};
enum EffectMaterialField : pgpu::DWORD {
  kMaterialDiffuse, kMaterialAmbient, kMaterialSpecular, kMaterialEmissive, kMaterialPower,
};

// How a state's value is written and which names it takes.
enum class EffectValueKind {
  kNumber,     // a DWORD: integers, hex, TRUE/FALSE
  kFloat,      // float bits (fog start, point size, depth bias...)
  kColor,      // a D3DCOLOR; float4 parameters convert
  kBool, kZBuffer, kCull, kFill, kShade, kBlend, kBlendOp, kCompare, kStencilOp, kFogMode,
  kColorWrite, kMaterialSource, kVertexBlend, kTextureOp, kTextureArg, kFilter, kAddress,
  kTransformFlags, kTexCoordIndex, kWrap, kPatchEdge, kDegree, kLightType,
  kVector,     // four floats: a float4 parameter or a literal ({1, 0, 0, 1}, float4(...))
  kMatrix,     // sixteen floats, row by row: a float4x4 parameter or a literal
  kObject,
};

struct EffectStateInfo {
  std::string_view name;
  EffectStateKind kind;
  pgpu::DWORD state;
  EffectValueKind value;
};

// Null for a name this layer does not support.
const EffectStateInfo* FindEffectState(std::string_view name, bool in_sampler_state);

// The value of a named constant (TRUE, CCW, SRCALPHA, LINEAR, WRAP...) for a value kind,
// with or without its Direct3D prefix; the bits of a colour-write or texture-argument name
// combine with '|'. False for a name the kind does not know.
bool FindEffectValue(EffectValueKind kind, std::string_view name, pgpu::DWORD* value);

}  // namespace pgpukit
