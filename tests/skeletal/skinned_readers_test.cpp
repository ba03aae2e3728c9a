// What collisions, picks, mesh intersections and the vertex readers meet on a skinned mesh,
// in each skinning mode: the pose as drawn for the first three (computed here from the arm's
// description), the rest pose as loaded for the vertex readers.
#include <cmath>
#include <filesystem>

#include "animated_scene.h"

namespace skeletal_test {
namespace {

struct ReaderCase {
  const char* name;
  int host_method;  // 0 device blending, 1 shader skinning, anything else software skinning
  bool shader;
};

void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

class SkinnedReaders : public AnimatedScene, public testing::WithParamInterface<ReaderCase> {};

double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec Unit(Vec v) { return v * (1 / std::sqrt(Dot(v, v))); }

TEST_P(SkinnedReaders, MeetThePoseAsDrawn) {
  const ReaderCase& c = GetParam();
  pSetSkinningMethod(c.host_method);
  const Arm arm = Arm::Standard();
  PHandle h = LoadArm(arm);
  if (c.shader) {
    const std::string file = (std::filesystem::path(PELM_SKELETAL_FIXTURES) / "skin.hlsl").string();
    pSetEntityVertexShader(h, pLoadVertexShader(file.c_str(), "SkinVS", 1));
    pSetVertexShaderMatrixSemantic(h, "ViewProj", 2);
    pSetBonesArrayName(h, "Bones");
  }
  pEntityType(h, 2, 0);
  pEntityPickMode(h, 2, 0);
  pCollisions(1, 2, 2, 1);
  pAnimate(h, 1, 0.0f, 0, 0, "");
  const double t = 1.3;
  pSetAnimTime(h, float(t), "");
  pUpdateWorld(1);
  // Drawn twice, so that software skinning has written its posed copy into the vertex buffer.
  Frame();
  Frame();

  // A side of the wrist's part of the tube: the triangle (8, 12, 13), its centre and its
  // outward normal, where the arm is drawn.
  const std::vector<Vec> posed = Expected(arm, h, t * arm.fps);
  const Vec a = posed[8], b = posed[12], d = posed[13];
  const Vec centre = (a + b + d) * (1.0 / 3);
  Vec middle;
  for (int i = 8; i < 16; ++i) middle = middle + posed[static_cast<std::size_t>(i)] * (1.0 / 8);
  const Vec front = Unit(Cross(b - a, d - a));
  const Vec n = Dot(front, centre - middle) < 0 ? front * -1 : front;

  // A sphere touching the drawn surface from its front collides with the arm.
  PHandle ball = pCreatePivot(0);
  pEntityType(ball, 1, 0);
  pEntityRadius(ball, 0.1f);
  const Vec touching = centre + front * 0.05;
  pPositionEntity(ball, float(touching.x), float(touching.y), float(touching.z), 0);
  pUpdateWorld(1);
  ASSERT_GE(pCountCollisions(ball), 1);
  EXPECT_EQ(pCollisionEntity(ball, 0), h);
  EXPECT_NEAR(pCollisionX(ball, 0), centre.x, 0.05);
  EXPECT_NEAR(pCollisionY(ball, 0), centre.y, 0.05);
  EXPECT_NEAR(pCollisionZ(ball, 0), centre.z, 0.05);

  // A line through that side from outside picks it at its centre.
  const Vec from = centre + n * 2;
  const Vec along = n * -4;
  EXPECT_EQ(pLinePick(float(from.x), float(from.y), float(from.z), float(along.x), float(along.y), float(along.z), 0),
            h);
  EXPECT_NEAR(pPickedX(), centre.x, 1e-3);
  EXPECT_NEAR(pPickedY(), centre.y, 1e-3);
  EXPECT_NEAR(pPickedZ(), centre.z, 1e-3);

  // A small cube across that side intersects the arm; the same cube beside it does not.
  PHandle cube = pCreateCube(0);
  pScaleMesh(cube, 0.1f, 0.1f, 0.1f);
  pPositionEntity(cube, float(centre.x), float(centre.y), float(centre.z), 0);
  EXPECT_EQ(pMeshesIntersect(h, cube), 1);
  const Vec outside = centre + n * 0.5;
  pPositionEntity(cube, float(outside.x), float(outside.y), float(outside.z), 0);
  EXPECT_EQ(pMeshesIntersect(h, cube), 0);

  // The vertex readers give the vertices as loaded: the rest pose in the model's space.
  PHandle surface = pGetSurface(h, 0);
  ASSERT_EQ(pCountVertices(surface), static_cast<int>(arm.vertices.size()));
  for (int i = 0; i < pCountVertices(surface); ++i) {
    SCOPED_TRACE(i);
    const Vec& rest = arm.vertices[static_cast<std::size_t>(i)];
    EXPECT_NEAR(pVertexX(surface, i), rest.x, 1e-5);
    EXPECT_NEAR(pVertexY(surface, i), rest.y, 1e-5);
    EXPECT_NEAR(pVertexZ(surface, i), rest.z, 1e-5);
  }
  // A vertex written is read back after the next draw.
  pVertexCoords(surface, 0, -0.5f, -1, -0.5f);
  Frame();
  EXPECT_FLOAT_EQ(pVertexY(surface, 0), -1);
}

INSTANTIATE_TEST_SUITE_P(Skinning, SkinnedReaders,
                         testing::Values(ReaderCase{"Device", 0, false}, ReaderCase{"Software", 7, false},
                                         ReaderCase{"Shader", 1, true}),
                         [](const testing::TestParamInfo<ReaderCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace skeletal_test
