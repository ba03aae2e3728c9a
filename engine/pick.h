// What a ray hits: per surface by its pick mode (bounding sphere, triangles or bounding box),
// per mesh over its surfaces in order, and the pick results the exports leave behind.
#pragma once

#include <cstdint>

#include "engine/math.h"

namespace pgpu {
class VertexBuffer;
}

namespace pelm {

class Camera;
class Entity;
class Mesh;
class Surface;

enum PickMode : int { kPickNone = 0, kPickSphere = 1, kPickPolygons = 2, kPickBox = 3 };

// One ray test's outcome. Point and normal are in world space; the distance runs from the
// ray's origin to the point, in world units, so that hits on differently scaled meshes
// compare fairly. The normal is that of the triangle hit, (0, 0, 0) for sphere and box hits;
// the triangle is -1 for them.
struct PickHit {
  Vector3 point;
  float distance = 0;
  Vector3 normal;
  int triangle = -1;
};

// The results of the last line or camera pick.
struct PickResults {
  Entity* entity = nullptr;
  Surface* surface = nullptr;
  int triangle = 0;
  Vector3 point;
  Vector3 normal;
  std::uint32_t time = 0;
};
extern PickResults Picked;

// The entity's own pick mode; for a mesh also every surface of it and of its inner children.
void SetPickMode(Entity* entity, int mode);
void SetSurfacesPickMode(Mesh* mesh, int mode);

// `direction` of unit length, both in the surface's model space.
bool RayHitsBoundingSphere(const Surface& surface, const Vector3& origin, const Vector3& direction);
bool RayHitsBoundingBox(const Surface& surface, const Vector3& origin, const Vector3& direction);

// The surface's test by its pick mode with a model-space ray (any length but zero); `world`
// places the surface in the world. Writes *hit only on a hit.
bool PickSurface(Surface* surface, const Vector3& origin, const Vector3& direction, const Matrix4& world,
                 PickHit* hit);

// Over the mesh's surfaces in order: a surface of pick mode 0 ends the walk with no hit, the
// first surface hit ends it with its index in *surface_index. The hit record starts zeroed.
bool LinePickMesh(Mesh* mesh, const Vector3& origin, const Vector3& direction, PickHit* hit,
                  int* surface_index);
// The ray through the screen point (x, y) of the graphics mode seen by the camera.
bool CameraPickMesh(Mesh* mesh, Camera* camera, int x, int y, PickHit* hit, int* surface_index);

// The nearest entity of pick mode other than 0 (meshes and the rest, then lights, then
// cameras) within `range` of `entity`, or null.
Entity* NearestPickable(Entity* entity, float range);

}  // namespace pelm
