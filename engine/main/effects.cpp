// Effect files: loading, freeing, attaching to meshes and techniques.
#include "engine/effect.h"
#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/mesh.h"
#include "engine/shader_binding.h"
#include "pelm3d.h"

using namespace pelm;

namespace {

constexpr const char* kNoEntity = "Entity does not exists!";
constexpr const char* kNoEffect = "Effect does not exists!";

// The technique reaches the inner nodes at every depth, as the effect itself does, so that
// every node that draws with the effect has a technique to draw with.
void SetTechnique(Mesh* mesh, const char* name) {
  mesh->effect_binding.technique = name != nullptr ? name : "";
  mesh->ForEachInnerChild([&](Mesh* child) { SetTechnique(child, name); });
}

}  // namespace

extern "C" {

PELM_API PHandle pLoadFXFile(const char* file) {
  NeedGraphics();
  auto* effect = new Effect();
  effect->Create(file);
  effect->Retain();  // the host's handle
  EffectList.Add(effect);
  return HandleOf(effect);
}

// The handle is dead from here on and the compiled effect goes; meshes it is still attached to
// draw without it and keep the record, and the last of them deletes it.
PELM_API void pFreeEffect(PHandle effect) {
  Effect* e = NeedListed<Effect>(effect, EffectList, kNoEffect);
  EffectList.Remove(e);
  e->Unlist();
  e->Release();
  e->Drop();
}

PELM_API void pSetEntityEffect(PHandle entity, PHandle effect) {
  Entity* e = Need<Entity>(entity, kNoEntity);
  Check(e->kind == kMeshKind || e->kind == kTerrainKind || e->kind == kSpriteKind, "Entity is not mesh!");
  // Terrains and 3D sprites carry no effect.
  if (e->kind == kMeshKind) static_cast<Mesh*>(e)->SetEffect(Optional<Effect>(effect));
}

PELM_API void pSetEffectTechnique(PHandle entity, const char* technique) {
  Entity* e = Need<Entity>(entity, kNoEntity);
  // Only meshes have an effect binding; for other kinds nothing is stored.
  if (e->kind == kMeshKind) SetTechnique(static_cast<Mesh*>(e), technique);
}

PELM_API int pValidateEffectTechnique(PHandle effect, const char* technique) {
  return Need<Effect>(effect, kNoEffect)->ValidateTechnique(technique) ? 1 : 0;
}

}  // extern "C"
