// Mesh operations: surfaces, extents, baked transforms, merges, deep and instance copies, and
// the tangent frame of a triangle.
#include "engine/brush.h"
#include "engine/frame/report.h"
#include "geometry_fixture.h"

namespace geometry_test {
namespace {

class Meshes : public Graphics {};

TEST_F(Meshes, SurfaceLookupAndExtents) {
  PHandle mesh = pCreateMesh(0);
  EXPECT_EQ(pCountSurfaces(mesh), 0);
  EXPECT_EQ(pMeshWidth(mesh), 0.0f);
  PHandle cube = pCreateCube(0);
  PHandle small = pCreateCube(0);
  pScaleMesh(small, 0.5f, 0.5f, 0.5f);
  pPositionMesh(small, 3.5f, 0, 0);
  pAddMesh(mesh, cube);
  pAddMesh(mesh, small);
  ASSERT_EQ(pCountSurfaces(mesh), 2);
  // Boxes [-1, 1] and [3, 4] along x.
  EXPECT_NEAR(pMeshWidth(mesh), 5.0f, 1e-5);
  EXPECT_NEAR(pMeshHeight(mesh), 2.0f, 1e-5);
  EXPECT_EQ(pGetSurface(mesh, -1), 0u);
  EXPECT_EQ(pGetSurface(mesh, 2), 0u);
  EXPECT_NE(pGetSurface(mesh, 1), 0u);
  EXPECT_EQ(pGetSurface(pCreateCamera(0), 0), 0u);
  EXPECT_EQ(pCountSurfaces(pCreatePivot(0)), 0);
  // Merging into itself ends with the surfaces it had, twice.
  pAddMesh(mesh, mesh);
  EXPECT_EQ(pCountSurfaces(mesh), 4);
}

TEST_F(Meshes, RotationsBakeAsTheirMatricesGive) {
  // A vertex on +Z: pitch 90 takes it to -Y (with its normal); yaw 90 as the yaw-pitch-roll
  // matrix gives it takes +Z to +X.
  struct {
    float pitch, yaw, roll;
    V expected;
  } cases[] = {{90, 0, 0, {0, -1, 0}}, {0, 90, 0, {1, 0, 0}}, {0, 0, 90, {0, 0, 1}}};
  for (const auto& c : cases) {
    PHandle cube = pCreateCube(0);
    pelm::Surface* s = SurfaceOf(cube);
    const pelm::Vertex before = Vertices(s)[8];  // face z = +1, corner (1, -1, 1)
    pRotateMesh(cube, c.pitch, c.yaw, c.roll);
    std::vector<pelm::Vertex> after = Vertices(s);
    EXPECT_NEAR(after[8].nx, c.expected.x, 1e-5);
    EXPECT_NEAR(after[8].ny, c.expected.y, 1e-5);
    EXPECT_NEAR(after[8].nz, c.expected.z, 1e-5);
    // Tangents keep their old direction until the normals are rebuilt.
    EXPECT_EQ(after[8].tx, before.tx);
    EXPECT_EQ(after[8].ty, before.ty);
  }
}

TEST_F(Meshes, FlipTwiceRestoresWindingAndScaleCollapses) {
  PHandle cube = pCreateCube(0);
  std::vector<pelm::Triangle> start = Triangles(SurfaceOf(cube));
  pFlipMesh(cube);
  std::vector<pelm::Triangle> flipped = Triangles(SurfaceOf(cube));
  EXPECT_EQ(flipped[0].i0, start[0].i2);
  EXPECT_EQ(flipped[0].i2, start[0].i0);
  pFlipMesh(cube);
  std::vector<pelm::Triangle> again = Triangles(SurfaceOf(cube));
  for (std::size_t i = 0; i < start.size(); ++i) EXPECT_EQ(again[i].i0, start[i].i0);
  pScaleMesh(cube, 0, 1, 1);
  EXPECT_EQ(pMeshWidth(cube), 0.0f);
  // Kinds without surfaces take mesh operations silently.
  pScaleMesh(pCreateLight(1), 2, 2, 2);
}

// A model-like tree: a root with an inner child at an offset, turned and scaled.
struct Tree {
  PHandle root, child;
};
Tree MakeTree() {
  Tree t{pCreateCube(0), 0};
  t.child = pCreateCube(t.root);
  MeshOf(t.child)->standalone = 0;
  pPositionEntity(t.child, 2, 3, 4, 0);
  pRotateEntity(t.child, 0, 30, 0, 0);
  pScaleEntity(t.child, 2, 2, 2, 0);
  pPositionEntity(t.root, 7, 0, 0, 0);
  return t;
}

TEST_F(Meshes, CopiesKeepInnerTransforms) {
  for (bool deep : {true, false}) {
    SCOPED_TRACE(deep ? "deep" : "instance");
    Tree t = MakeTree();
    PHandle copy = deep ? pCopyMesh(t.root, 0) : pCopyEntity(t.root, 0);
    ASSERT_EQ(pCountChildren(copy), 1);
    PHandle child = pGetChild(copy, 0);
    EXPECT_FLOAT_EQ(pEntityX(child, 0), 2);
    EXPECT_FLOAT_EQ(pEntityZ(child, 0), 4);
    EXPECT_NEAR(pEntityYaw(child, 0), 30, 1e-3);
    EXPECT_FLOAT_EQ(MeshOf(child)->scale.x, 2);
    // The deep copy's root sits at its parent's origin; the instance where its source is.
    EXPECT_FLOAT_EQ(pEntityX(copy, 0), deep ? 0.0f : 7.0f);
    EXPECT_TRUE(pelm::EntityList.Contains(MeshOf(child)));
  }
}

TEST_F(Meshes, InstancesShareBuffersAndDeepCopiesDoNot) {
  PHandle source = pCreateCube(0);
  PHandle deep = pCopyMesh(source, 0);
  PHandle instance = pCopyEntity(source, 0);
  pPositionMesh(source, 10, 0, 0);
  EXPECT_NEAR(Vertices(SurfaceOf(instance))[0].x, 9, 1e-5);
  EXPECT_NEAR(Vertices(SurfaceOf(deep))[0].x, -1, 1e-5);
  EXPECT_EQ(SurfaceOf(instance)->vertex_buffer, SurfaceOf(source)->vertex_buffer);
  // A freed instance leaves its source's list, so painting the source reaches only the living.
  PHandle second = pCopyEntity(source, 0);
  pFreeEntity(second);
  EXPECT_EQ(MeshOf(source)->instances.size(), 1u);
  pelm::Brush brush;
  pPaintMesh(source, pelm::HandleOf(&brush));
  // The source can go first: the instance keeps drawing from the buffer they shared.
  pFreeEntity(source);
  EXPECT_EQ(MeshOf(instance)->instance_source, nullptr);
  EXPECT_NEAR(Vertices(SurfaceOf(instance))[0].x, 9, 1e-5);
}

TEST_F(Meshes, PaintMeshReachesInstancesAndPaintEntityDoesNot) {
  PHandle source = pCreateCube(0);
  PHandle instance = pCopyEntity(source, 0);
  pelm::Brush brush;
  brush.colour = pelm::Vector3(255, 128, 0);
  pPaintEntity(source, pelm::HandleOf(&brush));
  EXPECT_FLOAT_EQ(SurfaceOf(instance)->material.Diffuse.r, 1.0f);
  EXPECT_FLOAT_EQ(SurfaceOf(instance)->material.Diffuse.g, 1.0f);
  pPaintMesh(source, pelm::HandleOf(&brush));
  EXPECT_NEAR(SurfaceOf(instance)->material.Diffuse.g, 0.50196f, 1e-5);
  EXPECT_EQ(SurfaceOf(instance)->material.Diffuse.b, 0.0f);
  // Painting keeps the brush a surface was made from.
  EXPECT_EQ(SurfaceOf(source)->brush, nullptr);
}

TEST_F(Meshes, MaterialSettersReachInnerMeshesOnly) {
  PHandle root = pCreateCube(0);
  PHandle inner = pCreateCube(root);
  MeshOf(inner)->standalone = 0;
  PHandle own = pCreateCube(root);  // made on its own and parented: standalone
  pEntityColor(root, 255, 0, 0);
  EXPECT_EQ(SurfaceOf(inner)->material.Diffuse.g, 0.0f);
  EXPECT_EQ(SurfaceOf(inner)->material.Ambient.r, 1.0f);
  EXPECT_EQ(SurfaceOf(own)->material.Diffuse.g, 1.0f);
  pEntityColor(pCreateCamera(0), 1, 2, 3);

  PHandle got = pGetEntityBrush(root);
  auto* brush = reinterpret_cast<pelm::Brush*>(got);
  EXPECT_FLOAT_EQ(brush->colour.x, 255);
  EXPECT_EQ(brush->colour.y, 0);
  EXPECT_EQ(brush->blend, 1);
  delete brush;
  // A pivot has no first surface; a camera has no surfaces at all.
  for (auto [entity, blend] : {std::pair{pCreatePivot(0), 0}, std::pair{pCreateCamera(0), 1}}) {
    auto* b = reinterpret_cast<pelm::Brush*>(pGetEntityBrush(entity));
    EXPECT_EQ(b->colour.x, 255);
    EXPECT_EQ(b->alpha, 1.0f);
    EXPECT_EQ(b->blend, blend);
    EXPECT_EQ(b->layers[0].texture, nullptr);
    delete b;
  }
}

TEST_F(Meshes, MaterialExportsReportTheirTexts) {
  EXPECT_EXIT(pEntityAmbientColor(0, 1, 1, 1), testing::ExitedWithCode(1), "Entity does not exists!");
  EXPECT_EXIT(pEntityEmissiveColor(pCreateCamera(0), 1, 1, 1), testing::ExitedWithCode(1), "Entity is not mesh!");
  EXPECT_EXIT(pEntityTexture(0, 0, 0, 0), testing::ExitedWithCode(1), "Texture does not exists!");
  EXPECT_EXIT(pAddMesh(0, 0), testing::ExitedWithCode(1), "Destination entity does not exists!");
  EXPECT_EXIT(pAddMesh(pCreateMesh(0), 0), testing::ExitedWithCode(1), "Source entity does not exists!");
  EXPECT_EXIT(pCopyMesh(pCreateCamera(0), 0), testing::ExitedWithCode(1),
              "You can copy only meshes, terrains and sprites!");
}

// Every report names the export that made it.
TEST_F(Meshes, ReportsNameTheirFunctionTexts) {
  EXPECT_EXIT(pEntityBlend(0, 1), testing::ExitedWithCode(1), "pEntityBlend\\(\\)");
  EXPECT_EXIT(pEntityFX(0, 1), testing::ExitedWithCode(1), "pEntityFX\\(\\)");
  EXPECT_EXIT(pGetEntityAlpha(0), testing::ExitedWithCode(1), "pGetEntityAlpha\\(\\)");
  EXPECT_EXIT(pGetParent(0), testing::ExitedWithCode(1), "pGetParent\\(\\)");
  EXPECT_EXIT(pEntityAmbientColor(0, 1, 1, 1), testing::ExitedWithCode(1), "pEntityAmbientColor\\(\\)");
  EXPECT_EXIT(pEntityEmissiveColor(0, 1, 1, 1), testing::ExitedWithCode(1), "pEntityEmissiveColor\\(\\)");
  EXPECT_EXIT(pSetPixelShaderEntityTexture(0, "Base", 0), testing::ExitedWithCode(1),
              "pSetPixelShaderEntityTexture\\(\\)");
  EXPECT_EXIT(pCreateSurface(0, 0), testing::ExitedWithCode(1), "pCreateSurface\\(\\)");
}

// On every cube face u runs from corner 1 to corner 2 and v from corner 1 to corner 0: the
// tangent and binormal of each of its vertices follow those edges.
TEST_F(Meshes, CubeTangentsFollowEachFacesTextureAxes) {
  PHandle cube = pCreateCube(0);
  pUpdateNormals(cube);
  std::vector<pelm::Vertex> v = Vertices(SurfaceOf(cube));
  for (int f = 0; f < 6; ++f) {
    SCOPED_TRACE(f);
    V along_u = Position(v[4 * f + 2]) - Position(v[4 * f + 1]);
    V along_v = Position(v[4 * f]) - Position(v[4 * f + 1]);
    for (int c = 0; c < 4; ++c) {
      const pelm::Vertex& x = v[static_cast<std::size_t>(4 * f + c)];
      EXPECT_NEAR(Dot({x.tx, x.ty, x.tz}, along_u), 2.0, 1e-5);
      EXPECT_NEAR(Dot({x.bx, x.by, x.bz}, along_v), 2.0, 1e-5);
      EXPECT_NEAR(Dot({x.tx, x.ty, x.tz}, Normal(x)), 0.0, 1e-6);
    }
  }
}

// Tangent frames: the tangent runs along increasing u, the binormal along increasing v, both
// unit and normal to N, whatever way the texture lies on the triangle and whichever way the
// triangle faces.
TEST(TriangleTangents, FollowTheTextureAxes) {
  constexpr double kHalfRoot2 = 0.70710678118654752;
  struct Case {
    V p[3];
    float uv[3][2];
    V n, tangent, binormal;
  } cases[] = {
      {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0}, {1, 0}, {0, 1}}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      // The texture turned a quarter: u runs along +Y and v along +X.
      {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0}, {0, 1}, {1, 0}}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
      // Mirrored u.
      {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0}, {-1, 0}, {0, 1}}, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
      // A triangle in the plane x = 2 with u along -Z and v along +Y.
      {{{2, 0, 0}, {2, 0, -3}, {2, 5, 0}}, {{0, 0}, {1, 0}, {0, 1}}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
      // No texture area.
      {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      // A face looking up (a cube's top): u along +X, v along +Z.
      {{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0}, {1, 0}, {0, 1}}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
      // A tilted face: the tangent stays in its plane, along the edge u runs on.
      {{{0, 0, 0}, {1, 0, 1}, {0, 1, 0}},
       {{0, 0}, {1, 0}, {0, 1}},
       {-kHalfRoot2, 0, kHalfRoot2},
       {kHalfRoot2, 0, kHalfRoot2},
       {0, 1, 0}},
      // A finely mapped triangle (texture steps of 0.005, turned a quarter) keeps its frame.
      {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0}, {0, 0.005f}, {0.005f, 0}}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    pelm::Vector3 p[3];
    for (int i = 0; i < 3; ++i) p[i] = pelm::Vector3(float(c.p[i].x), float(c.p[i].y), float(c.p[i].z));
    pelm::Vector3 t, b;
    pelm::ComputeTriangleTangents(p, c.uv, pelm::Vector3(float(c.n.x), float(c.n.y), float(c.n.z)), &t, &b);
    EXPECT_NEAR(t.x, c.tangent.x, 1e-5);
    EXPECT_NEAR(t.y, c.tangent.y, 1e-5);
    EXPECT_NEAR(t.z, c.tangent.z, 1e-5);
    EXPECT_NEAR(b.x, c.binormal.x, 1e-5);
    EXPECT_NEAR(b.y, c.binormal.y, 1e-5);
    EXPECT_NEAR(b.z, c.binormal.z, 1e-5);
  }
}

}  // namespace
}  // namespace geometry_test
