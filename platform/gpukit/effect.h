// Effect files (the ID3DXEffect of D3DX 9, made by D3DXCreateEffectFromFileA with no macros,
// no include handler, flags 0 and no pool): parameters with semantics, annotations and
// initial values; textures and sampler_state blocks; techniques of passes that compile their
// shaders from the file's functions and assign render, sampler and texture-stage states.
// The effect drives the device through EffectStateSink, so that it depends on no device
// class: Begin saves the states the technique changes, BeginPass binds the pass's programs,
// textures, sampler states, states and constant registers, End gives the saved states back.
// What the framework does not support fails the load with its name and line.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gpu/state.h"
#include "platform/gpu/types.h"
#include "platform/gpukit/constant_types.h"
#include "platform/gpukit/shader_compiler.h"
#include "platform/gpukit/shader_source.h"

namespace pgpukit {

using pgpu::HRESULT;

// A device texture as the effect passes it on: the device's own object and its kind.
struct EffectTexture {
  void* texture = nullptr;
  pgpu::TextureKind kind = pgpu::TextureKind::kNone;
  bool operator==(const EffectTexture&) const = default;
};

// The device's current program bindings, opaque to the effect, for End to give back.
struct EffectShaderBindings {
  const void* vertex = nullptr;
  const void* pixel = nullptr;
};

// What an effect needs from the device; the values are Direct3D 9's (platform/gpu/types.h).
class EffectStateSink {
 public:
  virtual ~EffectStateSink() = default;
  virtual void SetRenderState(pgpu::D3DRENDERSTATETYPE state, DWORD value) = 0;
  virtual DWORD GetRenderState(pgpu::D3DRENDERSTATETYPE state) = 0;
  virtual void SetSamplerState(DWORD sampler, pgpu::D3DSAMPLERSTATETYPE state, DWORD value) = 0;
  virtual DWORD GetSamplerState(DWORD sampler, pgpu::D3DSAMPLERSTATETYPE state) = 0;
  virtual void SetTextureStageState(DWORD stage, pgpu::D3DTEXTURESTAGESTATETYPE state,
                                    DWORD value) = 0;
  virtual DWORD GetTextureStageState(DWORD stage, pgpu::D3DTEXTURESTAGESTATETYPE state) = 0;
  virtual void SetTexture(DWORD unit, EffectTexture texture) = 0;
  virtual EffectTexture GetTexture(DWORD unit) = 0;
  // A pass's programs; null is the fixed-function pipeline for that half.
  virtual void SetShaders(const CompiledShader* vertex, const CompiledShader* pixel) = 0;
  virtual EffectShaderBindings GetShaders() = 0;
  virtual void RestoreShaders(EffectShaderBindings bindings) = 0;
  // Float registers from `start`, `count` of them (SetVertexShaderConstantF and the pixel one).
  virtual void SetVertexShaderConstantF(int start, const float (*registers)[4], int count) = 0;
  virtual void SetPixelShaderConstantF(int start, const float (*registers)[4], int count) = 0;
  // The fixed-function lights, material and transforms that Light*[n], LightEnable[n],
  // Material* and *Transform states set. A sink without that pipeline keeps nothing.
  virtual void SetLight(DWORD, const pgpu::D3DLIGHT9&) {}
  virtual pgpu::D3DLIGHT9 GetLight(DWORD) { return {}; }
  virtual void SetLightEnable(DWORD, bool) {}
  virtual bool GetLightEnable(DWORD) { return false; }
  virtual void SetMaterial(const pgpu::D3DMATERIAL9&) {}
  virtual pgpu::D3DMATERIAL9 GetMaterial() { return {}; }
  virtual void SetTransform(pgpu::D3DTRANSFORMSTATETYPE, const pgpu::D3DMATRIX&) {}
  virtual pgpu::D3DMATRIX GetTransform(pgpu::D3DTRANSFORMSTATETYPE) { return {}; }
};

// Begin flags.
inline constexpr DWORD D3DXFX_DONOTSAVESTATE = 1;
inline constexpr DWORD D3DXFX_DONOTSAVESHADERSTATE = 2;
inline constexpr DWORD D3DXFX_DONOTSAVESAMPLERSTATE = 4;

// The shader versions a device offers (D3DCAPS9 VertexShaderVersion / PixelShaderVersion).
struct EffectCaps {
  DWORD vertex_shader_version = pgpu::D3DVS_VERSION(3, 0);
  DWORD pixel_shader_version = pgpu::D3DPS_VERSION(3, 0);
};

struct EffectParameterDesc {
  std::string name;
  std::string semantic;
  TypeDesc type;
  std::vector<Annotation> annotations;
};

struct EffectTechniqueDesc {
  std::string name;
  int passes = 0;
  std::vector<Annotation> annotations;
};

// Parameters, techniques and passes are named by handles; null is "none".
using EffectHandle = const void*;

class Effect {
 public:
  ~Effect();
  Effect(const Effect&) = delete;
  Effect& operator=(const Effect&) = delete;

  // Null on failure, with the compiler's or the framework's messages (file and line).
  static std::unique_ptr<Effect> CreateFromFile(const char* path, std::string* messages);
  static std::unique_ptr<Effect> CreateFromText(std::string_view text, std::string_view name,
                                                std::string* messages);

  // parent null: top-level parameters; names may carry "[i]" and ".member".
  EffectHandle GetParameterByName(EffectHandle parent, std::string_view name) const;
  EffectHandle GetParameterBySemantic(EffectHandle parent, std::string_view semantic) const;
  EffectHandle GetParameter(EffectHandle parent, int index) const;
  const EffectParameterDesc* GetParameterDesc(EffectHandle parameter) const;
  int parameter_count() const;

  EffectHandle GetTechniqueByName(std::string_view name) const;
  EffectHandle GetTechnique(int index) const;
  const EffectTechniqueDesc* GetTechniqueDesc(EffectHandle technique) const;
  EffectHandle GetPass(EffectHandle technique, int index) const;
  HRESULT SetTechnique(EffectHandle technique);
  EffectHandle GetCurrentTechnique() const;
  // D3D_OK when every pass can run with the caps' shader versions.
  HRESULT ValidateTechnique(EffectHandle technique, const EffectCaps& caps) const;
  // The first valid technique after `after` (null: from the first); null in *next at the end.
  HRESULT FindNextValidTechnique(EffectHandle after, const EffectCaps& caps,
                                 EffectHandle* next) const;

  // Values persist in the effect; conversions as Direct3D 9's (bool 0/1, ints rounded).
  HRESULT SetFloat(EffectHandle h, float value);
  HRESULT SetInt(EffectHandle h, int value);
  HRESULT SetBool(EffectHandle h, int value);
  HRESULT SetVector(EffectHandle h, const float value[4]);
  HRESULT SetMatrix(EffectHandle h, const pgpu::D3DMATRIX& m);
  HRESULT SetMatrixTranspose(EffectHandle h, const pgpu::D3DMATRIX& m);
  HRESULT SetFloatArray(EffectHandle h, const float* values, int count);
  HRESULT SetMatrixArray(EffectHandle h, const pgpu::D3DMATRIX* m, int count);
  HRESULT SetTexture(EffectHandle h, EffectTexture texture);
  // The value as 32-bit words: floats for float parameters, integers for int and bool ones;
  // matrices row by row.
  HRESULT SetValue(EffectHandle h, const void* data, unsigned bytes);
  HRESULT GetValue(EffectHandle h, void* data, unsigned bytes) const;
  HRESULT GetFloat(EffectHandle h, float* value) const;
  HRESULT GetVector(EffectHandle h, float value[4]) const;
  HRESULT GetMatrix(EffectHandle h, pgpu::D3DMATRIX* m) const;
  HRESULT GetTexture(EffectHandle h, EffectTexture* texture) const;

  // Starts the current technique on a device; *passes receives its pass count.
  HRESULT Begin(unsigned* passes, DWORD flags, EffectStateSink* sink);
  HRESULT BeginPass(unsigned pass);
  // Uploads parameter values changed inside a pass.
  HRESULT CommitChanges();
  HRESULT EndPass();
  HRESULT End();

 private:
  struct Impl;
  explicit Effect(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace pgpukit
