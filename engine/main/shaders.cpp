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
  NeedGraphics();
  auto* shader = new VertexShader();
  shader->Create(file, entry, VertexShaderProfileIndex(version));
  VertexShaderList.Add(shader);
  return HandleOf(shader);
}

PELM_API PHandle pLoadPixelShader(const char* file, const char* entry, int version) {
  NeedGraphics();
  auto* shader = new PixelShader();
  shader->Create(file, entry, PixelShaderProfileIndex(version));
  PixelShaderList.Add(shader);
  return HandleOf(shader);
}

PELM_API void pSetVertexShaderDefaults(PHandle shader) {
  Need<VertexShader>(shader, "Vertex Shader does not exists!")->SetDefaults();
}

PELM_API void pSetPixelShaderDefaults(PHandle shader) {
  Need<PixelShader>(shader, "Pixel Shader does not exists!")->SetDefaults();
}

PELM_API void pSetEntityVertexShader(PHandle entity, PHandle shader) {
  Entity* e = Need<Entity>(entity, kNoEntity);
  Check(Shadeable(e), kNotMesh);
  e->SetVertexShader(Optional<VertexShader>(shader));
}

PELM_API void pSetEntityPixelShader(PHandle entity, PHandle shader) {
  Entity* e = Need<Entity>(entity, kNoEntity);
  Check(Shadeable(e), kNotMesh);
  e->SetPixelShader(Optional<PixelShader>(shader));
}

}  // extern "C"
