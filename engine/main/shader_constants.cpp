// Shader and effect constants stored on entities, sampler names and the additional matrices.
#include "engine/camera.h"
#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/mesh.h"
#include "engine/render.h"
#include "engine/shader_binding.h"
#include "engine/texture.h"
#include "pelm3d.h"

using namespace pelm;

namespace {

constexpr const char* kNoEntity = "Entity does not exists!";
constexpr const char* kNoTexture = "Texture does not exists!";

// The entity's binding of the sort, then those of its direct children that belong to its
// model (standalone flag clear). Kinds without such a binding store nothing.
template <class F>
void ForBindings(Entity* e, BindingSort sort, F&& op) {
  if (ShaderBinding* b = e->Binding(sort)) op(*b);
  for (Entity* child : e->children)
    if (child->standalone == 0)
      if (ShaderBinding* b = child->Binding(sort)) op(*b);
}

Entity* NeedEntity(PHandle entity, const std::source_location& at = std::source_location::current()) {
  return Need<Entity>(entity, kNoEntity, at);
}

Matrix4 RowMatrix(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
                  float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44) {
  Matrix4 m;
  m.Set(m11, m12, m13, m14, m21, m22, m23, m24, m31, m32, m33, m34, m41, m42, m43, m44);
  return m;
}

unsigned char LowByte(int value) { return static_cast<unsigned char>(value & 0xFF); }

}  // namespace

#define PELM_MATRIX_ARGS                                                                               \
  float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31, \
      float m32, float m33, float m34, float m41, float m42, float m43, float m44
#define PELM_MATRIX_VALUES m11, m12, m13, m14, m21, m22, m23, m24, m31, m32, m33, m34, m41, m42, m43, m44

// The same six setters for each binding sort.
#define PELM_CONSTANT_SETTERS(Sort, SortValue)                                                          \
  PELM_API void pSet##Sort##Float(PHandle entity, const char* name, float value) {                     \
    ForBindings(NeedEntity(entity), SortValue, [&](ShaderBinding& b) { b.SetFloat(name, value); });     \
  }                                                                                                     \
  PELM_API void pSet##Sort##Int(PHandle entity, const char* name, int value) {                         \
    ForBindings(NeedEntity(entity), SortValue, [&](ShaderBinding& b) { b.SetInt(name, value); });       \
  }                                                                                                     \
  PELM_API void pSet##Sort##Bool(PHandle entity, const char* name, int value) {                        \
    ForBindings(NeedEntity(entity), SortValue, [&](ShaderBinding& b) { b.SetBool(name, LowByte(value)); }); \
  }                                                                                                     \
  PELM_API void pSet##Sort##Vector(PHandle entity, const char* name, float x, float y, float z, float w) { \
    ForBindings(NeedEntity(entity), SortValue, [&](ShaderBinding& b) { b.SetVector(name, x, y, z, w); }); \
  }                                                                                                     \
  PELM_API void pSet##Sort##Matrix(PHandle entity, const char* name, PELM_MATRIX_ARGS) {               \
    const Matrix4 m = RowMatrix(PELM_MATRIX_VALUES);                                                    \
    ForBindings(NeedEntity(entity), SortValue, [&](ShaderBinding& b) { b.SetMatrix(name, m); });        \
  }                                                                                                     \
  PELM_API void pSet##Sort##MatrixSemantic(PHandle entity, const char* name, int semantic) {           \
    const int code = MatrixSemanticOfApiCode(semantic);                                                 \
    ForBindings(NeedEntity(entity), SortValue, [&](ShaderBinding& b) { b.SetMatrixSemantic(name, code); }); \
  }                                                                                                     \
  PELM_API void pDelete##Sort##Constant(PHandle entity, const char* name) {                            \
    ForBindings(NeedEntity(entity), SortValue, [&](ShaderBinding& b) { b.DeleteConstant(name); });      \
  }                                                                                                     \
  PELM_API void pClear##Sort##Constants(PHandle entity) {                                              \
    ForBindings(NeedEntity(entity), SortValue, [&](ShaderBinding& b) { b.Clear(); });                  \
  }

extern "C" {

PELM_CONSTANT_SETTERS(VertexShader, BindingSort::kVertex)
PELM_CONSTANT_SETTERS(PixelShader, BindingSort::kPixel)
PELM_CONSTANT_SETTERS(Effect, BindingSort::kEffect)

PELM_API void pSetPixelShaderTexture(PHandle entity, const char* name, PHandle texture, int frame) {
  Entity* e = NeedEntity(entity);
  auto* t = Need<Texture>(texture, kNoTexture);
  ForBindings(e, BindingSort::kPixel, [&](ShaderBinding& b) { b.SetTexture(name, t, frame); });
}

PELM_API void pSetEffectTexture(PHandle entity, const char* name, PHandle texture, int frame) {
  Entity* e = NeedEntity(entity);
  auto* t = Need<Texture>(texture, kNoTexture);
  ForBindings(e, BindingSort::kEffect, [&](ShaderBinding& b) { b.SetTexture(name, t, frame); });
}

PELM_API void pSetPixelShaderEntityTexture(PHandle entity, const char* sampler, int slot) {
  Entity* e = Need<Entity>(entity, kNoEntity);
  // Slots past the eight layers name nothing.
  if (slot < 0 || slot > 7) return;
  auto name_children = [&](Entity* target) { target->SetSamplerName(slot, sampler != nullptr ? sampler : ""); };
  name_children(e);
  for (Entity* child : e->children)
    if (child->standalone == 0) name_children(child);
}

PELM_API void pSetAdditionalMatrix(PHandle entity, int slot, int source) {
  Entity* e = Need<Entity>(entity, kNoEntity);
  Matrix4 m;
  if (source == 1) {
    m = e->GetWorldMatrix();
  } else if (source == 2) {
    Check(e->kind == kCameraKind, "You can get view matrix only from the camera entity!");
    m = static_cast<Camera*>(e)->view;
  } else {
    Check(e->kind == kCameraKind, "You can get projection matrix only from the\ncamera entity!");
    m = static_cast<Camera*>(e)->projection;
  }
  if (slot >= 0 && slot <= 7) RenderInstance.AdditionalMatrices[slot] = m;
}

}  // extern "C"
