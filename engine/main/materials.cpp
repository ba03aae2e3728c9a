// Entity materials: painting with a brush, the per-surface colour, alpha, shininess, blend,
// effect and texture setters over an entity's surfaces, and the brush read back from them.
#include "engine/brush.h"
#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/mesh.h"
#include "engine/sprite3d.h"
#include "engine/terrain.h"
#include "pelm3d.h"

using namespace pelm;

namespace {

constexpr const char* kNoEntity = "Entity does not exists!";
constexpr float kByteToUnit = 0.003921569f;

bool HasSurfaceList(const Entity* e) { return e->kind == kTerrainKind || e->kind == kSpriteKind; }

// Meshes take the tree setter; terrains and 3D sprites the same write on their own surfaces;
// other kinds nothing.
template <class MeshOp, class SurfaceOp>
void SetByKind(Entity* e, MeshOp&& mesh_op, SurfaceOp&& surface_op) {
  if (e->kind == kMeshKind) {
    mesh_op(static_cast<Mesh*>(e));
  } else if (HasSurfaceList(e)) {
    if (std::vector<Surface*>* list = e->Surfaces())
      for (Surface* s : *list) surface_op(s);
  }
}

void SetColor(Entity* e, float r, float g, float b) {
  SetByKind(
      e, [&](Mesh* m) { m->SetSurfacesColor(r, g, b); },
      [&](Surface* s) { s->material.Diffuse.r = r, s->material.Diffuse.g = g, s->material.Diffuse.b = b; });
}

void SetAlpha(Entity* e, float alpha) {
  SetByKind(e, [&](Mesh* m) { m->SetSurfacesAlpha(alpha); }, [&](Surface* s) { s->material.Diffuse.a = alpha; });
}

void SetShininess(Entity* e, float v) {
  SetByKind(
      e, [&](Mesh* m) { m->SetSurfacesShininess(v); },
      [&](Surface* s) { s->material.Specular.r = s->material.Specular.g = s->material.Specular.b = v; });
}

void SetBlend(Entity* e, int blend) {
  SetByKind(e, [&](Mesh* m) { m->SetSurfacesBlend(blend); }, [&](Surface* s) { s->blend = blend; });
}

void SetFX(Entity* e, int fx) {
  SetByKind(e, [&](Mesh* m) { m->SetSurfacesFX(fx); }, [&](Surface* s) { s->fx = fx; });
}

void SetTexture(Entity* e, int index, Texture* texture, int frame) {
  SetByKind(
      e, [&](Mesh* m) { m->SetSurfacesTexture(index, texture, frame); },
      [&](Surface* s) { s->layers[static_cast<std::size_t>(index)] = TextureLayer{frame, texture}; });
}

void Paint(Entity* e, const Brush& brush) {
  SetColor(e, brush.colour.x * kByteToUnit, brush.colour.y * kByteToUnit, brush.colour.z * kByteToUnit);
  SetAlpha(e, brush.alpha);
  SetShininess(e, brush.shininess);
  SetBlend(e, brush.blend);
  SetFX(e, brush.fx);
  for (int i = 0; i < 8; ++i) {
    const TextureLayer& layer = brush.layers[static_cast<std::size_t>(i)];
    SetTexture(e, i, layer.texture, layer.frame);
  }
}

void PaintWithInstances(Entity* e, const Brush& brush) {
  Paint(e, brush);
  if (e->kind == kMeshKind)
    for (Mesh* instance : static_cast<Mesh*>(e)->instances) PaintWithInstances(instance, brush);
  if (e->kind == kTerrainKind)
    for (Terrain* instance : static_cast<Terrain*>(e)->instances) PaintWithInstances(instance, brush);
  if (e->kind == kSpriteKind)
    for (Sprite3D* instance : static_cast<Sprite3D*>(e)->instances) PaintWithInstances(instance, brush);
}

// The surface the getters read: a mesh's only once it has geometry.
const Surface* FirstSurface(Entity* e) {
  if (e->kind == kMeshKind) return static_cast<Mesh*>(e)->FirstSurface();
  if (!HasSurfaceList(e)) return nullptr;
  std::vector<Surface*>* list = e->Surfaces();
  return list != nullptr && !list->empty() ? list->front() : nullptr;
}

bool KindWithSurfaces(const Entity* e) { return e->kind == kMeshKind || HasSurfaceList(e); }

float BrushAlphaOf(Entity* e) {
  const Surface* s = FirstSurface(e);
  return s != nullptr ? s->material.Diffuse.a : 1.0f;
}

// The three colour exports that only meshes take.
Mesh* NeedMesh(PHandle entity, const std::source_location& at = std::source_location::current()) {
  return Need<Mesh>(entity, kNoEntity, "Entity is not mesh!", at);
}

}  // namespace

extern "C" {

PELM_API PHandle pGetEntityBrush(PHandle entity) {
  Entity* e = Need<Entity>(entity, kNoEntity);
  Brush* brush = new Brush();
  // The host's reference, which it cannot give back: such a brush is never freed.
  brush->Retain();
  const Surface* s = FirstSurface(e);
  brush->alpha = BrushAlphaOf(e);
  brush->blend = s != nullptr ? s->blend : (KindWithSurfaces(e) ? 0 : 1);
  if (s != nullptr) {
    brush->colour.Set(s->material.Diffuse.r * 255, s->material.Diffuse.g * 255, s->material.Diffuse.b * 255);
    brush->fx = s->fx;
    brush->shininess = s->material.Specular.r;
    for (std::size_t i = 0; i < 8; ++i) brush->layers[i] = s->layers[i];
  } else {
    brush->colour = Vector3(255, 255, 255);
    brush->fx = 0;
    brush->shininess = 0;
  }
  return HandleOf(brush);
}

PELM_API void pPaintEntity(PHandle entity, PHandle brush) {
  Entity* e = Need<Entity>(entity, kNoEntity);
  // Without a brush there is nothing to paint with.
  if (Brush* b = Optional<Brush>(brush)) Paint(e, *b);
}

PELM_API void pPaintMesh(PHandle entity, PHandle brush) {
  Entity* e = Need<Entity>(entity, kNoEntity);
  if (Brush* b = Optional<Brush>(brush)) PaintWithInstances(e, *b);
}

PELM_API void pEntityColor(PHandle entity, float r, float g, float b) {
  r = Clamp(r, 0.0f, 255.0f);
  g = Clamp(g, 0.0f, 255.0f);
  b = Clamp(b, 0.0f, 255.0f);
  SetColor(Need<Entity>(entity, kNoEntity), r * kByteToUnit, g * kByteToUnit, b * kByteToUnit);
}

PELM_API void pEntityAlpha(PHandle entity, float alpha) {
  alpha = Clamp(alpha, 0.0f, 1.0f);
  SetAlpha(Need<Entity>(entity, kNoEntity), alpha);
}

PELM_API void pEntityShininess(PHandle entity, float shininess) {
  shininess = Clamp(shininess, 0.0f, 1.0f);
  SetShininess(Need<Entity>(entity, kNoEntity), shininess);
}

PELM_API void pEntityBlend(PHandle entity, int blend) {
  blend = Clamp(blend, 1, 3);
  SetBlend(Need<Entity>(entity, kNoEntity), blend);
}

PELM_API void pEntityFX(PHandle entity, int fx) { SetFX(Need<Entity>(entity, kNoEntity), fx); }

PELM_API void pEntityTexture(PHandle entity, PHandle texture, int frame, int index) {
  index = Clamp(index, 0, 7);
  Texture* t = Need<Texture>(texture, "Texture does not exists!");
  Entity* e = Need<Entity>(entity, kNoEntity);
  SetTexture(e, index, t, frame);
}

PELM_API void pEntitySpecularColor(PHandle entity, float r, float g, float b) {
  r = Clamp(r, 0.0f, 255.0f);
  g = Clamp(g, 0.0f, 255.0f);
  b = Clamp(b, 0.0f, 255.0f);
  NeedMesh(entity)->SetSurfacesSpecularColor(r * kByteToUnit, g * kByteToUnit, b * kByteToUnit);
}

PELM_API void pEntityAmbientColor(PHandle entity, float r, float g, float b) {
  r = Clamp(r, 0.0f, 255.0f);
  g = Clamp(g, 0.0f, 255.0f);
  b = Clamp(b, 0.0f, 255.0f);
  NeedMesh(entity)->SetSurfacesAmbientColor(r * kByteToUnit, g * kByteToUnit, b * kByteToUnit);
}

PELM_API void pEntityEmissiveColor(PHandle entity, float r, float g, float b) {
  r = Clamp(r, 0.0f, 255.0f);
  g = Clamp(g, 0.0f, 255.0f);
  b = Clamp(b, 0.0f, 255.0f);
  NeedMesh(entity)->SetSurfacesEmissiveColor(r * kByteToUnit, g * kByteToUnit, b * kByteToUnit);
}

PELM_API float pGetEntityAlpha(PHandle entity) { return BrushAlphaOf(Need<Entity>(entity, kNoEntity)); }

}  // extern "C"
