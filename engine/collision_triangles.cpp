#include "engine/collision_triangles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/surface.h"
#include "platform/gpukit/math.h"

namespace pelm {

namespace {

// Triangles per leaf of the tree: few enough that a query tests little beyond what it reaches.
constexpr int kLeafSize = 4;

float Axis(const Vector3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

}  // namespace

bool TriangleSet::Bounds::Overlaps(const float qlo[3], const float qhi[3]) const {
  return !(hi[0] < qlo[0] || lo[0] > qhi[0] || hi[1] < qlo[1] || lo[1] > qhi[1] || hi[2] < qlo[2] ||
           lo[2] > qhi[2]);
}

void TriangleSet::Build(Surface* surface, const Matrix4& world) {
  triangles_.clear();
  triangle_bounds_.clear();
  order_.clear();
  nodes_.clear();
  longest_edge_ = 0;
  if (surface->triangle_count <= 0 || surface->vertex_count <= 0 || surface->vertex_buffer == nullptr ||
      surface->index_buffer == nullptr)
    return;
  const Vertex* vertices = surface->LockVB();
  const Triangle* list = surface->LockIB();
  const int count = surface->vertex_count;
  auto place = [&](std::uint16_t i) {
    Vector3 model;
    model.Set(vertices[i].x, vertices[i].y, vertices[i].z);
    Vector3 out;
    pgpukit::Vec3TransformCoord(&out, &model, &world);
    return out;
  };
  for (int i = 0; i < surface->triangle_count; ++i) {
    const Triangle& tri = list[i];
    if (tri.i0 >= count || tri.i1 >= count || tri.i2 >= count) continue;
    WorldTriangle w;
    w.k0 = place(tri.i0);
    w.k1 = place(tri.i1);
    w.k2 = place(tri.i2);
    w.e1 = w.k1.Sub(w.k0);
    w.e2 = w.k2.Sub(w.k0);
    Vector3 n;
    pgpukit::Vec3Cross(&n, &w.e1, &w.e2);
    if (!(pgpukit::Vec3Length(&n) > 0)) continue;
    w.index = i;
    Bounds b;
    for (int a = 0; a < 3; ++a) {
      b.lo[a] = std::min({Axis(w.k0, a), Axis(w.k1, a), Axis(w.k2, a)});
      b.hi[a] = std::max({Axis(w.k0, a), Axis(w.k1, a), Axis(w.k2, a)});
      longest_edge_ = std::max(longest_edge_, b.hi[a] - b.lo[a]);
    }
    triangles_.push_back(w);
    triangle_bounds_.push_back(b);
  }
  surface->UnlockVB();
  surface->UnlockIB();
  if (triangles_.empty()) return;
  order_.resize(triangles_.size());
  for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<int>(i);
  nodes_.reserve(2 * triangles_.size() / kLeafSize + 2);
  BuildNode(0, static_cast<int>(order_.size()));
}

int TriangleSet::BuildNode(int first, int count) {
  const int at = static_cast<int>(nodes_.size());
  nodes_.emplace_back();
  Bounds b = triangle_bounds_[static_cast<std::size_t>(order_[static_cast<std::size_t>(first)])];
  for (int i = first + 1; i < first + count; ++i) {
    const Bounds& t = triangle_bounds_[static_cast<std::size_t>(order_[static_cast<std::size_t>(i)])];
    for (int a = 0; a < 3; ++a) {
      b.lo[a] = std::min(b.lo[a], t.lo[a]);
      b.hi[a] = std::max(b.hi[a], t.hi[a]);
    }
  }
  nodes_[static_cast<std::size_t>(at)].bounds = b;
  if (count <= kLeafSize) {
    nodes_[static_cast<std::size_t>(at)].first = first;
    nodes_[static_cast<std::size_t>(at)].count = count;
    return at;
  }
  // Split at the median of the triangles' centres along the longest side.
  int axis = 0;
  for (int a = 1; a < 3; ++a)
    if (b.hi[a] - b.lo[a] > b.hi[axis] - b.lo[axis]) axis = a;
  const int half = count / 2;
  auto centre = [&](int t) {
    const Bounds& tb = triangle_bounds_[static_cast<std::size_t>(t)];
    return tb.lo[axis] + tb.hi[axis];
  };
  std::nth_element(order_.begin() + first, order_.begin() + first + half, order_.begin() + first + count,
                   [&](int l, int r) { return centre(l) < centre(r); });
  const int left = BuildNode(first, half);
  const int right = BuildNode(first + half, count - half);
  nodes_[static_cast<std::size_t>(at)].first = left;
  nodes_[static_cast<std::size_t>(at)].count = 0;
  nodes_[static_cast<std::size_t>(at)].second = right;
  return at;
}

void TriangleSet::Near(const Vector3& centre, float radius, int after, std::vector<int>* out) const {
  out->clear();
  if (nodes_.empty()) return;
  // Wider than the sphere by more than the rounding of the distance test can reach, so that no
  // triangle the full walk would hit is left out.
  const float reach = std::fabs(radius) + 0.001f * (std::fabs(radius) + longest_edge_) + 1e-5f;
  const float qlo[3] = {centre.x - reach, centre.y - reach, centre.z - reach};
  const float qhi[3] = {centre.x + reach, centre.y + reach, centre.z + reach};
  int stack[64];
  int depth = 0;
  stack[depth++] = 0;
  while (depth > 0) {
    const Node& node = nodes_[static_cast<std::size_t>(stack[--depth])];
    if (!node.bounds.Overlaps(qlo, qhi)) continue;
    if (node.count > 0) {
      for (int i = node.first; i < node.first + node.count; ++i) {
        const int t = order_[static_cast<std::size_t>(i)];
        if (t > after && triangle_bounds_[static_cast<std::size_t>(t)].Overlaps(qlo, qhi)) out->push_back(t);
      }
      continue;
    }
    // A median split keeps the tree about log2(n / leaf) deep, far inside the stack.
    stack[depth++] = node.second;
    stack[depth++] = node.first;
  }
  std::sort(out->begin(), out->end());
}

const std::vector<TriangleSet>& PolygonCache::For(Entity* entity, const std::vector<Surface*>& surfaces,
                                                  const Matrix4& world) {
  Entry& entry = entries_[entity];
  if (entry.pass == pass_ && std::memcmp(&entry.world, &world, sizeof(Matrix4)) == 0 && entry.surfaces == surfaces)
    return entry.sets;
  entry.pass = pass_;
  entry.world = world;
  entry.surfaces = surfaces;
  entry.sets.resize(surfaces.size());
  for (std::size_t i = 0; i < surfaces.size(); ++i) entry.sets[i].Build(surfaces[i], world);
  return entry.sets;
}

}  // namespace pelm
