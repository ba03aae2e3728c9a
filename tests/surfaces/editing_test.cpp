// Surfaces grown and edited one vertex and triangle at a time, read back through the getters;
// painting, finding and clearing; the reports of bad handles and indices.
#include <cmath>
#include <functional>
#include <string>

#include "engine/brush.h"
#include "surfaces_fixture.h"

namespace surfaces_test {
namespace {

class Editing : public Graphics {};

struct Read {
  float x, y, z, nx, ny, nz, u0, v0, u1, v1, r, g, b, a;
};
Read ReadVertex(PHandle s, int i) {
  return {pVertexX(s, i),    pVertexY(s, i),    pVertexZ(s, i),     pVertexNX(s, i),   pVertexNY(s, i),
          pVertexNZ(s, i),   pVertexU(s, i, 0), pVertexV(s, i, 0),  pVertexU(s, i, 1), pVertexV(s, i, 1),
          pVertexRed(s, i),  pVertexGreen(s, i), pVertexBlue(s, i), pVertexAlpha(s, i)};
}
void ExpectEqual(const Read& got, const Read& want, int index) {
  SCOPED_TRACE("vertex " + std::to_string(index));
  const float g[] = {got.x, got.y, got.z, got.nx, got.ny, got.nz, got.u0, got.v0, got.u1, got.v1, got.r, got.g, got.b, got.a};
  const float w[] = {want.x,  want.y,  want.z,  want.nx, want.ny, want.nz, want.u0,
                     want.v0, want.u1, want.v1, want.r,  want.g,  want.b,  want.a};
  for (int k = 0; k < 14; ++k) EXPECT_EQ(g[k], w[k]) << "field " << k;
}

TEST_F(Editing, AddedVerticesReadBackAndSurviveEveryRebuild) {
  PHandle mesh = pCreateMesh(0);
  PHandle s = pCreateSurface(mesh, 0);
  const Corner corners[] = {{-1, 2, 3, 0.25f, 0.5f}, {4, -5, 6, 1, 0}, {7, 8, -9, 0.75f, 2}};
  std::vector<Read> expected;
  for (int i = 0; i < 3; ++i) {
    const Corner& c = corners[i];
    EXPECT_EQ(pAddVertex(s, c.x, c.y, c.z, c.u, c.v, 99), i);
    // A new vertex is opaque white with a zero normal and a zero second coordinate set.
    expected.push_back({c.x, c.y, c.z, 0, 0, 0, c.u, c.v, 0, 0, 255, 255, 255, 255});
    for (int k = 0; k <= i; ++k) ExpectEqual(ReadVertex(s, k), expected[static_cast<std::size_t>(k)], k);
  }
  // Fields set one at a time survive the next additions.
  pVertexNormal(s, 0, 0.5f, -0.25f, 1);
  pVertexColor(s, 0, 10, 20, 30, 0.2f);
  pVertexTexCoords(s, 0, 3, 4, 0, 1);
  pVertexCoords(s, 1, -10, 11, 12);
  expected[0] = {-1, 2, 3, 0.5f, -0.25f, 1, 0.25f, 0.5f, 3, 4, 10, 20, 30, 51};
  expected[1].x = -10, expected[1].y = 11, expected[1].z = 12;
  pAddVertex(s, 0, 0, 0, 0, 0, 0);
  pAddVertex(s, 0, 0, 0, 0, 0, 0);
  for (int k = 0; k < 3; ++k) ExpectEqual(ReadVertex(s, k), expected[static_cast<std::size_t>(k)], k);
  EXPECT_EQ(pCountVertices(s), 5);
  EXPECT_EQ(pCountTriangles(s), 0);
  EXPECT_EQ(pVertexW(s, 4, 1), 0.0f);
  // Bounds follow additions and moves: x now spans -10 .. 7, z -9 .. 12.
  EXPECT_FLOAT_EQ(pMeshWidth(mesh), 17);
  EXPECT_FLOAT_EQ(pMeshDepth(mesh), 21);
}

TEST_F(Editing, GrowingASharedSurfaceLeavesItsInstanceWithTheOldBuffer) {
  PHandle mesh = pCreateMesh(0);
  const Corner corners[] = {{1, 2, 3, 0, 0}, {4, 5, 6, 0, 0}};
  PHandle s = SurfaceWith(mesh, corners);
  pAddTriangle(s, 0, 1, 0);
  PHandle instance = pCopyEntity(mesh, 0);
  PHandle shared = pGetSurface(instance, 0);
  ASSERT_EQ(SurfaceOf(shared)->vertex_buffer, SurfaceOf(s)->vertex_buffer);
  pAddVertex(s, 7, 8, 9, 0, 0, 0);
  pAddTriangle(s, 2, 1, 0);
  pFreeEntity(mesh);
  // The instance still reads the two vertices and one triangle it shared.
  EXPECT_EQ(pCountVertices(shared), 2);
  EXPECT_EQ(pVertexZ(shared, 1), 6);
  EXPECT_EQ(pCountTriangles(shared), 1);
  EXPECT_EQ(pTriangleVertex(shared, 0, 1), 1);
}

// Additions grow the buffers by doubling: N of them replace a buffer about log2(N) times
// rather than N times, and every vertex and triangle reads back as added.
TEST_F(Editing, AdditionsReplaceTheBuffersOnlyWhenTheyAreFull) {
  PHandle mesh = pCreateMesh(0);
  PHandle s = pCreateSurface(mesh, 0);
  pelm::Surface* surface = SurfaceOf(s);
  constexpr int kCount = 1000;
  int vertex_buffers = 0, index_buffers = 0;
  const void* last_vertices = nullptr;
  const void* last_indices = nullptr;
  for (int i = 0; i < kCount; ++i) {
    ASSERT_EQ(pAddVertex(s, float(i), float(-i), float(i % 7), 0, 0, 0), i);
    ASSERT_EQ(pAddTriangle(s, i, i / 2, i / 3), i);
    vertex_buffers += surface->vertex_buffer != last_vertices;
    index_buffers += surface->index_buffer != last_indices;
    last_vertices = surface->vertex_buffer, last_indices = surface->index_buffer;
  }
  EXPECT_LE(vertex_buffers, 11);
  EXPECT_LE(index_buffers, 11);
  EXPECT_EQ(pCountVertices(s), kCount);
  EXPECT_EQ(pCountTriangles(s), kCount);
  for (int i : {0, 1, 511, 512, 999}) {
    EXPECT_EQ(pVertexX(s, i), float(i));
    EXPECT_EQ(pVertexZ(s, i), float(i % 7));
    EXPECT_EQ(pTriangleVertex(s, i, 1), i / 2);
  }
  // x spans 0 .. 999, y -999 .. 0, z 0 .. 6.
  EXPECT_FLOAT_EQ(pMeshWidth(mesh), kCount - 1);
  EXPECT_FLOAT_EQ(pMeshHeight(mesh), kCount - 1);
  EXPECT_FLOAT_EQ(pMeshDepth(mesh), 6);
  // A buffer with room that an instance shares is not written past its end: the instance
  // keeps what it shared.
  PHandle instance = pCopyEntity(mesh, 0);
  PHandle shared = pGetSurface(instance, 0);
  ASSERT_LT(kCount * sizeof(pelm::Vertex), SurfaceOf(shared)->vertex_buffer->size());
  pAddVertex(s, -5, 0, 0, 0, 0, 0);
  pAddTriangle(s, 3, 2, 1);
  EXPECT_NE(SurfaceOf(s)->vertex_buffer, SurfaceOf(shared)->vertex_buffer);
  EXPECT_NE(SurfaceOf(s)->index_buffer, SurfaceOf(shared)->index_buffer);
  pFreeEntity(mesh);
  EXPECT_EQ(pCountVertices(shared), kCount);
  EXPECT_EQ(pCountTriangles(shared), kCount);
  EXPECT_EQ(pAddVertex(shared, 1, 1, 1, 0, 0, 0), kCount);
  EXPECT_EQ(pVertexX(shared, kCount), 1);
  EXPECT_EQ(pVertexX(shared, kCount - 1), float(kCount - 1));
}

TEST_F(Editing, TrianglesKeepTheirCornersInOrder) {
  PHandle s = pCreateSurface(pCreateMesh(0), 0);
  // Triangles may come before the vertices they name; indices keep their low 16 bits.
  EXPECT_EQ(pAddTriangle(s, 0, 1, 2), 0);
  EXPECT_EQ(pAddTriangle(s, 5, 4, 3), 1);
  EXPECT_EQ(pAddTriangle(s, 65536 + 7, -1, 65535), 2);
  EXPECT_EQ(pCountTriangles(s), 3);
  EXPECT_EQ(pCountVertices(s), 0);
  struct {
    int triangle, corner, vertex;
  } cases[] = {{0, 0, 0}, {0, 1, 1}, {0, 2, 2}, {1, 0, 5}, {1, 1, 4}, {1, 2, 3},
               {1, 5, 3},  // a corner past 2 reads corner 2
               {1, -1, 5}, {2, 0, 7}, {2, 1, 65535}, {2, 2, 65535}};
  for (const auto& c : cases)
    EXPECT_EQ(pTriangleVertex(s, c.triangle, c.corner), c.vertex) << c.triangle << "," << c.corner;
}

TEST_F(Editing, ColoursAreClampedAndTruncatedToBytes) {
  PHandle s = pCreateSurface(pCreateMesh(0), 0);
  pAddVertex(s, 0, 0, 0, 0, 0, 0);
  struct {
    float r, g, b, a;
    float red, green, blue, alpha;
  } cases[] = {
      {300, -5, 128, 2, 255, 0, 128, 255},
      {10.9f, 0.5f, 254.99f, 0.5f, 10, 0, 254, 127},
      {0, 255, 1, 0, 0, 255, 1, 0},
      {17, 34, 51, -1, 17, 34, 51, 0},
  };
  for (const auto& c : cases) {
    pVertexColor(s, 0, c.r, c.g, c.b, c.a);
    EXPECT_EQ(pVertexRed(s, 0), c.red);
    EXPECT_EQ(pVertexGreen(s, 0), c.green);
    EXPECT_EQ(pVertexBlue(s, 0), c.blue);
    EXPECT_EQ(pVertexAlpha(s, 0), c.alpha);
  }
  // Every whole byte comes back unchanged through the 1/255 scale.
  for (int v = 0; v <= 255; ++v) {
    const float f = static_cast<float>(v);
    pVertexColor(s, 0, f, f, f, 1);
    ASSERT_EQ(pVertexRed(s, 0), f);
    ASSERT_EQ(pVertexBlue(s, 0), f);
  }
}

TEST_F(Editing, TextureCoordinateSetsAreClamped) {
  PHandle s = pCreateSurface(pCreateMesh(0), 0);
  pAddVertex(s, 0, 0, 0, 0, 0, 0);
  struct {
    int set;
    float u0, v0, u1, v1;
  } cases[] = {{0, 1, 2, 0, 0}, {1, 0, 0, 1, 2}, {7, 0, 0, 1, 2}, {-1, 1, 2, 0, 0}};
  for (const auto& c : cases) {
    pVertexTexCoords(s, 0, 0, 0, 0, 0);
    pVertexTexCoords(s, 0, 0, 0, 0, 1);
    pVertexTexCoords(s, 0, 1, 2, 5, c.set);
    SCOPED_TRACE(c.set);
    EXPECT_EQ(pVertexU(s, 0, 0), c.u0);
    EXPECT_EQ(pVertexV(s, 0, 0), c.v0);
    EXPECT_EQ(pVertexU(s, 0, 1), c.u1);
    EXPECT_EQ(pVertexV(s, 0, 1), c.v1);
    // The getters clamp their set the same way.
    EXPECT_EQ(pVertexU(s, 0, 9), c.u1);
    EXPECT_EQ(pVertexV(s, 0, -9), c.v0);
  }
}

TEST_F(Editing, ClearingDropsWhatItsFlagsName) {
  struct {
    int vertices, triangles;
    int vertex_count, triangle_count;
  } cases[] = {{1, 0, 0, 2}, {0, 1, 3, 0}, {1, 1, 0, 0}, {0, 0, 3, 2}, {5, -3, 0, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.vertices) + "," + std::to_string(c.triangles));
    const Corner corners[] = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}};
    PHandle s = SurfaceWith(pCreateMesh(0), corners);
    pAddTriangle(s, 0, 1, 2);
    pAddTriangle(s, 2, 1, 0);
    pClearSurface(s, c.vertices, c.triangles);
    EXPECT_EQ(pCountVertices(s), c.vertex_count);
    EXPECT_EQ(pCountTriangles(s), c.triangle_count);
    // A cleared surface grows again from index 0, its kept triangles intact.
    EXPECT_EQ(pAddVertex(s, 9, 9, 9, 0, 0, 0), c.vertex_count);
    EXPECT_EQ(pVertexX(s, c.vertex_count), 9);
    if (c.triangle_count > 0) {
      EXPECT_EQ(pTriangleVertex(s, 1, 0), 2);
    }
  }
}

TEST_F(Editing, PaintingKeepsTheCreatingBrushAndFindingUsesIt) {
  PHandle a = pCreateBrush(10, 20, 30);
  PHandle b = pCreateBrush(200, 100, 50);
  pBrushAlpha(b, 0.5f);
  pBrushShininess(b, 0.25f);
  pBrushBlend(b, 3);
  pBrushFX(b, 16);
  PHandle mesh = pCreateMesh(0);
  PHandle plain = pCreateSurface(mesh, 0);
  PHandle first = pCreateSurface(mesh, a);
  PHandle second = pCreateSurface(mesh, a);
  EXPECT_EQ(pGetSufraceBrush(plain), 0u);
  EXPECT_EQ(pGetSufraceBrush(first), a);
  EXPECT_EQ(pFindSurface(mesh, a), first);
  EXPECT_EQ(pFindSurface(mesh, b), 0u);
  EXPECT_EQ(pFindSurface(pCreateCamera(0), a), 0u);

  pPaintSurface(first, b);
  const pelm::Surface* s = SurfaceOf(first);
  EXPECT_EQ(pGetSufraceBrush(first), a);
  EXPECT_EQ(pFindSurface(mesh, a), first);
  EXPECT_NEAR(s->material.Diffuse.r, 200 / 255.0, 1e-6);
  EXPECT_NEAR(s->material.Diffuse.g, 100 / 255.0, 1e-6);
  EXPECT_NEAR(s->material.Diffuse.b, 50 / 255.0, 1e-6);
  EXPECT_EQ(s->material.Diffuse.a, 0.5f);
  EXPECT_EQ(s->material.Specular.g, 0.25f);
  EXPECT_EQ(s->blend, 3);
  EXPECT_EQ(s->fx, 16);
  // The other surfaces are not painted.
  EXPECT_NEAR(SurfaceOf(second)->material.Diffuse.r, 10 / 255.0, 1e-6);
  EXPECT_EQ(SurfaceOf(plain)->material.Diffuse.r, 1.0f);
}

// One report: the function it names and its message.
struct Report {
  const char* call;
  std::function<void()> run;
  const char* function;
  const char* message;
};

void ExpectReports(const std::vector<Report>& reports) {
  for (const Report& r : reports) {
    SCOPED_TRACE(r.call);
    const std::string pattern = std::string("Function: +") + r.function + "\\(\\)\nError message:\n" + r.message;
    EXPECT_EXIT(r.run(), testing::ExitedWithCode(1), pattern);
  }
}

TEST_F(Editing, ZeroHandlesAreReportedByTheirExports) {
  const char* surface = "Surface does not exists!";
  const char* mesh = "Mesh does not exists!";
  float floats[3] = {0, 0, 0};
  int ints[3] = {0, 0, 0};
  PHandle m = pCreateMesh(0);
  PHandle brush = pCreateBrush(1, 1, 1);
  PHandle s = pCreateSurface(m, 0);
  ExpectReports({
      {"AddVertex", [] { pAddVertex(0, 0, 0, 0, 0, 0, 0); }, "pAddVertex", surface},
      {"AddTriangle", [] { pAddTriangle(0, 0, 0, 0); }, "pAddTriangle", surface},
      {"VertexCoords", [] { pVertexCoords(0, 0, 0, 0, 0); }, "pVertexCoords", surface},
      {"VertexNormal", [] { pVertexNormal(0, 0, 0, 0, 0); }, "pVertexNormal", surface},
      {"VertexColor", [] { pVertexColor(0, 0, 0, 0, 0, 0); }, "pVertexColor", surface},
      {"VertexTexCoords", [] { pVertexTexCoords(0, 0, 0, 0, 0, 0); }, "pVertexTexCoords", surface},
      {"TriangleVertex", [] { pTriangleVertex(0, 0, 0); }, "pTriangleVertex", surface},
      {"CountVertices", [] { pCountVertices(0); }, "pCountVertices", surface},
      {"CountTriangles", [] { pCountTriangles(0); }, "pCountTriangles", surface},
      {"VertexW", [] { pVertexW(0, 0, 0); }, "pVertexW", surface},
      {"VertexX", [] { pVertexX(0, 0); }, "pVertexX", surface},
      {"VertexY", [] { pVertexY(0, 0); }, "pVertexY", surface},
      {"VertexZ", [] { pVertexZ(0, 0); }, "pVertexZ", surface},
      {"VertexNX", [] { pVertexNX(0, 0); }, "pVertexNX", surface},
      {"VertexNY", [] { pVertexNY(0, 0); }, "pVertexNY", surface},
      {"VertexNZ", [] { pVertexNZ(0, 0); }, "pVertexNZ", surface},
      {"VertexU", [] { pVertexU(0, 0, 0); }, "pVertexU", surface},
      {"VertexV", [] { pVertexV(0, 0, 0); }, "pVertexV", surface},
      {"VertexRed", [] { pVertexRed(0, 0); }, "pVertexRed", surface},
      {"VertexGreen", [] { pVertexGreen(0, 0); }, "pVertexGreen", surface},
      {"VertexBlue", [] { pVertexBlue(0, 0); }, "pVertexBlue", surface},
      {"VertexAlpha", [] { pVertexAlpha(0, 0); }, "pVertexAlpha", surface},
      {"GetSufraceBrush", [] { pGetSufraceBrush(0); }, "pGetSufraceBrush", surface},
      {"FindSurface entity", [&] { pFindSurface(0, brush); }, "pFindSurface", "Entity does not exists!"},
      {"FindSurface brush", [&] { pFindSurface(m, 0); }, "pFindSurface", "Brush does not exists!"},
      {"ClearSurface", [] { pClearSurface(0, 1, 1); }, "pClearSurface", surface},
      {"PaintSurface surface", [&] { pPaintSurface(0, brush); }, "pPaintSurface", surface},
      {"PaintSurface brush", [&] { pPaintSurface(s, 0); }, "pPaintSurface", "Brush does not exists!"},
      {"SetMeshVNIB", [&] { pSetMeshVNIB(0, floats, floats, ints, ints, 1, 1); }, "pSetMeshVNIB", mesh},
      {"GetMeshVB", [] { pGetMeshVB(0); }, "pGetMeshVB", mesh},
      {"GetMeshIB", [] { pGetMeshIB(0); }, "pGetMeshIB", mesh},
      {"GetMeshVBSize", [] { pGetMeshVBSize(0); }, "pGetMeshVBSize", mesh},
      {"GetMeshIBSize", [] { pGetMeshIBSize(0); }, "pGetMeshIBSize", mesh},
      {"DeleteMeshVB", [] { pDeleteMeshVB(0); }, "pDeleteMeshVB", mesh},
      {"DeleteMeshIB", [] { pDeleteMeshIB(0); }, "pDeleteMeshIB", mesh},
      {"UpdateMeshVBPositions", [&] { pUpdateMeshVBPositions(0, floats); }, "pUpdateMeshVBPositions", mesh},
      {"UpdateMeshVBNormals", [&] { pUpdateMeshVBNormals(0, floats); }, "pUpdateMeshVBNormals", mesh},
      {"UpdateMeshIB", [&] { pUpdateMeshIB(0, ints); }, "pUpdateMeshIB", mesh},
  });
}

TEST_F(Editing, IndicesOutsideTheSurfaceAreReportedAsLockFailures) {
  const char* vertex_lock = "Can't lock surface vertex buffer!";
  PHandle s = pCreateSurface(pCreateMesh(0), 0);
  PHandle empty = pCreateSurface(pCreateMesh(0), 0);
  pAddVertex(s, 0, 0, 0, 0, 0, 0);
  pAddVertex(s, 0, 0, 0, 0, 0, 0);
  pAddTriangle(s, 0, 1, 1);
  ExpectReports({
      {"VertexX past the end", [&] { pVertexX(s, 2); }, "DX9_VertexX", vertex_lock},
      {"VertexAlpha below 0", [&] { pVertexAlpha(s, -1); }, "DX9_VertexAlpha", vertex_lock},
      {"VertexU far past the end", [&] { pVertexU(s, 0x7FFFFFFF, 0); }, "DX9_VertexU", vertex_lock},
      {"VertexCoords past the end", [&] { pVertexCoords(s, 2, 0, 0, 0); }, "DX9_VertexCoords", vertex_lock},
      {"VertexNormal below 0", [&] { pVertexNormal(s, -100, 0, 0, 0); }, "DX9_VertexNormals", vertex_lock},
      {"VertexColor without vertices", [&] { pVertexColor(empty, 0, 1, 1, 1, 1); }, "DX9_VertexColor", vertex_lock},
      {"VertexTexCoords past the end", [&] { pVertexTexCoords(s, 5, 0, 0, 0, 1); }, "DX9_VertexTexCoords",
       vertex_lock},
      // The index lock reports under the name of the triangle adder.
      {"TriangleVertex past the end", [&] { pTriangleVertex(s, 1, 0); }, "DX9_AddTriangle",
       "Can't lock surface index buffer!"},
      {"TriangleVertex without triangles", [&] { pTriangleVertex(empty, 0, 0); }, "DX9_AddTriangle",
       "Can't lock surface index buffer!"},
  });
}

TEST_F(Editing, RebuildsTooLargeForTheDeviceAreReportedBeforeAnyWrite) {
  // 60 million vertices or 800 million triangles overflow a 32-bit buffer length: a wrapped
  // length would make a short buffer and the rebuild would write past its end.
  PHandle mesh = pCreateMesh(0);
  pCreateSurface(mesh, 0);
  const float three[3] = {0, 0, 0};
  const int one[3] = {0, 0, 0};
  ExpectReports({
      {"vertices", [&] { pSetMeshVNIB(mesh, three, three, one, one, 60000000, 1); }, "DX9_AddVertex",
       "Can't create temp vertex buffer!"},
      {"triangles", [&] { pSetMeshVNIB(mesh, three, three, one, one, 1, 800000000); }, "DX9_AddTriangle",
       "Can't create temp index buffer!"},
  });
}

}  // namespace
}  // namespace surfaces_test
