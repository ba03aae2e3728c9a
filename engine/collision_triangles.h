// A surface's triangles as the polygon collisions see them: in world space, with the edges the
// sphere test takes, and a bounding-volume tree over them so that a sphere is tested only
// against the triangles it can reach. The answers are those of walking every triangle in
// order: a query hands back, in ascending triangle order, every triangle whose bounds come
// near the sphere, and after a push the walk asks again from the triangle that pushed.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/math.h"

namespace pelm {

class Entity;
class Surface;

struct WorldTriangle {
  Vector3 k0, k1, k2;  // corners in world space
  Vector3 e1, e2;      // k1 - k0 and k2 - k0
  int index = 0;       // in the surface's triangle list
};

class TriangleSet {
 public:
  // The surface's triangles placed by `world`. Triangles without area and triangles naming a
  // vertex past the surface's vertices are left out; a surface without buffers has none.
  void Build(Surface* surface, const Matrix4& world);
  const std::vector<WorldTriangle>& triangles() const { return triangles_; }
  // Positions in triangles() of the triangles past position `after` (-1 for all) whose bounds
  // come within reach of the sphere, ascending. `out` is emptied first.
  void Near(const Vector3& centre, float radius, int after, std::vector<int>* out) const;

 private:
  struct Bounds {
    float lo[3], hi[3];
    bool Overlaps(const float qlo[3], const float qhi[3]) const;
  };
  struct Node {
    Bounds bounds;
    int first = 0;  // leaf: first entry of order_; inner: the first child's node
    int count = 0;  // leaf: entries; inner: 0
    int second = 0;  // inner: the second child's node
  };
  int BuildNode(int first, int count);

  std::vector<WorldTriangle> triangles_;
  std::vector<Bounds> triangle_bounds_;
  std::vector<int> order_;  // triangle positions grouped by leaf
  std::vector<Node> nodes_;
  float longest_edge_ = 0;
};

// The triangle sets of the destinations one collision pass has tested, built on the first test
// of each destination in the pass and again whenever its world matrix or its surfaces changed
// since; storage is kept from pass to pass.
class PolygonCache {
 public:
  // Starts a pass: everything built before is stale.
  void BeginPass() { ++pass_; }
  // The sets of `entity`'s surfaces in order, placed by `world`.
  const std::vector<TriangleSet>& For(Entity* entity, const std::vector<Surface*>& surfaces, const Matrix4& world);
  void Forget(Entity* entity) { entries_.erase(entity); }
  void Clear() { entries_.clear(); }

 private:
  struct Entry {
    std::uint64_t pass = 0;
    Matrix4 world;
    std::vector<Surface*> surfaces;
    std::vector<TriangleSet> sets;
  };
  std::unordered_map<Entity*, Entry> entries_;
  std::uint64_t pass_ = 1;
};

}  // namespace pelm
