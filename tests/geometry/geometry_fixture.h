// Graphics started as a host starts them, and the geometry of a surface read back.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/light.h"
#include "engine/mesh.h"
#include "engine/surface.h"
#include "engine/texture.h"
#include "pelm3d.h"
#include "support/scene.h"

namespace geometry_test {

struct V {
  double x, y, z;
  V operator-(const V& o) const { return {x - o.x, y - o.y, z - o.z}; }
  V operator+(const V& o) const { return {x + o.x, y + o.y, z + o.z}; }
};
inline double Dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V Cross(V a, V b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

inline pelm::Mesh* MeshOf(PHandle h) { return reinterpret_cast<pelm::Mesh*>(h); }
inline pelm::Surface* SurfaceOf(PHandle h, int i = 0) { return MeshOf(h)->surfaces.at(static_cast<std::size_t>(i)); }

// Copies of a surface's vertices and triangles.
inline std::vector<pelm::Vertex> Vertices(pelm::Surface* s) {
  std::vector<pelm::Vertex> out(static_cast<std::size_t>(s->vertex_count));
  pelm::Vertex* v = s->LockVB();
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = v[i];
  s->UnlockVB();
  return out;
}

inline std::vector<pelm::Triangle> Triangles(pelm::Surface* s) {
  std::vector<pelm::Triangle> out(static_cast<std::size_t>(s->triangle_count));
  pelm::Triangle* t = s->LockIB();
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = t[i];
  s->UnlockIB();
  return out;
}

inline V Position(const pelm::Vertex& v) { return {v.x, v.y, v.z}; }
inline V Normal(const pelm::Vertex& v) { return {v.nx, v.ny, v.nz}; }

using Graphics = pelm_test::HeadlessScene;

}  // namespace geometry_test
