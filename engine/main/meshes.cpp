// Meshes: creation, surfaces, merging and deep copies, and the transforms, normals and
// winding baked into their vertices.
#include "engine/context.h"
#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/mesh.h"
#include "pelm3d.h"
#include "platform/gpukit/math.h"

using namespace pelm;

namespace {

constexpr const char* kNoEntity = "Entity does not exists!";
constexpr float kDegreesToRadians = 0.017453292f;

bool HasSurfaceList(const Entity* e) { return e->kind == kTerrainKind || e->kind == kSpriteKind; }

// Terrains and 3D sprites take the same operation on their own list, without recursion.
template <class F>
void OnOwnSurfaces(Entity* e, F&& f) {
  if (!HasSurfaceList(e)) return;
  if (std::vector<Surface*>* list = e->Surfaces()) f(*list);
}

template <class MeshOp, class ListOp>
void ByKind(Entity* e, MeshOp&& mesh_op, ListOp&& list_op) {
  if (e->kind == kMeshKind)
    mesh_op(static_cast<Mesh*>(e));
  else
    OnOwnSurfaces(e, list_op);
}

}  // namespace

extern "C" {

PELM_API PHandle pCreateMesh(PHandle parent) {
  Mesh* mesh = new Mesh();
  mesh->MeshHasGeometry = 1;
  mesh->SetParent(Optional<Entity>(parent));
  EntityList.Add(mesh);
  return HandleOf(mesh);
}

PELM_API PHandle pCreateCube(PHandle parent) {
  NeedGraphics();
  Mesh* mesh = new Mesh();
  mesh->CreateCube();
  mesh->SetParent(Optional<Entity>(parent));
  EntityList.Add(mesh);
  return HandleOf(mesh);
}

PELM_API PHandle pCreateSurface(PHandle entity, PHandle brush) {
  NeedGraphics();
  Entity* e = Need<Entity>(entity, kNoEntity);
  Brush* b = Optional<Brush>(brush);
  if (e->kind == kMeshKind) return HandleOf(static_cast<Mesh*>(e)->CreateSurface(b));
  if (!HasSurfaceList(e)) return 0;
  std::vector<Surface*>* list = e->Surfaces();
  if (list == nullptr) return 0;
  list->push_back(new Surface(b));
  return HandleOf(list->back());
}

PELM_API int pCountSurfaces(PHandle entity) {
  std::vector<Surface*>* list = Need<Entity>(entity, kNoEntity)->Surfaces();
  return list != nullptr ? static_cast<int>(list->size()) : 0;
}

PELM_API PHandle pGetSurface(PHandle entity, int index) {
  return HandleOf(GetSurface(Need<Entity>(entity, kNoEntity), index));
}

PELM_API void pAddMesh(PHandle destination, PHandle source) {
  Entity* d = Need<Entity>(destination, "Destination entity does not exists!");
  Entity* s = Need<Entity>(source, "Source entity does not exists!");
  if (d->kind == kMeshKind) {
    static_cast<Mesh*>(d)->AddMesh(s);
    return;
  }
  OnOwnSurfaces(d, [&](std::vector<Surface*>& list) {
    // A pivot collects the surfaces first, so a merge into a source's own subtree ends.
    Mesh gather;
    gather.AddMesh(s);
    list.insert(list.end(), gather.surfaces.begin(), gather.surfaces.end());
    gather.surfaces.clear();
  });
}

PELM_API PHandle pCopyMesh(PHandle entity, PHandle parent) {
  Entity* e = Need<Entity>(entity, kNoEntity);
  Check(e->kind == kMeshKind || HasSurfaceList(e), "You can copy only meshes, terrains and sprites!");
  Entity* copy = e->Copy(true);
  if (copy == nullptr) return 0;
  copy->SetParent(Optional<Entity>(parent));
  return HandleOf(copy);
}

PELM_API float pMeshWidth(PHandle entity) {
  std::vector<Surface*>* list = Need<Entity>(entity, kNoEntity)->Surfaces();
  return list != nullptr ? SurfacesExtent(*list, 0) : 0.0f;
}

PELM_API float pMeshHeight(PHandle entity) {
  std::vector<Surface*>* list = Need<Entity>(entity, kNoEntity)->Surfaces();
  return list != nullptr ? SurfacesExtent(*list, 1) : 0.0f;
}

PELM_API float pMeshDepth(PHandle entity) {
  std::vector<Surface*>* list = Need<Entity>(entity, kNoEntity)->Surfaces();
  return list != nullptr ? SurfacesExtent(*list, 2) : 0.0f;
}

PELM_API void pFlipMesh(PHandle entity) {
  ByKind(
      Need<Entity>(entity, kNoEntity), [](Mesh* m) { m->FlipTriangles(); },
      [](std::vector<Surface*>& list) {
        for (Surface* s : list) s->FlipTriangles();
      });
}

PELM_API void pUpdateNormals(PHandle entity) {
  ByKind(
      Need<Entity>(entity, kNoEntity), [](Mesh* m) { m->UpdateNormals(); },
      [](std::vector<Surface*>& list) {
        for (Surface* s : list) s->UpdateNormals(true);
      });
}

PELM_API void pScaleMesh(PHandle entity, float x, float y, float z) {
  Matrix4 m;
  pgpukit::MatrixScaling(&m, x, y, z);
  ByKind(
      Need<Entity>(entity, kNoEntity), [&](Mesh* mesh) { mesh->BakeTransform(m, false); },
      [&](std::vector<Surface*>& list) { BakeSurfaces(list, m, false); });
}

PELM_API void pRotateMesh(PHandle entity, float pitch, float yaw, float roll) {
  Matrix4 m;
  pgpukit::MatrixRotationYawPitchRoll(&m, yaw * kDegreesToRadians, pitch * kDegreesToRadians,
                                      roll * kDegreesToRadians);
  ByKind(
      Need<Entity>(entity, kNoEntity), [&](Mesh* mesh) { mesh->BakeTransform(m, true); },
      [&](std::vector<Surface*>& list) { BakeSurfaces(list, m, true); });
}

PELM_API void pPositionMesh(PHandle entity, float x, float y, float z) {
  Matrix4 m;
  pgpukit::MatrixTranslation(&m, x, y, z);
  ByKind(
      Need<Entity>(entity, kNoEntity), [&](Mesh* mesh) { mesh->BakeTransform(m, false); },
      [&](std::vector<Surface*>& list) { BakeSurfaces(list, m, false); });
}

PELM_API void pSetNeedUpdateBoundingSphere(PHandle entity, int flag) {
  // Not checked by the interface; a 0 handle does nothing.
  Entity* e = Optional<Entity>(entity);
  if (e != nullptr && e->kind == kMeshKind)
    static_cast<Mesh*>(e)->SetNeedUpdateBoundingSphere(static_cast<unsigned char>(flag));
}

}  // extern "C"
