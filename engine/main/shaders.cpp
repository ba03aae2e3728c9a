// Vertex and pixel shaders: loading, defaults and attaching to entities.
#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/mesh.h"
#include "engine/pshader.h"
#include "engine/shader_binding.h"
#include "engine/vshader.h"
#include "pelm3d.h"

using namespace pelm;

namespace {

constexpr const char* kNoEntity = "Entity does not exists!";
constexpr const char* kNotMesh = "Entity is not mesh!";

bool Shadeable(const Entity* e) { return e->kind == kMeshKind || e->kind == kTerrainKind || e->kind == kSpriteKind; }

}  // namespace

extern "C" {

PELM_API PHandle pLoadVertexShader(const char* file, const char* entry, int version) {
  auto* shader = new VertexShader();
  shader->Create(file, entry, VertexShaderProfileIndex(version));
  VertexShaderList.Add(shader);
  return HandleOf(shader);
}

PELM_API PHandle pLoadPixelShader(const char* file, const char* entry, int version) {
  auto* shader = new PixelShader();
  shader->Create(file, entry, PixelShaderProfileIndex(version));
  PixelShaderList.Add(shader);
  return HandleOf(shader);
}

PELM_API void pSetVertexShaderDefaults(PHandle shader) {
  Need<VertexShader>(shader, "Vertex Shader does not exists!")->SetDefaults();
}

PELM_API void pSetPixelShaderDefaults(PHandle shader) {
  CheckAs(shader != 0, "pSetVertexShaderDefaults", "Pixel Shader does not exists!");
  reinterpret_cast<PixelShader*>(shader)->SetDefaults();
}

PELM_API void pSetEntityVertexShader(PHandle entity, PHandle shader) {
  Entity* e = Need<Entity>(entity, kNoEntity);
  Check(Shadeable(e), kNotMesh);
  auto* s = reinterpret_cast<VertexShader*>(shader);
  if (e->kind == kMeshKind) {
    static_cast<Mesh*>(e)->SetVertexShader(s);
    return;
  }
  // Terrains and 3D sprites: their own binding only, no children.
  if (ShaderBinding* b = BindingOf(e, BindingSort::kVertex)) {
    b->Clear();
    b->vertex_shader = s;
    b->pixel_shader = nullptr;
    b->effect = nullptr;
  }
  if (CurrentShaderHook != nullptr) CurrentShaderHook(e, BindingSort::kVertex, s);
}

PELM_API void pSetEntityPixelShader(PHandle entity, PHandle shader) {
  Entity* e = Need<Entity>(entity, kNoEntity);
  Check(Shadeable(e), kNotMesh);
  auto* s = reinterpret_cast<PixelShader*>(shader);
  if (e->kind == kMeshKind) {
    static_cast<Mesh*>(e)->SetPixelShader(s);
    return;
  }
  // Terrains and 3D sprites keep their sampler names.
  if (ShaderBinding* b = BindingOf(e, BindingSort::kPixel)) {
    b->Clear();
    b->pixel_shader = s;
    b->vertex_shader = nullptr;
    b->effect = nullptr;
  }
  if (CurrentShaderHook != nullptr) CurrentShaderHook(e, BindingSort::kPixel, s);
}

}  // extern "C"
