// Draw order and distance fade.
#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/mesh.h"
#include "engine/render.h"
#include "pelm3d.h"

using namespace pelm;

extern "C" {

PELM_API void pEntityOrder(PHandle entity, int order) {
  Entity* e = Need<Entity>(entity, "Entity does not exists!");
  if (e->kind != kMeshKind && e->kind != kTerrainKind && e->kind != kSpriteKind) return;
  e->order = order;
  RenderInstance.SetEntityOrder(e, order);
}

PELM_API void pEntityAutoFade(PHandle entity, float near_distance, float far_distance) {
  SetAutoFade(Need<Entity>(entity, "Entity does not exists!"), near_distance, far_distance);
}

}  // extern "C"
