// A surface's triangles as the polygon collisions see them: in world space, with the edges the
// sphere test takes, and a bounding-volume tree over them so that a sphere is tested only
// against the triangles it can reach. The answers are those of walking every triangle in
// order: a query hands back, in ascending triangle order, every triangle whose bounds come
// near the sphere, and after a push the walk asks again from the triangle that pushed.
//
// The sets live from update to update: a surface whose buffers were not written since and
// whose entity has not moved is not read again; one whose entity moved is placed again and its
// tree refitted; one whose buffers changed is read and its tree built anew. A posed skinned
// mesh's surfaces are read as drawn (engine/drawn_pose.h), already in world space, at every
// update, since their pose moves without a write to their buffers.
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
  // Up to date with `entity`'s surface as drawn: its buffers placed by `world`, or its skinned
  // pose. Triangles naming a vertex past the surface's vertices are left out; a surface without
  // buffers has none.
  void Update(Entity* entity, Surface* surface, const Matrix4& world);
  const std::vector<WorldTriangle>& triangles() const { return triangles_; }
  // Positions in triangles() of the triangles past position `after` (-1 for all) whose bounds
  // come within reach of the sphere, ascending. `out` is emptied first.
  void Near(const Vector3& centre, float radius, int after, std::vector<int>* out) const;
  // Whether any triangle's bounds come within reach of the sphere: the first step of Near.
  bool Reaches(const Vector3& centre, float radius) const {
    if (nodes_.empty()) return false;
    float qlo[3], qhi[3];
    Query(centre, radius, qlo, qhi);
    return nodes_[0].bounds.Overlaps(qlo, qhi);
  }

 private:
  struct Bounds {
    float lo[3], hi[3];
    bool Overlaps(const float qlo[3], const float qhi[3]) const;
    void Merge(const Bounds& b);
  };
  struct Node {
    Bounds bounds;
    int first = 0;   // leaf: first entry of order_; inner: the first child's node
    int count = 0;   // leaf: entries; inner: 0
    int second = 0;  // inner: the second child's node
  };
  // What the surface's geometry was read from: buffers are told apart by serial and writes.
  struct Source {
    Surface* surface = nullptr;
    std::uint64_t vertex_serial = 0, vertex_writes = 0, index_serial = 0, index_writes = 0;
    int vertex_count = 0, triangle_count = 0;
    bool operator==(const Source&) const = default;
  };
  static Source SourceOf(Surface* surface);
  // The box a query for the sphere searches: wider than the sphere by more than the rounding of
  // the distance test can reach, so that no triangle the full walk would hit is left out.
  void Query(const Vector3& centre, float radius, float qlo[3], float qhi[3]) const {
    const float r = radius < 0 ? -radius : radius;
    const float reach = r + 0.001f * (r + longest_edge_) + 1e-5f;
    qlo[0] = centre.x - reach, qlo[1] = centre.y - reach, qlo[2] = centre.z - reach;
    qhi[0] = centre.x + reach, qhi[1] = centre.y + reach, qhi[2] = centre.z + reach;
  }
  // The corners: in the model's space from the vertex buffer, or in world space as drawn.
  void Read(Surface* surface);
  void ReadDrawn(Entity* entity, Surface* surface);
  void Place(const Matrix4& world);
  int BuildNode(int first, int count);
  void Refit();

  bool read_ = false;
  Source source_;
  bool placed_ = false;
  Matrix4 world_;
  // Model-space corners (with the snap) and triangle numbers of the triangles kept.
  std::vector<Vector3> corners_;
  std::vector<int> numbers_;
  std::vector<WorldTriangle> triangles_;
  std::vector<Bounds> triangle_bounds_;
  std::vector<int> order_;   // triangle positions grouped by leaf
  std::vector<Node> nodes_;  // parents before their children
  float longest_edge_ = 0;
};

// The triangle sets of the destinations the collision passes test, by entity.
class PolygonCache {
 public:
  // Starts a collision pass. Within a pass no buffer is written, so an entity's sets checked
  // once in it stay good while the entity keeps its place.
  void BeginPass() { ++pass_; }
  // The sets of `entity`'s surfaces in order, placed by `world`.
  const std::vector<TriangleSet>& For(Entity* entity, const std::vector<Surface*>& surfaces, const Matrix4& world);
  void Forget(Entity* entity) { entries_.erase(entity); }
  void Clear() { entries_.clear(); }

 private:
  struct Entry {
    std::uint64_t pass = 0;
    Matrix4 world;
    std::vector<TriangleSet> sets;
  };
  std::unordered_map<Entity*, Entry> entries_;
  std::uint64_t pass_ = 1;
};

}  // namespace pelm
