#include "engine/collision_meshes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/collision_geometry.h"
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

// The mesh's triangles in world space with their bounds; triangles naming a vertex past the
// array are left out.
std::vector<Corners> WorldTriangles(Mesh* mesh, float* lo, float* hi) {
  std::vector<float> positions;
  std::vector<int> indices;
  int base = 0;
  const bool with_children = mesh->standalone != 0;
  MeshGatherVertices(mesh, &positions, with_children);
  MeshGatherIndices(mesh, &indices, &base, with_children);
  const Matrix4& world = mesh->GetWorldMatrix();
  const int vertex_count = static_cast<int>(positions.size() / 3);
  std::vector<Corners> out;
  out.reserve(indices.size() / 3);
  for (int a = 0; a < 3; ++a) lo[a] = hi[a] = 0;
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    Corners c;
    bool inside = true;
    for (int k = 0; k < 3; ++k) {
      const int v = indices[i + static_cast<std::size_t>(k)];
      if (v < 0 || v >= vertex_count) {
        inside = false;
        break;
      }
      const Vector3 model(positions[3 * static_cast<std::size_t>(v)], positions[3 * static_cast<std::size_t>(v) + 1],
                          positions[3 * static_cast<std::size_t>(v) + 2]);
      pgpukit::Vec3TransformCoord(&c.p[k], &model, &world);
    }
    if (!inside) continue;
    for (int a = 0; a < 3; ++a) {
      c.lo[a] = std::min({Axis(c.p[0], a), Axis(c.p[1], a), Axis(c.p[2], a)});
      c.hi[a] = std::max({Axis(c.p[0], a), Axis(c.p[1], a), Axis(c.p[2], a)});
      lo[a] = out.empty() ? c.lo[a] : std::min(lo[a], c.lo[a]);
      hi[a] = out.empty() ? c.hi[a] : std::max(hi[a], c.hi[a]);
    }
    out.push_back(c);
  }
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
