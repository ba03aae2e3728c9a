// The flat position, normal and index arrays of a mesh tree: their order, global indices, the
// cache, the write-back walks and the rebuild from arrays.
#include <array>
#include <vector>

#include "surfaces_fixture.h"

namespace surfaces_test {
namespace {

// A model-like tree, in creation (child) order:
//   root (standalone): a (4 vertices, 2 triangles), an empty surface, b (3, 1)
//     inner: c (4, 2)
//       inner: d (3, 1)
//     standalone child: never part of the root's arrays
//     inner camera, no surfaces
//       inner: e (2, 1)
// Vertex i of surface k (a = 1 ... e = 5) sits at (k, i, -k * i).
struct Tree {
  PHandle root, inner, a, empty, b, c, d, e;
};

PHandle Filled(PHandle entity, int k, int vertices, std::vector<std::array<int, 3>> triangles) {
  PHandle s = pCreateSurface(entity, 0);
  for (int i = 0; i < vertices; ++i) pAddVertex(s, float(k), float(i), float(-k * i), 0, 0, 0);
  for (const auto& t : triangles) pAddTriangle(s, t[0], t[1], t[2]);
  return s;
}

PHandle Inner(PHandle parent) {
  PHandle child = pCreateMesh(parent);
  reinterpret_cast<pelm::Entity*>(child)->standalone = 0;
  return child;
}

Tree MakeTree() {
  Tree t{};
  t.root = pCreateMesh(0);
  t.a = Filled(t.root, 1, 4, {{0, 1, 2}, {3, 2, 1}});
  t.empty = pCreateSurface(t.root, 0);
  t.b = Filled(t.root, 2, 3, {{2, 0, 1}});
  t.inner = Inner(t.root);
  t.c = Filled(t.inner, 3, 4, {{1, 2, 3}, {0, 3, 2}});
  t.d = Filled(Inner(t.inner), 4, 3, {{0, 2, 1}});
  Filled(pCreateMesh(t.root), 9, 5, {{0, 1, 2}});
  PHandle camera = pCreateCamera(t.root);
  reinterpret_cast<pelm::Entity*>(camera)->standalone = 0;
  t.e = Filled(Inner(camera), 5, 2, {{1, 0, 1}});
  return t;
}

// The flat arrays written out by hand: surfaces a, b, c, d, e with vertex bases 0, 4, 7, 11, 14.
const std::vector<float> kPositions = {
    1, 0, 0,  1, 1, -1, 1, 2, -2, 1, 3, -3,   // a
    2, 0, 0,  2, 1, -2, 2, 2, -4,             // b
    3, 0, 0,  3, 1, -3, 3, 2, -6, 3, 3, -9,   // c
    4, 0, 0,  4, 1, -4, 4, 2, -8,             // d
    5, 0, 0,  5, 1, -5,                       // e
};
const std::vector<int> kIndices = {
    0,  1,  2,  3,  2,  1,   // a
    6,  4,  5,               // b + 4
    8,  9,  10, 7,  10, 9,   // c + 7
    11, 13, 12,              // d + 11
    15, 14, 15,              // e + 14
};

class FlatArrays : public Graphics {};

TEST_F(FlatArrays, AStandaloneTreeListsItsInnerNodesInOrder) {
  Tree t = MakeTree();
  ASSERT_EQ(pGetMeshVBSize(t.root), 16);
  ASSERT_EQ(pGetMeshIBSize(t.root), 7);
  const float* positions = pGetMeshVB(t.root);
  const int* indices = pGetMeshIB(t.root);
  EXPECT_EQ(std::vector<float>(positions, positions + 48), kPositions);
  EXPECT_EQ(std::vector<int>(indices, indices + 21), kIndices);
  // Asked for an inner node, the gathers give its own surfaces alone.
  EXPECT_EQ(pGetMeshVBSize(t.inner), 4);
  EXPECT_EQ(pGetMeshIBSize(t.inner), 2);
  const float* own = pGetMeshVB(t.inner);
  EXPECT_EQ(std::vector<float>(own, own + 12), std::vector<float>(kPositions.begin() + 21, kPositions.begin() + 33));
  const int* own_indices = pGetMeshIB(t.inner);
  EXPECT_EQ(std::vector<int>(own_indices, own_indices + 6), (std::vector<int>{1, 2, 3, 0, 3, 2}));
  // Kinds without surfaces give empty arrays.
  PHandle light = pCreateLight(1);
  EXPECT_EQ(pGetMeshVBSize(light), 0);
  EXPECT_EQ(pGetMeshIBSize(light), 0);
  pGetMeshVB(light);
  pDeleteMeshVB(light);
}

TEST_F(FlatArrays, TheCacheIsKeptUntilDeleted) {
  Tree t = MakeTree();
  const float* first = pGetMeshVB(t.root);
  const int* first_indices = pGetMeshIB(t.root);
  pVertexCoords(t.d, 2, 70, 80, 90);
  pAddTriangle(t.a, 3, 3, 3);
  EXPECT_EQ(pGetMeshVB(t.root), first);
  EXPECT_EQ(first[13 * 3], 4.0f);
  EXPECT_EQ(pGetMeshIB(t.root), first_indices);
  // The sizes are never cached.
  EXPECT_EQ(pGetMeshIBSize(t.root), 8);
  pDeleteMeshVB(t.root);
  pDeleteMeshIB(t.root);
  const float* fresh = pGetMeshVB(t.root);
  EXPECT_EQ(fresh[13 * 3], 70.0f);
  EXPECT_EQ(fresh[13 * 3 + 2], 90.0f);
  const int* fresh_indices = pGetMeshIB(t.root);
  // a's new triangle comes after its own two, and b's move up by one.
  EXPECT_EQ(fresh_indices[6], 3);
  EXPECT_EQ(fresh_indices[9], 6);
  // A second delete of nothing is harmless; freeing the entity frees its copies.
  pDeleteMeshVB(t.inner);
  pGetMeshVB(t.inner);
  pFreeEntity(t.root);
}

TEST_F(FlatArrays, UpdatesWriteBackThroughEveryInnerNode) {
  Tree t = MakeTree();
  const float width = pMeshWidth(t.root);
  std::vector<float> positions(kPositions);
  std::vector<float> normals(48);
  for (std::size_t k = 0; k < positions.size(); ++k) {
    positions[k] += 100;
    normals[k] = float(k);
  }
  pUpdateMeshVBPositions(t.root, positions.data());
  pUpdateMeshVBNormals(t.root, normals.data());
  struct {
    PHandle surface;
    int vertex, flat;
  } cases[] = {{t.a, 0, 0}, {t.a, 3, 3}, {t.b, 2, 6}, {t.c, 1, 8}, {t.d, 0, 11}, {t.e, 1, 15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flat);
    const std::size_t k = 3 * static_cast<std::size_t>(c.flat);
    EXPECT_EQ(pVertexX(c.surface, c.vertex), kPositions[k] + 100);
    EXPECT_EQ(pVertexZ(c.surface, c.vertex), kPositions[k + 2] + 100);
    EXPECT_EQ(pVertexNX(c.surface, c.vertex), float(k));
    EXPECT_EQ(pVertexNZ(c.surface, c.vertex), float(k + 2));
  }
  // The bounds follow the written positions: from the empty surface's origin to b, now at
  // x = 102.
  EXPECT_EQ(width, 2);
  EXPECT_EQ(pMeshWidth(t.root), 102);

  // Indices written back in global form land as local ones, each triangle reversed here.
  std::vector<int> reversed(kIndices);
  for (std::size_t j = 0; j < reversed.size(); j += 3) std::swap(reversed[j], reversed[j + 2]);
  pUpdateMeshIB(t.root, reversed.data());
  EXPECT_EQ(pTriangleVertex(t.a, 1, 0), 1);
  EXPECT_EQ(pTriangleVertex(t.b, 0, 0), 1);
  EXPECT_EQ(pTriangleVertex(t.c, 1, 2), 0);
  EXPECT_EQ(pTriangleVertex(t.e, 0, 1), 0);
  EXPECT_EQ(pTriangleVertex(t.e, 0, 2), 1);

  // From an inner node, an update reads what the gathers give for it: its own surfaces (c)
  // alone, so that an array of pGetMeshVBSize's length is never overrun.
  ASSERT_EQ(pGetMeshVBSize(t.inner), 4);
  const float from_inner[12] = {-1, -2, -3, 0, 0, 0, 0, 0, 0, -7, -8, -9};
  const float d_before = pVertexY(t.d, 0);
  pUpdateMeshVBPositions(t.inner, from_inner);
  EXPECT_EQ(pVertexY(t.c, 0), -2);
  EXPECT_EQ(pVertexZ(t.c, 3), -9);
  EXPECT_EQ(pVertexY(t.d, 0), d_before);
  EXPECT_EQ(pVertexX(t.e, 0), 105);
}

TEST_F(FlatArrays, RebuildingFromArraysFollowsTheVertexMap) {
  PHandle mesh = pCreateMesh(0);
  const Corner corners[] = {{0, 0, 0, 0.1f, 0.2f}, {1, 0, 0, 0.3f, 0.4f}, {2, 0, 0, 0.5f, 0.6f}};
  PHandle s = SurfaceWith(mesh, corners);
  const float colours[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  for (int i = 0; i < 3; ++i) pVertexColor(s, i, colours[i][0], colours[i][1], colours[i][2], 1);
  pAddTriangle(s, 0, 1, 2);

  const float positions[] = {0, 0, 0, 10, 0, 0, 0, 5, 0, 0, 0, 7};
  const float normals[] = {0, 0, -1, 0, 1, 0, 1, 0, 0, 0, -1, 0};
  const int map[] = {2, 0, 1, 7};  // the last names no old vertex
  const int indices[] = {0, 1, 2, 3, 2, 1};
  pSetMeshVNIB(mesh, positions, normals, indices, map, 4, 2);
  ASSERT_EQ(pCountVertices(s), 4);
  ASSERT_EQ(pCountTriangles(s), 2);
  struct {
    float red, green, blue, alpha, u;
  } expected[] = {{0, 0, 255, 255, 0.5f}, {255, 0, 0, 255, 0.1f}, {0, 255, 0, 255, 0.3f}, {255, 255, 255, 0, 0}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pVertexX(s, i), positions[3 * i]);
    EXPECT_EQ(pVertexY(s, i), positions[3 * i + 1]);
    EXPECT_EQ(pVertexZ(s, i), positions[3 * i + 2]);
    EXPECT_EQ(pVertexNY(s, i), normals[3 * i + 1]);
    EXPECT_EQ(pVertexRed(s, i), expected[i].red);
    EXPECT_EQ(pVertexGreen(s, i), expected[i].green);
    EXPECT_EQ(pVertexBlue(s, i), expected[i].blue);
    EXPECT_EQ(pVertexAlpha(s, i), expected[i].alpha);
    EXPECT_EQ(pVertexU(s, i, 0), expected[i].u);
  }
  for (int k = 0; k < 6; ++k) EXPECT_EQ(pTriangleVertex(s, k / 3, k % 3), indices[k]);
  // The bounds follow the new positions.
  EXPECT_FLOAT_EQ(pMeshWidth(mesh), 10);
  EXPECT_FLOAT_EQ(pMeshDepth(mesh), 7);

  // A surface without buffers starts every vertex from the defaults; counts of 0 leave none.
  PHandle other = pCreateMesh(0);
  PHandle empty = pCreateSurface(other, 0);
  pSetMeshVNIB(other, positions, normals, indices, map, 4, 2);
  EXPECT_EQ(pVertexX(empty, 1), 10);
  EXPECT_EQ(pVertexAlpha(empty, 0), 0);
  EXPECT_EQ(pTriangleVertex(empty, 1, 0), 3);
  pSetMeshVNIB(other, positions, normals, indices, map, 0, -1);
  EXPECT_EQ(pCountVertices(empty), 0);
  EXPECT_EQ(pCountTriangles(empty), 0);
  EXPECT_EQ(SurfaceOf(empty)->vertex_buffer, nullptr);
  EXPECT_EQ(SurfaceOf(empty)->index_buffer, nullptr);
  EXPECT_EQ(pMeshWidth(other), 0);
}

}  // namespace
}  // namespace surfaces_test
