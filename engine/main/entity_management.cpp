// Entities as objects: visibility, names, children, distances, pivots, instance copies,
// freeing and clearing the world.
#include <strings.h>

#include <cstdlib>
#include <vector>

#include "engine/brush.h"
#include "engine/camera.h"
#include "engine/collision.h"
#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/light.h"
#include "engine/mesh.h"
#include "engine/render.h"
#include "engine/soundmanager.h"
#include "engine/texture.h"
#include "pelm3d.h"

using namespace pelm;

namespace {

constexpr const char* kNoEntity = "Entity does not exists!";

// The tree may be as deep as the host makes it: its walks keep their own lists of what is
// left to visit instead of recursing.
void SetVisibleTree(Entity* root, unsigned char visible) {
  std::vector<Entity*> pending{root};
  while (!pending.empty()) {
    Entity* e = pending.back();
    pending.pop_back();
    e->visible = visible;
    pending.insert(pending.end(), e->children.begin(), e->children.end());
  }
}

// The direct children first, then the same search below each child in child order.
Entity* FindChild(Entity* root, const char* name) {
  std::vector<Entity*> pending{root};
  while (!pending.empty()) {
    Entity* e = pending.back();
    pending.pop_back();
    for (Entity* child : e->children)
      if (strcasecmp(child->name.c_str(), name) == 0) return child;
    pending.insert(pending.end(), e->children.rbegin(), e->children.rend());
  }
  return nullptr;
}

// Every reference the engine keeps to an entity it is about to delete.
void Forget(Entity* e) {
  RenderInstance.ForgetEntity(e);
  if (RenderInstance.current_camera == e) RenderInstance.current_camera = nullptr;
  if (ListenerEntity == e) ListenerEntity = nullptr;
  // A mesh is listed once per reason to animate (keys, each skeleton root): every entry goes.
  if (e->kind == kMeshKind)
    while (AnimatedMeshList.Remove(static_cast<Mesh*>(e))) {
    }
  if (Collisions != nullptr) Collisions->ForgetEntity(e);
}

// Deletes the record by its own kind (a mesh releases its surfaces) with the flat copies the
// mesh-buffer exports handed out.
void Delete(Entity* e) {
  Forget(e);
  std::free(e->vertex_copy);
  std::free(e->index_copy);
  e->vertex_copy = e->index_copy = nullptr;
  delete e;
}

void Unlist(Entity* e) {
  switch (e->kind) {
    case kCameraKind: CameraList.Remove(static_cast<Camera*>(e)); break;
    case kLightKind: LightList.Remove(static_cast<Light*>(e)); break;
    case kMeshKind:
    case kPSystemKind:
    case kTerrainKind:
    case kSpriteKind: EntityList.Remove(e); break;
    default: break;
  }
}

// The entity and its descendants, each child before its parent and children in order. Each
// leaves its parent's list as its turn comes, so the front child is always the next one; the
// walk goes down through the front children and back up through the parent links.
void FreeEntity(Entity* root) {
  if (root->parent != nullptr) root->parent->RemoveChild(root);
  root->parent = nullptr;
  Unlist(root);
  Entity* e = root;
  while (e != nullptr) {
    if (!e->children.empty()) {
      Entity* child = e->children.front();
      e->RemoveChild(child);
      Unlist(child);
      e = child;  // its parent link leads back
      continue;
    }
    Entity* up = e->parent;
    e->parent = nullptr;
    Delete(e);
    e = up;
  }
}

// Lights and the listener outlive a world clear: they let go of the parents and children
// that do not.
void DetachSurvivor(Entity* e) {
  auto survives = [](const Entity* other) { return other->kind == kLightKind || other == ListenerEntity; };
  if (e->parent != nullptr && !survives(e->parent)) {
    e->parent = nullptr;
    e->MarkDirty();
  }
  std::erase_if(e->children, [&](const Entity* child) { return !survives(child); });
}

void DetachSurvivorsFromWorld() {
  for (Light* light : LightList) DetachSurvivor(light);
  if (ListenerEntity != nullptr) DetachSurvivor(ListenerEntity);
}

}  // namespace

extern "C" {

PELM_API void pShowEntity(PHandle entity) { SetVisibleTree(Need<Entity>(entity, kNoEntity), 1); }

PELM_API void pHideEntity(PHandle entity) { SetVisibleTree(Need<Entity>(entity, kNoEntity), 0); }

PELM_API void pNameEntity(PHandle entity, const char* name) {
  Entity* e = Need<Entity>(entity, kNoEntity);
  e->name = name != nullptr ? name : "";
  e->name_characters = e->name.c_str();
}

PELM_API const char* pEntityName(PHandle entity) {
  Entity* e = Need<Entity>(entity, kNoEntity);
  e->name_characters = e->name.c_str();
  return e->name_characters;
}

PELM_API const char* pEntityClass(PHandle entity) {
  static constexpr const char* kNames[] = {"Camera", "Mesh", "Pivot", "PSystem", "Light", "Terrain", "Sprite"};
  // No handle has no class.
  const Entity* e = Optional<Entity>(entity);
  if (e == nullptr) return "None";
  const int kind = e->kind;
  return kind >= 0 && kind <= 6 ? kNames[kind] : "None";
}

PELM_API int pCountChildren(PHandle entity) {
  return static_cast<int>(Need<Entity>(entity, kNoEntity)->children.size());
}

PELM_API PHandle pGetChild(PHandle entity, int index) {
  Entity* e = Need<Entity>(entity, kNoEntity);
  if (index < 0 || static_cast<std::size_t>(index) >= e->children.size()) return 0;
  return HandleOf(e->children[static_cast<std::size_t>(index)]);
}

PELM_API PHandle pFindChild(PHandle entity, const char* name) {
  Entity* e = Need<Entity>(entity, kNoEntity);
  return HandleOf(FindChild(e, name != nullptr ? name : ""));
}

// Every kind of entity has a place in the tree.
PELM_API PHandle pGetParent(PHandle entity) { return HandleOf(Need<Entity>(entity, kNoEntity)->parent); }

PELM_API float pEntityDistance(PHandle first, PHandle second) {
  Entity* a = Need<Entity>(first, "First entity does not exists!");
  Entity* b = Need<Entity>(second, "Second entity does not exists!");
  return a->WorldPosition(true).Sub(b->WorldPosition(true)).Length();
}

PELM_API float pGetMatElement(PHandle entity, int row, int column) {
  row = Clamp(row, 1, 4);
  column = Clamp(column, 1, 4);
  Entity* e = Need<Entity>(entity, kNoEntity);
  return e->world_matrix.m[row - 1][column - 1];
}

PELM_API PHandle pCreatePivot(PHandle parent) {
  Mesh* pivot = DX9_CreatePivot();
  pivot->SetParent(Optional<Entity>(parent));
  return HandleOf(pivot);
}

PELM_API PHandle pCopyEntity(PHandle entity, PHandle parent) {
  Entity* e = Need<Entity>(entity, kNoEntity);
  Check(e->kind == kMeshKind || e->kind == kTerrainKind || e->kind == kSpriteKind,
        "You can copy only meshes, terrains and sprites!");
  Entity* copy = e->Copy(false);
  if (copy == nullptr) return 0;
  copy->SetParent(Optional<Entity>(parent));
  return HandleOf(copy);
}

PELM_API void pFreeEntity(PHandle entity) { FreeEntity(Need<Entity>(entity, kNoEntity)); }

PELM_API void pClearWorld(int entities, int brushes, int textures) {
  entities = Flag(entities);
  brushes = Flag(brushes);
  textures = Flag(textures);
  if (entities) {
    DetachSurvivorsFromWorld();
    for (Entity* e : EntityList) Delete(e);
    EntityList.Clear();
    for (Camera* camera : CameraList) Delete(camera);
    CameraList.Clear();
    AnimatedMeshList.Clear();
  }
  if (brushes) {
    for (Brush* brush : BrushList) {
      brush->Unlist();
      brush->Drop();
    }
    BrushList.Clear();
  }
  if (textures) {
    // The host lets go of every texture; those still on surfaces, brushes or particle
    // systems (a loaded model's among them) stay with them.
    for (Texture* texture : TextureList) {
      texture->Unlist();
      texture->Drop();
    }
    TextureList.Clear();
    ClearTextureCache();
  }
}

}  // extern "C"
