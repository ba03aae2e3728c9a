// What an entity stores for its programs: per program sort one ShaderBinding holding the
// program it applies, its named constants (kept in ascending byte order of their names, the
// order they are sent in at every draw) and, for effects, the technique name. Also the
// matrix semantics computed at every draw, and the sampler names that bind a surface's
// texture layers to named samplers.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/effect.h"
#include "engine/math.h"
#include "engine/texture.h"

namespace pelm {

class Entity;
class Effect;
class Mesh;
class PixelShader;
class Surface;
class Texture;
class VertexShader;

enum ShaderConstantKind : int {
  kConstantFloat = 0,
  kConstantInt = 1,
  kConstantBool = 2,
  kConstantVector = 3,
  kConstantMatrix = 4,
  kConstantMatrixSemantic = 5,
  kConstantTexture = 6,
};

struct ShaderConstant {
  ShaderConstantKind kind = kConstantFloat;
  float float_value = 0;
  int int_value = 0;  // also the frame of a texture
  unsigned char bool_value = 0;
  float vector[4] = {0, 0, 0, 0};
  Matrix4 matrix;  // zeros
  int semantic = 0;
  Ref<Texture> texture;  // held while the constant is kept
};

// The internal matrix-semantic code of an API code: 0 W, 1 W*V*P, 2 V*P, 3 V, 4 P, 5 W*V,
// 6 inverse(V), 7..14 the additional matrices 0..7, 15..30 the transposed and inverted
// forms; any other value W.
int MatrixSemanticOfApiCode(int api_code);

class ShaderBinding {
 public:
  ShaderBinding() = default;
  ShaderBinding(const ShaderBinding&) = delete;
  ShaderBinding& operator=(const ShaderBinding&) = delete;

  // Byte-wise ordered; lookups by text view allocate nothing.
  std::map<std::string, ShaderConstant, std::less<>> constants;
  std::string technique;
  VertexShader* vertex_shader = nullptr;  // not owned
  PixelShader* pixel_shader = nullptr;
  Effect* effect = nullptr;

  void SetFloat(const char* name, float value);
  void SetInt(const char* name, int value);
  void SetBool(const char* name, unsigned char value);
  void SetVector(const char* name, float x, float y, float z, float w);
  void SetMatrix(const char* name, const Matrix4& value);
  void SetMatrixSemantic(const char* name, int semantic);
  void SetTexture(const char* name, Texture* texture, int frame);
  void DeleteConstant(const char* name);
  // No vertex or pixel shader and no constants; the effect and the technique name stay.
  void Clear();
  // Sets the program and every constant on the device, in name order.
  void Apply();

  // The matrix of an internal semantic code from the device's world transform and the
  // current camera's view and projection.
  static Matrix4 SemanticMatrix(int semantic);

 private:
  ShaderConstant& Entry(const char* name, ShaderConstantKind kind);
};

enum class BindingSort : int { kVertex, kPixel, kEffect };

// The programs a mesh draws with: the mesh's effect binding when it has an effect, else its
// vertex and pixel bindings. Programs that no binding sets are unbound, so a mesh never draws
// with what the previous entity left on the device.
void ApplyShaderBindings(Mesh* mesh);
// The surface's texture layers through the mesh's sampler names: the effect's parameters
// when the mesh has an effect, else its pixel shader's samplers. Without either, the
// fixed-function stages take the layers in Surface::Render.
void BindSamplerTextures(Mesh* mesh, Surface* surface);
// Draws one surface through every pass of the mesh's effect; false when the effect was
// released and nothing was drawn.
bool DrawWithEffect(Mesh* mesh, Surface* surface, const Matrix4& world);
// Runs the current technique of `effect`: Begin, then for each pass BeginPass, draw(),
// EndPass, and End. False when the effect was released and nothing ran.
template <class F>
bool ForEachEffectPass(Effect* effect, F&& draw) {
  if (effect == nullptr || !effect->effect) return false;
  const unsigned passes = effect->Begin();
  for (unsigned i = 0; i < passes; ++i) {
    effect->BeginPass(i);
    draw();
    effect->EndPass();
  }
  effect->End();
  return true;
}

}  // namespace pelm
