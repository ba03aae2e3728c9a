// Picking: what a line or the ray through a screen point hits, and the results it leaves.
#include <cmath>

#include "engine/camera.h"
#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/mesh.h"
#include "engine/pick.h"
#include "pelm3d.h"
#include "platform/window/clock.h"

using namespace pelm;

namespace {

// Starts a pick: every result back to nothing.
std::uint32_t BeginPick() {
  std::uint32_t start = pwindow::TimeGetTime();
  Picked.entity = nullptr;
  Picked.surface = nullptr;
  Picked.triangle = 0;
  Picked.point = Vector3();
  Picked.normal = Vector3();
  return start;
}

// Over the meshes of EntityList: the nearest hit that `accept` lets through, first in the list
// at equal distance. `pick` tests one mesh.
template <class PickOne, class Accept>
PHandle RunPick(std::uint32_t start, PickOne&& pick, Accept&& accept) {
  bool taken = false;
  float best = 0;
  for (Entity* e : EntityList) {
    if (e->kind != kMeshKind) continue;
    Mesh* mesh = static_cast<Mesh*>(e);
    PickHit hit;
    int surface_index = 0;
    if (!pick(mesh, &hit, &surface_index)) continue;
    if (!accept(hit.distance) || (taken && !(hit.distance < best))) continue;
    taken = true;
    best = hit.distance;
    Picked.entity = mesh;
    Picked.surface = GetSurface(mesh, surface_index);
    Picked.triangle = hit.triangle;
    Picked.point.Set(hit.point.x, hit.point.y, hit.point.z);
    Picked.normal.Set(hit.normal.x, hit.normal.y, hit.normal.z);
  }
  Picked.time = pwindow::TimeGetTime() - start;
  return HandleOf(Picked.entity);
}

}  // namespace

PELM_API void pEntityPickMode(PHandle entity, int mode, int ignored) {
  (void)ignored;
  mode = Clamp(mode, 0, 3);
  Entity* e = Need<Entity>(entity, "Entity does not exists!");
  SetPickMode(e, mode);
}

PELM_API PHandle pEntityPick(PHandle entity, float range) {
  Entity* e = Need<Entity>(entity, "Entity does not exists!");
  return HandleOf(NearestPickable(e, range));
}

PELM_API PHandle pLinePick(float x, float y, float z, float dx, float dy, float dz, float range) {
  std::uint32_t start = BeginPick();
  Vector3 origin, direction;
  origin.Set(x, y, z);
  direction.Set(dx, dy, dz);
  return RunPick(
      start,
      [&](Mesh* mesh, PickHit* hit, int* surface_index) {
        return LinePickMesh(mesh, origin, direction, hit, surface_index);
      },
      [range](float distance) { return distance <= range || range == 0; });
}

PELM_API PHandle pCameraPick(PHandle camera, float x, float y) {
  std::uint32_t start = pwindow::TimeGetTime();
  Camera* c = Need<Camera>(camera, "Camera does not exists!", "Entity is not camera!");
  BeginPick();
  // Truncated toward zero; a value past the int range has no pixel to stand for.
  int sx = std::isfinite(x) && std::fabs(x) < 2.0e9f ? static_cast<int>(x) : 0;
  int sy = std::isfinite(y) && std::fabs(y) < 2.0e9f ? static_cast<int>(y) : 0;
  return RunPick(
      start,
      [&](Mesh* mesh, PickHit* hit, int* surface_index) {
        return CameraPickMesh(mesh, c, sx, sy, hit, surface_index);
      },
      [](float) { return true; });
}

PELM_API float pPickedX() { return Picked.point.x; }
PELM_API float pPickedY() { return Picked.point.y; }
PELM_API float pPickedZ() { return Picked.point.z; }
PELM_API float pPickedNX() { return Picked.normal.x; }
PELM_API float pPickedNY() { return Picked.normal.y; }
PELM_API float pPickedNZ() { return Picked.normal.z; }
PELM_API PHandle pPickedEntity() { return HandleOf(Picked.entity); }
PELM_API PHandle pPickedSurface() { return HandleOf(Picked.surface); }
PELM_API int pPickedTriangle() { return Picked.triangle; }
PELM_API int pPickedTime() { return static_cast<int>(Picked.time); }
