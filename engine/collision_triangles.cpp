#include "engine/collision_triangles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/drawn_pose.h"
#include "engine/surface.h"
#include "platform/gpukit/math.h"

namespace pelm {

namespace {

// Triangles per leaf of the tree: few enough that a query tests little beyond what it reaches.
constexpr int kLeafSize = 4;

float Axis(const Vector3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

}  // namespace

bool TriangleSet::Bounds::Overlaps(const float qlo[3], const float qhi[3]) const {
  return !(hi[0] < qlo[0] || lo[0] > qhi[0] || hi[1] < qlo[1] || lo[1] > qhi[1] || hi[2] < qlo[2] || lo[2] > qhi[2]);
}

void TriangleSet::Bounds::Merge(const Bounds& b) {
  for (int a = 0; a < 3; ++a) {
    lo[a] = std::min(lo[a], b.lo[a]);
    hi[a] = std::max(hi[a], b.hi[a]);
  }
}

TriangleSet::Source TriangleSet::SourceOf(Surface* surface) {
  Source s;
  s.surface = surface;
  if (surface->vertex_buffer != nullptr) {
    s.vertex_serial = surface->vertex_buffer->serial();
    s.vertex_writes = surface->vertex_buffer->write_count();
  }
  if (surface->index_buffer != nullptr) {
    s.index_serial = surface->index_buffer->serial();
    s.index_writes = surface->index_buffer->write_count();
  }
  s.vertex_count = surface->vertex_count;
  s.triangle_count = surface->triangle_count;
  return s;
}

void TriangleSet::Update(Entity* entity, Surface* surface, const Matrix4& world) {
  bool had_tree = false;
  if (PosedSkeleton(entity) != nullptr) {
    ReadDrawn(entity, surface);
    read_ = false;
    Place(IdentityMatrix());
    placed_ = false;
  } else {
    const Source now = SourceOf(surface);
    if (!read_ || !(now == source_)) {
      Read(surface);
      source_ = now;
      read_ = true;
      placed_ = false;
    }
    if (placed_ && std::memcmp(&world_, &world, sizeof(Matrix4)) == 0) return;
    had_tree = placed_;
    Place(world);
    world_ = world;
    placed_ = true;
  }
  if (triangles_.empty()) {
    nodes_.clear();
  } else if (had_tree && !nodes_.empty()) {
    // The same triangles moved together: the tree's grouping still holds, only its bounds move.
    Refit();
  } else {
    order_.resize(triangles_.size());
    for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<int>(i);
    nodes_.clear();
    nodes_.reserve(2 * triangles_.size() / kLeafSize + 2);
    BuildNode(0, static_cast<int>(order_.size()));
  }
}

namespace {

// The corners of every triangle whose three indices name vertices of the surface, with the
// triangles' numbers; `position` gives vertex i.
template <class Position>
void GatherCorners(const Triangle* list, int triangles, int vertices, Position position, std::vector<Vector3>* corners,
                   std::vector<int>* numbers) {
  for (int i = 0; i < triangles; ++i) {
    const Triangle& tri = list[i];
    if (tri.i0 >= vertices || tri.i1 >= vertices || tri.i2 >= vertices) continue;
    corners->push_back(position(tri.i0));
    corners->push_back(position(tri.i1));
    corners->push_back(position(tri.i2));
    numbers->push_back(i);
  }
}

}  // namespace

void TriangleSet::Read(Surface* surface) {
  corners_.clear();
  numbers_.clear();
  if (surface->triangle_count <= 0 || surface->vertex_count <= 0 || surface->vertex_buffer == nullptr ||
      surface->index_buffer == nullptr)
    return;
  const Vertex* vertices = surface->LockVB(pgpu::D3DLOCK_READONLY);
  const Triangle* list = surface->LockIB(pgpu::D3DLOCK_READONLY);
  GatherCorners(
      list, surface->triangle_count, surface->vertex_count,
      [&](std::uint16_t i) {
        Vector3 model;
        model.Set(vertices[i].x, vertices[i].y, vertices[i].z);
        return model;
      },
      &corners_, &numbers_);
  surface->UnlockVB();
  surface->UnlockIB();
}

void TriangleSet::ReadDrawn(Entity* entity, Surface* surface) {
  corners_.clear();
  numbers_.clear();
  if (surface->triangle_count <= 0 || surface->index_buffer == nullptr) return;
  const DrawnPose pose(entity, surface);
  if (pose.count() <= 0) return;
  const Triangle* list = surface->LockIB(pgpu::D3DLOCK_READONLY);
  GatherCorners(
      list, surface->triangle_count, pose.count(),
      [&](std::uint16_t i) {
        const Vector3 p = pose[i];
        Vector3 snapped;
        snapped.Set(p.x, p.y, p.z);
        return snapped;
      },
      &corners_, &numbers_);
  surface->UnlockIB();
}

void TriangleSet::Place(const Matrix4& world) {
  triangles_.resize(numbers_.size());
  triangle_bounds_.resize(numbers_.size());
  longest_edge_ = 0;
  for (std::size_t i = 0; i < numbers_.size(); ++i) {
    WorldTriangle& w = triangles_[i];
    pgpukit::Vec3TransformCoord(&w.k0, &corners_[3 * i], &world);
    pgpukit::Vec3TransformCoord(&w.k1, &corners_[3 * i + 1], &world);
    pgpukit::Vec3TransformCoord(&w.k2, &corners_[3 * i + 2], &world);
    w.e1 = w.k1.Sub(w.k0);
    w.e2 = w.k2.Sub(w.k0);
    w.index = numbers_[i];
    Bounds& b = triangle_bounds_[i];
    for (int a = 0; a < 3; ++a) {
      b.lo[a] = std::min({Axis(w.k0, a), Axis(w.k1, a), Axis(w.k2, a)});
      b.hi[a] = std::max({Axis(w.k0, a), Axis(w.k1, a), Axis(w.k2, a)});
      longest_edge_ = std::max(longest_edge_, b.hi[a] - b.lo[a]);
    }
  }
}

int TriangleSet::BuildNode(int first, int count) {
  const int at = static_cast<int>(nodes_.size());
  nodes_.emplace_back();
  Bounds b = triangle_bounds_[static_cast<std::size_t>(order_[static_cast<std::size_t>(first)])];
  for (int i = first + 1; i < first + count; ++i)
    b.Merge(triangle_bounds_[static_cast<std::size_t>(order_[static_cast<std::size_t>(i)])]);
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
  Node& node = nodes_[static_cast<std::size_t>(at)];
  node.first = left;
  node.count = 0;
  node.second = right;
  return at;
}

void TriangleSet::Refit() {
  for (std::size_t n = nodes_.size(); n-- > 0;) {
    Node& node = nodes_[n];
    if (node.count > 0) {
      node.bounds = triangle_bounds_[static_cast<std::size_t>(order_[static_cast<std::size_t>(node.first)])];
      for (int i = node.first + 1; i < node.first + node.count; ++i)
        node.bounds.Merge(triangle_bounds_[static_cast<std::size_t>(order_[static_cast<std::size_t>(i)])]);
    } else {
      node.bounds = nodes_[static_cast<std::size_t>(node.first)].bounds;
      node.bounds.Merge(nodes_[static_cast<std::size_t>(node.second)].bounds);
    }
  }
}

void TriangleSet::Near(const Vector3& centre, float radius, int after, std::vector<int>* out) const {
  out->clear();
  if (nodes_.empty()) return;
  float qlo[3], qhi[3];
  Query(centre, radius, qlo, qhi);
  // A median split keeps the tree about log2(n / leaf) deep, far inside the stack.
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
    stack[depth++] = node.second;
    stack[depth++] = node.first;
  }
  std::sort(out->begin(), out->end());
}

const std::vector<TriangleSet>& PolygonCache::For(Entity* entity, const std::vector<Surface*>& surfaces,
                                                  const Matrix4& world) {
  Entry& entry = entries_[entity];
  if (entry.pass == pass_ && entry.sets.size() == surfaces.size() &&
      std::memcmp(&entry.world, &world, sizeof(Matrix4)) == 0)
    return entry.sets;
  entry.pass = pass_;
  entry.world = world;
  // A set follows its surface's place in the list; a surface that changed place is read again.
  if (entry.sets.size() != surfaces.size()) entry.sets.resize(surfaces.size());
  for (std::size_t i = 0; i < surfaces.size(); ++i) entry.sets[i].Update(entity, surfaces[i], world);
  return entry.sets;
}

}  // namespace pelm
