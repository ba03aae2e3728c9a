#include "engine/collision_meshes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/collision_geometry.h"
#include "engine/drawn_pose.h"
#include "engine/mesh.h"
#include "engine/surface_edit.h"
#include "platform/gpukit/math.h"

namespace pelm {

namespace {

struct Corners {
  Vector3 p[3];
  float lo[3], hi[3];
};

float Axis(const Vector3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

// The mesh's triangles in world space, as drawn (engine/drawn_pose.h), with their bounds: its
// own surfaces and, for a model's root or a mesh made on its own, those of its inner nodes at
// every depth, each placed by its own mesh. Triangles naming a vertex past their surface's
// vertices are left out.
void AddWorldTriangles(Mesh* mesh, bool with_children, std::vector<Corners>* out, float* lo, float* hi) {
  for (Surface* surface : mesh->surfaces) {
    if (surface->triangle_count <= 0 || surface->index_buffer == nullptr) continue;
    const DrawnPose pose(mesh, surface);
    const int vertex_count = pose.count();
    const int held =
        std::min<int>(surface->triangle_count, static_cast<int>(surface->index_buffer->size() / sizeof(Triangle)));
    const Triangle* list = surface->LockIB(pgpu::D3DLOCK_READONLY);
    for (int i = 0; i < held; ++i) {
      const std::uint16_t corner[3] = {list[i].i0, list[i].i1, list[i].i2};
      if (corner[0] >= vertex_count || corner[1] >= vertex_count || corner[2] >= vertex_count) continue;
      Corners c;
      for (int k = 0; k < 3; ++k) c.p[k] = pose[corner[k]];
      for (int a = 0; a < 3; ++a) {
        c.lo[a] = std::min({Axis(c.p[0], a), Axis(c.p[1], a), Axis(c.p[2], a)});
        c.hi[a] = std::max({Axis(c.p[0], a), Axis(c.p[1], a), Axis(c.p[2], a)});
        lo[a] = out->empty() ? c.lo[a] : std::min(lo[a], c.lo[a]);
        hi[a] = out->empty() ? c.hi[a] : std::max(hi[a], c.hi[a]);
      }
      out->push_back(c);
    }
    surface->UnlockIB();
  }
  if (with_children) mesh->ForEachInnerChild([&](Mesh* child) { AddWorldTriangles(child, true, out, lo, hi); });
}

std::vector<Corners> WorldTriangles(Mesh* mesh, float* lo, float* hi) {
  std::vector<Corners> out;
  for (int a = 0; a < 3; ++a) lo[a] = hi[a] = 0;
  AddWorldTriangles(mesh, mesh->standalone != 0, &out, lo, hi);
  return out;
}

// Bounds apart by more than a rounding margin cannot hold a shared point.
bool Apart(const float alo[3], const float ahi[3], const float blo[3], const float bhi[3]) {
  for (int a = 0; a < 3; ++a) {
    const float margin = 1e-5f * (1 + std::fabs(alo[a]) + std::fabs(ahi[a]) + std::fabs(blo[a]) + std::fabs(bhi[a]));
    if (ahi[a] + margin < blo[a] || bhi[a] + margin < alo[a]) return true;
  }
  return false;
}

}  // namespace

bool MeshesIntersect(Mesh* a, Mesh* b) {
  float alo[3], ahi[3], blo[3], bhi[3];
  const std::vector<Corners> ta = WorldTriangles(a, alo, ahi);
  const std::vector<Corners> tb = WorldTriangles(b, blo, bhi);
  MeshDeleteVB(a);
  MeshDeleteIB(a);
  MeshDeleteVB(b);
  MeshDeleteIB(b);
  if (ta.empty() || tb.empty() || Apart(alo, ahi, blo, bhi)) return false;
  for (const Corners& x : ta) {
    if (Apart(x.lo, x.hi, blo, bhi)) continue;
    for (const Corners& y : tb) {
      if (Apart(x.lo, x.hi, y.lo, y.hi)) continue;
      if (TestTrianglesIntersect(x.p[0], x.p[1], x.p[2], y.p[0], y.p[1], y.p[2])) return true;
    }
  }
  return false;
}

}  // namespace pelm
