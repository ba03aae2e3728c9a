#include "engine/pick.h"

#include <cmath>

#include "engine/camera.h"
#include "engine/globals.h"
#include "engine/light.h"
#include "engine/mesh.h"
#include "engine/render.h"
#include "engine/skeletal/skeleton.h"
#include "engine/surface.h"
#include "platform/gpukit/intersect.h"
#include "platform/gpukit/math.h"

namespace pelm {

PickResults Picked;

namespace {

Vector3 TransformCoord(const Vector3& v, const Matrix4& m) {
  Vector3 out;
  pgpukit::Vec3TransformCoord(&out, &v, &m);
  return out;
}

Vector3 TransformNormal(const Vector3& v, const Matrix4& m) {
  Vector3 out;
  pgpukit::Vec3TransformNormal(&out, &v, &m);
  return out;
}

float Distance(const Vector3& a, const Vector3& b) {
  float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A model-space plane normal carried into the world: by the inverse transpose of the world
// matrix, so that non-uniform scales keep it at right angles to the surface.
Vector3 WorldNormal(const Vector3& model_normal, const Matrix4& world) {
  Matrix4 inverse;
  if (pgpukit::MatrixInverse(&inverse, nullptr, &world) == nullptr) return model_normal;
  Matrix4 inverse_transpose;
  pgpukit::MatrixTranspose(&inverse_transpose, &inverse);
  Vector3 n = TransformNormal(model_normal, inverse_transpose);
  pgpukit::Vec3Normalize(&n, &n);
  return n;
}

// The nearest triangle hit along the unit ray; false when none is.
bool NearestTriangle(Surface* surface, const Vector3& o, const Vector3& d, float* best_t, int* best_index,
                     Vector3* normal) {
  if (surface->triangle_count <= 0 || surface->vertex_buffer == nullptr || surface->index_buffer == nullptr)
    return false;
  const Vertex* vertices = surface->LockVB(pgpu::D3DLOCK_READONLY);
  const Triangle* triangles = surface->LockIB(pgpu::D3DLOCK_READONLY);
  const int count = surface->vertex_count;
  bool taken = false;
  for (int i = 0; i < surface->triangle_count; ++i) {
    const Triangle& tri = triangles[i];
    // An index past the vertices would read outside the buffer.
    if (tri.i0 >= count || tri.i1 >= count || tri.i2 >= count) continue;
    Vector3 p0(vertices[tri.i0].x, vertices[tri.i0].y, vertices[tri.i0].z);
    Vector3 p1(vertices[tri.i1].x, vertices[tri.i1].y, vertices[tri.i1].z);
    Vector3 p2(vertices[tri.i2].x, vertices[tri.i2].y, vertices[tri.i2].z);
    float t, u, v;
    if (!pgpukit::IntersectRayTriangle(o, d, p0, p1, p2, &t, &u, &v)) continue;
    if (taken && !(t < *best_t)) continue;
    taken = true;
    *best_t = t;
    *best_index = i;
    pgpukit::Plane plane;
    pgpukit::PlaneFromPoints(&plane, &p0, &p1, &p2);
    Vector3 n(plane.a, plane.b, plane.c);
    pgpukit::Vec3Normalize(normal, &n);
  }
  surface->UnlockVB();
  surface->UnlockIB();
  return taken;
}

// The world-space ray of a mesh's line pick in its model space. False when the world matrix
// has no inverse (a scale of 0), which nothing can hit.
bool ModelRay(const Matrix4& world, const Vector3& origin, const Vector3& direction, Vector3* model_origin,
              Vector3* model_direction) {
  Matrix4 inverse;
  if (pgpukit::MatrixInverse(&inverse, nullptr, &world) == nullptr) return false;
  *model_origin = TransformCoord(origin, inverse);
  // The whole inverse, not the rotation alone: under a non-uniform scale only this keeps the
  // model-space ray on the same line as the world one.
  *model_direction = TransformNormal(direction, inverse);
  return true;
}

// The ray through screen point (x, y) in the model space of `world`.
bool ScreenRay(Camera* camera, int x, int y, const Matrix4& world, Vector3* origin, Vector3* direction) {
  const Matrix4& p = camera->projection;
  float vx = (2.0f * static_cast<float>(x) / static_cast<float>(RenderInstance.width) - 1.0f) / p.m[0][0];
  float vy = -(2.0f * static_cast<float>(y) / static_cast<float>(RenderInstance.height) - 1.0f) / p.m[1][1];
  Matrix4 world_view, m;
  pgpukit::MatrixMultiply(&world_view, &world, &camera->view);
  if (pgpukit::MatrixInverse(&m, nullptr, &world_view) == nullptr) return false;
  if (camera->projection_mode == 2) {
    // An orthographic view has no eye point: every pixel looks straight ahead from its own
    // place on the camera's plane.
    origin->x = vx * m.m[0][0] + vy * m.m[1][0] + m.m[3][0];
    origin->y = vx * m.m[0][1] + vy * m.m[1][1] + m.m[3][1];
    origin->z = vx * m.m[0][2] + vy * m.m[1][2] + m.m[3][2];
    *direction = Vector3(m.m[2][0], m.m[2][1], m.m[2][2]);
    return true;
  }
  direction->x = vx * m.m[0][0] + vy * m.m[1][0] + m.m[2][0];
  direction->y = vx * m.m[0][1] + vy * m.m[1][1] + m.m[2][1];
  direction->z = vx * m.m[0][2] + vy * m.m[1][2] + m.m[2][2];
  *origin = Vector3(m.m[3][0], m.m[3][1], m.m[3][2]);
  return true;
}

// Walks the mesh's surfaces with the ray that `ray` gives for a world matrix.
template <class RayFor>
bool PickMeshSurfaces(Mesh* mesh, PickHit* hit, int* surface_index, RayFor&& ray_for) {
  *hit = PickHit();
  Matrix4 identity;
  pgpukit::MatrixIdentity(&identity);
  for (std::size_t i = 0; i < mesh->surfaces.size(); ++i) {
    Surface* surface = mesh->surfaces[i];
    if (surface->pick_mode == kPickNone) return false;
    bool found = false;
    Vector3 o, d;
    // A skinned mesh is tested against its posed vertices, in world space.
    if (surface->pick_mode == kPickPolygons && mesh->skeleton != nullptr) {
      pgpu::VertexBuffer* posed = mesh->skeleton->ApplySkin(surface);
      if (posed != nullptr) {
        pgpu::VertexBuffer* own = surface->vertex_buffer;
        surface->vertex_buffer = posed;
        found = ray_for(identity, &o, &d) && PickSurface(surface, o, d, identity, hit);
        surface->vertex_buffer = own;
        posed->Release();
        if (found) {
          *surface_index = static_cast<int>(i);
          return true;
        }
        continue;
      }
    }
    const Matrix4& world = mesh->GetWorldMatrix();
    found = ray_for(world, &o, &d) && PickSurface(surface, o, d, world, hit);
    if (found) {
      *surface_index = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

}  // namespace

void SetSurfacesPickMode(Mesh* mesh, int mode) {
  for (Surface* s : mesh->surfaces) s->pick_mode = mode;
  mesh->ForEachInnerChild([mode](Mesh* child) { SetSurfacesPickMode(child, mode); });
}

void SetPickMode(Entity* entity, int mode) {
  if (entity->kind == kMeshKind) SetSurfacesPickMode(static_cast<Mesh*>(entity), mode);
  entity->pick_mode = mode;
}

bool RayHitsBoundingSphere(const Surface& surface, const Vector3& origin, const Vector3& direction) {
  Vector3 o(origin.x - surface.Centre().x, origin.y - surface.Centre().y, origin.z - surface.Centre().z);
  float b = 2.0f * pgpukit::Vec3Dot(&o, &direction);
  float c = pgpukit::Vec3Dot(&o, &o) - surface.Radius() * surface.Radius();
  float disc = b * b - 4.0f * c;
  if (!(disc >= 0)) return false;
  float root = std::sqrt(disc);
  return (-b - root) / 2.0f >= 0 || (-b + root) / 2.0f >= 0;
}

bool RayHitsBoundingBox(const Surface& surface, const Vector3& origin, const Vector3& direction) {
  const Vector3& a = surface.BoxMin();
  const Vector3& b = surface.BoxMax();
  const Vector3 corner[8] = {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {a.x, b.y, a.z}, {b.x, b.y, a.z},
                             {a.x, a.y, b.z}, {b.x, a.y, b.z}, {a.x, b.y, b.z}, {b.x, b.y, b.z}};
  // Two triangles per face: -Z, +Z, -X, +X, -Y, +Y.
  static constexpr int kFaces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 4, 6}, {0, 6, 2},
                                        {1, 3, 7}, {1, 7, 5}, {0, 1, 5}, {0, 5, 4}, {2, 6, 7}, {2, 7, 3}};
  float t, u, v;
  for (const auto& f : kFaces)
    if (pgpukit::IntersectRayTriangle(origin, direction, corner[f[0]], corner[f[1]], corner[f[2]], &t, &u, &v))
      return true;
  return false;
}

bool PickSurface(Surface* surface, const Vector3& origin, const Vector3& direction, const Matrix4& world,
                 PickHit* hit) {
  Vector3 d;
  pgpukit::Vec3Normalize(&d, &direction);
  const Vector3 world_origin = TransformCoord(origin, world);
  switch (surface->pick_mode) {
    case kPickSphere: {
      if (!RayHitsBoundingSphere(*surface, origin, d)) return false;
      hit->point = TransformCoord(surface->Centre(), world);
      hit->distance = Distance(hit->point, world_origin);
      hit->normal = Vector3();
      hit->triangle = -1;
      return true;
    }
    case kPickBox: {
      if (!RayHitsBoundingBox(*surface, origin, d)) return false;
      Vector3 lo = TransformCoord(surface->BoxMin(), world);
      Vector3 hi = TransformCoord(surface->BoxMax(), world);
      hit->point = Vector3((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2);
      hit->distance = Distance(hit->point, world_origin);
      hit->normal = Vector3();
      hit->triangle = -1;
      return true;
    }
    case kPickPolygons: {
      float t = 0;
      int index = -1;
      Vector3 normal;
      if (!NearestTriangle(surface, origin, d, &t, &index, &normal)) return false;
      Vector3 model_point(origin.x + d.x * t, origin.y + d.y * t, origin.z + d.z * t);
      hit->point = TransformCoord(model_point, world);
      hit->distance = Distance(hit->point, world_origin);
      hit->normal = WorldNormal(normal, world);
      hit->triangle = index;
      return true;
    }
    default:
      return false;
  }
}

bool LinePickMesh(Mesh* mesh, const Vector3& origin, const Vector3& direction, PickHit* hit,
                  int* surface_index) {
  return PickMeshSurfaces(mesh, hit, surface_index, [&](const Matrix4& world, Vector3* o, Vector3* d) {
    return ModelRay(world, origin, direction, o, d);
  });
}

bool CameraPickMesh(Mesh* mesh, Camera* camera, int x, int y, PickHit* hit, int* surface_index) {
  return PickMeshSurfaces(mesh, hit, surface_index, [&](const Matrix4& world, Vector3* o, Vector3* d) {
    return ScreenRay(camera, x, y, world, o, d);
  });
}

Entity* NearestPickable(Entity* entity, float range) {
  Entity* nearest = nullptr;
  float best = 0;
  const Vector3 from = entity->WorldPosition(true);
  auto consider = [&](Entity* candidate) {
    if (candidate == entity || candidate->pick_mode == kPickNone) return;
    float d = candidate->WorldPosition(true).Sub(from).Length();
    if (d <= range && (nearest == nullptr || d < best)) {
      nearest = candidate;
      best = d;
    }
  };
  for (Entity* e : EntityList) consider(e);
  for (Light* l : LightList) consider(l);
  for (Camera* c : CameraList) consider(c);
  return nearest;
}

}  // namespace pelm
