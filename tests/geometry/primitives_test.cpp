// Primitive geometry: counts from the shapes' own construction, faces that wind clockwise seen
// from outside with normals that agree, closed solids, opaque white vertices.
#include <map>
#include <tuple>

#include "geometry_fixture.h"

namespace geometry_test {
namespace {

enum class Shape { kCube, kSphere, kCone, kCylinder };

struct Case {
  const char* name;
  Shape shape;
  int segments;
  int solid;
  int vertices;
  int triangles;
  bool closed;
  // Faces and corner normals point outwards (a two-segment cone is flat; the cap rims of a
  // cone keep the side's normals, which only must not point inwards).
  bool convex = true;
  bool cap_rims = false;
  // The cone's apex is one vertex for all side faces and keeps the last one's normal.
  int shared_corner = -1;
};

// Counts from the shapes: a sphere of s segments has 2s columns, two pole fans of 2s vertices,
// s - 1 rings of 2s + 1 vertices (the seam repeated) and two triangles per column and band but
// one at each pole; a cone has the apex, s ring vertices and the seam vertex, plus s + 1 cap
// vertices; a cylinder has s + 1 columns of two, twice over when solid, plus two cap centres.
const Case kCases[] = {
    {"cube", Shape::kCube, 0, 0, 24, 12, true},
    {"sphere8", Shape::kSphere, 8, 0, 2 * 16 + 7 * 17, 2 * 16 * 7, true},
    {"sphere_clamped", Shape::kSphere, 0, 0, 13, 8, true},
    {"sphere_negative", Shape::kSphere, -4, 0, 13, 8, true},
    {"sphere3", Shape::kSphere, 3, 0, 2 * 6 + 2 * 7, 2 * 6 * 2, true},
    {"cone2_open", Shape::kCone, 2, 0, 4, 2, false, false},
    {"cone2_solid", Shape::kCone, 2, 5, 7, 4, false, false},
    {"cone12_solid", Shape::kCone, 12, 1, 12 + 2 + 13, 24, true, true, false, 0},
    {"cylinder8_open", Shape::kCylinder, 8, 0, 18, 16, false},
    {"cylinder8_solid", Shape::kCylinder, 8, 1, 38, 32, true},
};

PHandle Build(const Case& c) {
  switch (c.shape) {
    case Shape::kCube: return pCreateCube(0);
    case Shape::kSphere: return pCreateSphere(c.segments, 0);
    case Shape::kCone: return pCreateCone(c.segments, c.solid, 0);
    case Shape::kCylinder: return pCreateCylinder(c.segments, c.solid, 0);
  }
  return 0;
}

using Key = std::tuple<long, long, long>;
Key KeyOf(V p) {
  return {std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4)};
}

class Primitives : public Graphics {};

TEST_F(Primitives, CountsWindingNormalsAndClosure) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PHandle mesh = Build(c);
    ASSERT_EQ(MeshOf(mesh)->surfaces.size(), 1u);
    pelm::Surface* s = SurfaceOf(mesh);
    ASSERT_EQ(s->vertex_count, c.vertices);
    ASSERT_EQ(s->triangle_count, c.triangles);
    std::vector<pelm::Vertex> v = Vertices(s);
    std::vector<pelm::Triangle> t = Triangles(s);

    for (const pelm::Vertex& vertex : v) {
      EXPECT_EQ(vertex.colour, 0xFFFFFFFFu);
      EXPECT_EQ(vertex.u1, vertex.u0);
      EXPECT_EQ(vertex.v1, vertex.v0);
    }
    // Every shape is convex around the origin: the face normal from the winding (clockwise
    // seen from outside, left-handed) points away from it, and every corner's normal agrees.
    std::map<std::pair<Key, Key>, int> directed_edges;
    for (const pelm::Triangle& tri : t) {
      const std::uint16_t corner[3] = {tri.i0, tri.i1, tri.i2};
      V p[3];
      for (int k = 0; k < 3; ++k) p[k] = Position(v.at(corner[k]));
      V n = Cross(p[1] - p[0], p[2] - p[0]);
      V centroid{(p[0].x + p[1].x + p[2].x) / 3, (p[0].y + p[1].y + p[2].y) / 3, (p[0].z + p[1].z + p[2].z) / 3};
      if (c.convex) {
        EXPECT_GT(Dot(n, centroid), 0.0);
        for (std::uint16_t k : corner) {
          if (k == c.shared_corner) continue;
          if (c.cap_rims)
            EXPECT_GE(Dot(n, Normal(v[k])), -1e-6);
          else
            EXPECT_GT(Dot(n, Normal(v[k])), 0.0);
        }
      }
      for (int k = 0; k < 3; ++k) ++directed_edges[{KeyOf(p[k]), KeyOf(p[(k + 1) % 3])}];
    }
    // Closed: each edge (by position, across seams) is walked once each way.
    if (c.closed) {
      for (const auto& [edge, count] : directed_edges) {
        EXPECT_EQ(count, 1);
        auto back = directed_edges.find({edge.second, edge.first});
        EXPECT_TRUE(back != directed_edges.end() && back->second == 1);
      }
    }
  }
}

TEST_F(Primitives, SphereNormalsArePositionsAndCubeUnitFaces) {
  for (const pelm::Vertex& v : Vertices(SurfaceOf(pCreateSphere(6, 0)))) {
    EXPECT_FLOAT_EQ(v.nx, v.x);
    EXPECT_FLOAT_EQ(v.ny, v.y);
    EXPECT_FLOAT_EQ(v.nz, v.z);
    EXPECT_NEAR(Dot(Position(v), Position(v)), 1.0, 1e-5);
  }
  pelm::Surface* cube = SurfaceOf(pCreateCube(0));
  EXPECT_NEAR(cube->BoxMin().x, -1, 1e-6);
  EXPECT_NEAR(cube->BoxMax().z, 1, 1e-6);
  EXPECT_NEAR(cube->Radius(), std::sqrt(3.0), 1e-5);
  // Surfaces built take the ambient colour in force.
  EXPECT_FLOAT_EQ(cube->material.Ambient.r, 0.5f);
}

// Caps are lit as flat discs: every cap vertex, rim or centre, faces straight up or down.
TEST_F(Primitives, CylinderCapsFaceUpAndDown) {
  std::vector<pelm::Vertex> v = Vertices(SurfaceOf(pCreateCylinder(8, 1, 0)));
  ASSERT_EQ(v.size(), 38u);
  for (std::size_t i = 18; i < v.size(); ++i) {
    EXPECT_EQ(v[i].nx, 0.0f) << i;
    EXPECT_EQ(v[i].ny, v[i].y > 0 ? 1.0f : -1.0f) << i;
    EXPECT_EQ(v[i].nz, 0.0f) << i;
  }
  for (std::size_t i = 0; i < 18; ++i) EXPECT_EQ(v[i].ny, 0.0f) << "side " << i;
}

// 16-bit indices reach 65536 vertices: finer spheres are built at the finest that fits, and
// every index names a vertex.
TEST_F(Primitives, SpheresBeyondSixteenBitIndicesAreCappedNotGarbled) {
  pelm::Surface* s = SurfaceOf(pCreateSphere(200, 0));
  EXPECT_EQ(s->vertex_count, 2 * 180 * 180 + 3 * 180 - 1);
  EXPECT_LE(s->vertex_count, 65536);
  for (const pelm::Triangle& t : Triangles(s)) {
    EXPECT_LT(t.i0, s->vertex_count);
    EXPECT_LT(t.i1, s->vertex_count);
    ASSERT_LT(t.i2, s->vertex_count);
  }
}

TEST_F(Primitives, CylinderSeamTakesBothEndsOfTheTexture) {
  std::vector<pelm::Vertex> v = Vertices(SurfaceOf(pCreateCylinder(8, 0, 0)));
  EXPECT_FLOAT_EQ(v[0].u0, 1.0f);
  EXPECT_FLOAT_EQ(v[16].u0, 0.0f);
  EXPECT_NEAR(v[16].x, v[0].x, 1e-5);
  EXPECT_NEAR(v[16].z, v[0].z, 1e-5);
}

TEST_F(Primitives, BuilderOnAMeshWithGeometryChangesNothing) {
  PHandle cube = pCreateCube(0);
  MeshOf(cube)->CreateSphere(8);
  EXPECT_EQ(MeshOf(cube)->surfaces.size(), 1u);
  EXPECT_EQ(SurfaceOf(cube)->vertex_count, 24);
}

}  // namespace
}  // namespace geometry_test
