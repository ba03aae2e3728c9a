// Collisions: rules between collision types, the collision data of entities, the records of the
// last world update, and whether two meshes intersect.
#include <source_location>

#include "engine/collision.h"
#include "engine/collision_meshes.h"
#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/mesh.h"
#include "pelm3d.h"

using namespace pelm;

namespace {

constexpr const char* kNoEntity = "Entity does not exists!";
constexpr const char* kNoMesh = "Mesh does not exists!";

// Record `index` of the entity's collisions in the last world update; a bad handle is reported
// as the export that asked.
CollisionRecord Hit(PHandle entity, int index, const std::source_location& at = std::source_location::current()) {
  return CollisionManagerInstance.GetCollision(Need<Entity>(entity, kNoEntity, at), index);
}

}  // namespace

extern "C" {

PELM_API void pCollisions(int source_type, int destination_type, int method, int response) {
  source_type = Clamp(source_type, 0, 999);
  destination_type = Clamp(destination_type, 0, 999);
  method = Clamp(method, 1, 3);
  response = Clamp(response, 1, 3);
  CollisionManagerInstance.SetCollisionPair(source_type, destination_type, method, response);
}

PELM_API void pEntityType(PHandle entity, int type, int ignored) {
  (void)ignored;
  type = Clamp(type, 0, 999);
  CollisionManagerInstance.SetEntityType(Need<Entity>(entity, kNoEntity), type);
}

PELM_API int pGetEntityType(PHandle entity) { return Need<Entity>(entity, kNoEntity)->collision_type; }

PELM_API void pEntityRadius(PHandle entity, float radius) {
  Need<Entity>(entity, kNoEntity)->collision_radius = radius < 0 ? -radius : radius;
}

PELM_API void pEntityBox(PHandle entity, float x, float y, float z, float width, float height, float depth) {
  Entity* e = Need<Entity>(entity, kNoEntity);
  e->collision_box.origin.Set(x, y, z);
  e->collision_box.size.Set(width, height, depth);
}

PELM_API int pCountCollisions(PHandle entity) {
  return CollisionManagerInstance.CountCollisions(Need<Entity>(entity, kNoEntity));
}

PELM_API float pCollisionX(PHandle entity, int index) {
  return Hit(entity, index).point.x;
}

PELM_API float pCollisionY(PHandle entity, int index) {
  return Hit(entity, index).point.y;
}

PELM_API float pCollisionZ(PHandle entity, int index) {
  return Hit(entity, index).point.z;
}

PELM_API float pCollisionNX(PHandle entity, int index) {
  return Hit(entity, index).normal.x;
}

PELM_API float pCollisionNY(PHandle entity, int index) {
  return Hit(entity, index).normal.y;
}

PELM_API float pCollisionNZ(PHandle entity, int index) {
  return Hit(entity, index).normal.z;
}

PELM_API int pCollisionTime(PHandle entity, int index) {
  return Hit(entity, index).time;
}

PELM_API int pCollisionTriangle(PHandle entity, int index) {
  return Hit(entity, index).triangle;
}

PELM_API PHandle pCollisionEntity(PHandle entity, int index) {
  return HandleOf(Hit(entity, index).other);
}

PELM_API PHandle pCollisionSurface(PHandle entity, int index) {
  return HandleOf(Hit(entity, index).surface);
}

PELM_API int pMeshesIntersect(PHandle first, PHandle second) {
  Entity* a = Need<Entity>(first, kNoMesh);
  Entity* b = Need<Entity>(second, kNoMesh);
  Check(a->kind == kMeshKind && b->kind == kMeshKind, "Entity is not mesh!");
  return MeshesIntersect(static_cast<Mesh*>(a), static_cast<Mesh*>(b)) ? 1 : 0;
}

}  // extern "C"
