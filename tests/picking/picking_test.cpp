// Line and camera picks against cubes (corners at -1 and 1 in model space) and hand-made
// quads, with hit points and normals worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "engine/camera.h"
#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/light.h"
#include "engine/mesh.h"
#include "pelm3d.h"

namespace {

using pelm::Surface;

Surface* SurfaceOf(PHandle s) { return reinterpret_cast<Surface*>(s); }

class Picking : public testing::Test {
 protected:
  void SetUp() override { pGraphics3D(64, 48, 32, 0, 0); }
  void TearDown() override {
    pClearWorld(1, 1, 0);
    while (!pelm::LightList.Empty()) pFreeEntity(pelm::HandleOf(pelm::LightList[0]));
    while (!pelm::CameraList.Empty()) pFreeEntity(pelm::HandleOf(pelm::CameraList[0]));
  }

  static PHandle Cube(float x, float y, float z, int mode) {
    PHandle cube = pCreateCube(0);
    pPositionEntity(cube, x, y, z, 1);
    pEntityPickMode(cube, mode, 0);
    return cube;
  }

  // A square of side 2 across x and y at depth z in model space, facing -Z.
  static PHandle Quad(PHandle mesh, float z) {
    PHandle s = pCreateSurface(mesh, 0);
    pAddVertex(s, -1, -1, z, 0, 0, 0);
    pAddVertex(s, -1, 1, z, 0, 0, 0);
    pAddVertex(s, 1, 1, z, 0, 0, 0);
    pAddVertex(s, 1, -1, z, 0, 0, 0);
    pAddTriangle(s, 0, 1, 2);
    pAddTriangle(s, 0, 2, 3);
    return s;
  }
};

void ExpectPoint(float x, float y, float z) {
  EXPECT_NEAR(pPickedX(), x, 1e-4f);
  EXPECT_NEAR(pPickedY(), y, 1e-4f);
  EXPECT_NEAR(pPickedZ(), z, 1e-4f);
}

void ExpectNormal(float x, float y, float z) {
  EXPECT_NEAR(pPickedNX(), x, 1e-4f);
  EXPECT_NEAR(pPickedNY(), y, 1e-4f);
  EXPECT_NEAR(pPickedNZ(), z, 1e-4f);
}

// 64 by 48 at zoom 1: a vertical field of view of 45 degrees.
const float kHalfHeight = std::tan(22.5f * std::numbers::pi_v<float> / 180.0f);

TEST_F(Picking, CameraPickAtTheCentreHitsTheNearFace) {
  PHandle camera = pCreateCamera(0);
  // Shifted so that the centre ray meets the front face away from its diagonal: at model
  // (-0.5, 0, -1), inside the front face's first triangle (-1,-1) (-1,1) (1,1).
  PHandle cube = Cube(0.5f, 0, 5, 2);
  EXPECT_EQ(pCameraPick(camera, 32, 24), cube);
  EXPECT_EQ(pPickedEntity(), cube);
  EXPECT_EQ(pPickedSurface(), pGetSurface(cube, 0));
  EXPECT_EQ(pPickedTriangle(), 0);
  ExpectPoint(0, 0, 4);
  ExpectNormal(0, 0, -1);
  EXPECT_GE(pPickedTime(), 0);

  // Three quarters across, half way down: x = 4 * 0.5 * tan(22.5) * 64 / 48 on the face z = 4.
  // Fractions of a pixel are dropped.
  EXPECT_EQ(pCameraPick(camera, 48.9f, 24.7f), cube);
  ExpectPoint(4 * 0.5f * kHalfHeight * 64 / 48, 0, 4);

  // Once rendered from a new place, the camera looks from there: turned to look along +X
  // from (-6, 0, 5), its centre ray meets the cube's face x = -0.5.
  pPositionEntity(camera, -6, 0, 5, 1);
  pRotateEntity(camera, 0, -90, 0, 1);
  pRenderWorld(0);
  EXPECT_EQ(pCameraPick(camera, 32, 24), cube);
  ExpectPoint(-0.5f, 0, 5);
  ExpectNormal(-1, 0, 0);
}

TEST_F(Picking, CameraPickNormalsAreInTheWorldAndOfTheNearestHit) {
  PHandle camera = pCreateCamera(0);
  PHandle near_cube = Cube(0.5f, 0, 5, 2);
  // Turned 45 degrees about Y: its slanted faces would give a different normal if the pick
  // kept the last polygon hit rather than the nearest.
  PHandle far_cube = Cube(0, 0, 20, 2);
  pRotateEntity(far_cube, 0, 45, 0, 1);
  EXPECT_EQ(pCameraPick(camera, 32, 24), near_cube);
  ExpectNormal(0, 0, -1);

  // Alone and turned a quarter about Y, the cube faces the camera with a model face of
  // another axis; the normal given is the world one.
  pFreeEntity(near_cube);
  pRotateEntity(far_cube, 0, 90, 0, 1);
  pPositionEntity(far_cube, 0.5f, 0, 5, 1);
  EXPECT_EQ(pCameraPick(camera, 32, 24), far_cube);
  ExpectPoint(0, 0, 4);
  ExpectNormal(0, 0, -1);
}

// An orthographic 64 x 48 view spans 64 x 48 world units: pixel (px, py) looks along the
// camera's Z from (px - 32, 24 - py) about the camera's position.
TEST_F(Picking, OrthographicPicksCastParallelRaysFromEachPixel) {
  PHandle camera = pCreateCamera(0);
  pCameraProjMode(camera, 2);
  PHandle cube = Cube(10.5f, -6.5f, 5, 2);  // front face x 9.5..11.5, y -7.5..-5.5, z 4
  struct Case {
    float camera_x, camera_y;
    float px, py;
    bool hit;
    float x, y;  // world point on the front face
  } cases[] = {
      {0, 0, 42, 30, true, 10, -6},
      {0, 0, 42.9f, 30.9f, true, 10, -6},  // fractions of a pixel are dropped
      {0, 0, 43, 31, true, 11, -7},
      {0, 0, 46, 30, false, 0, 0},  // beside, to the right
      {0, 0, 42, 33, false, 0, 0},  // below
      {0, 0, 32, 24, false, 0, 0},  // the centre, where a perspective ray would look
      {3, 2, 39, 32, true, 10, -6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "camera " << c.camera_x << "," << c.camera_y << " pixel " << c.px << ","
                                    << c.py);
    pPositionEntity(camera, c.camera_x, c.camera_y, -20, 1);
    pRenderWorld(0);
    EXPECT_EQ(pCameraPick(camera, c.px, c.py), c.hit ? cube : 0u);
    if (c.hit) {
      ExpectPoint(c.x, c.y, 4);
      ExpectNormal(0, 0, -1);
    }
  }
}

TEST_F(Picking, MissesLeaveNothing) {
  PHandle camera = pCreateCamera(0);
  PHandle cube = Cube(0.5f, 0, 5, 2);
  ASSERT_EQ(pLinePick(0, 0, 0, 0, 0, 1, 0), cube);
  struct Miss {
    const char* name;
    float x, y, z, dx, dy, dz;
  };
  const Miss misses[] = {
      {"beside", 5, 0, 0, 0, 0, 1},
      {"pointing away", 0, 0, 0, 0, 0, -1},
      {"no direction", 0, 0, 0, 0, 0, 0},
  };
  for (const Miss& m : misses) {
    SCOPED_TRACE(m.name);
    pLinePick(0, 0, 0, 0, 0, 1, 0);
    EXPECT_EQ(pLinePick(m.x, m.y, m.z, m.dx, m.dy, m.dz, 0), 0u);
    EXPECT_EQ(pPickedEntity(), 0u);
    EXPECT_EQ(pPickedSurface(), 0u);
    ExpectPoint(0, 0, 0);
    ExpectNormal(0, 0, 0);
  }
  // Behind the camera.
  pPositionEntity(cube, 0.5f, 0, -5, 1);
  EXPECT_EQ(pCameraPick(camera, 32, 24), 0u);
  // Never made pickable.
  pEntityPickMode(cube, 0, 0);
  pPositionEntity(cube, 0.5f, 0, 5, 1);
  EXPECT_EQ(pCameraPick(camera, 32, 24), 0u);
}

TEST_F(Picking, ModesDecideWhatIsHit) {
  // Cube at z = 5: sphere of radius sqrt(3) about (0, 0, 5), box and faces of half width 1.
  struct Case {
    int mode;
    float offset;  // x of a line along +Z
    bool hit;
    float z;  // of the point given
    int triangle;
  };
  const Case cases[] = {
      {1, 0.5f, true, 5, -1}, {1, 1.5f, true, 5, -1},  {3, 0.5f, true, 5, -1},
      {3, 1.5f, false, 0, 0}, {2, -0.5f, true, 4, 0},  {2, 0.5f, true, 4, 1},
      {2, 1.5f, false, 0, 0}, {0, 0.5f, false, 0, 0},  {7, 0.5f, true, 5, -1},
      {-1, 0.5f, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " at x " + std::to_string(c.offset));
    PHandle cube = Cube(0, 0.25f, 5, c.mode);
    EXPECT_EQ(SurfaceOf(pGetSurface(cube, 0))->pick_mode, c.mode < 0 ? 0 : (c.mode > 3 ? 3 : c.mode));
    EXPECT_EQ(pLinePick(c.offset, 0, 0, 0, 0, 1, 0), c.hit ? cube : 0u);
    if (c.hit) {
      EXPECT_EQ(pPickedTriangle(), c.triangle);
      // Sphere and box hits give the middle of the volume, face hits the point on the face.
      ExpectPoint(c.triangle < 0 ? 0 : c.offset, c.triangle < 0 ? 0.25f : 0, c.z);
    }
    pFreeEntity(cube);
  }
}

TEST_F(Picking, LinePicksTakeTheNearestWithinRange) {
  PHandle far_cube = Cube(0.5f, 0, 10, 2);
  PHandle near_cube = Cube(0.5f, 0, 5, 2);
  // The direction's length plays no part.
  EXPECT_EQ(pLinePick(0, 0, 0, 0, 0, 9, 0), near_cube);
  ExpectPoint(0, 0, 4);
  // Line picks give the face normal too.
  ExpectNormal(0, 0, -1);
  EXPECT_EQ(pLinePick(0, 0, 0, 0, 0, 1, 4), near_cube);
  EXPECT_EQ(pLinePick(0, 0, 0, 0, 0, 1, 3.9f), 0u);
  EXPECT_EQ(pLinePick(0, 0, 0, 0, 0, 1, -1), 0u);
  // From beyond the near cube only the far one is ahead.
  EXPECT_EQ(pLinePick(0, 0, 7, 0, 0, 1, 0), far_cube);
  ExpectPoint(0, 0, 9);

  // At equal distance the earlier in the entity list.
  pPositionEntity(far_cube, 0.5f, 0, 5, 1);
  EXPECT_EQ(pLinePick(0, 0, 0, 0, 0, 1, 0), far_cube);
}

TEST_F(Picking, ScaledMeshesAreHitWhereTheyAreDrawn) {
  // Stretched four times along Y: the front face at z = 9 spans y from -4 to 4. The line from
  // the origin towards (0, 3, 10) meets it at y = 2.7.
  PHandle tall = Cube(0.5f, 0, 10, 2);
  pScaleEntity(tall, 1, 4, 1, 0);
  EXPECT_EQ(pLinePick(0, 0, 0, 0, 3, 10, 0), tall);
  ExpectPoint(0, 2.7f, 9);
  ExpectNormal(0, 0, -1);

  // Doubled, at z = 10: its front at z = 8 is farther than the front of a plain cube at
  // z = 6.5 (5.5 away), though fewer model units away.
  pScaleEntity(tall, 2, 2, 2, 0);
  PHandle plain = Cube(0.5f, 0, 6.5f, 2);
  EXPECT_EQ(pLinePick(0, 0, 0, 0, 0, 1, 0), plain);
  ExpectPoint(0, 0, 5.5f);
  pFreeEntity(plain);
  EXPECT_EQ(pLinePick(0, 0, 0, 0, 0, 1, 6), 0u);
  EXPECT_EQ(pLinePick(0, 0, 0, 0, 0, 1, 8), tall);
}

TEST_F(Picking, TheFirstSurfaceHitWins) {
  PHandle mesh = pCreateMesh(0);
  PHandle far_quad = Quad(mesh, 8);
  PHandle near_quad = Quad(mesh, 3);
  pEntityPickMode(mesh, 2, 0);
  EXPECT_EQ(pLinePick(-0.5f, 0.25f, 0, 0, 0, 1, 0), mesh);
  EXPECT_EQ(pPickedSurface(), far_quad);
  ExpectPoint(-0.5f, 0.25f, 8);
  EXPECT_EQ(pPickedTriangle(), 0);

  // A surface of mode 0 hides the ones after it.
  SurfaceOf(far_quad)->pick_mode = 0;
  EXPECT_EQ(pLinePick(-0.5f, 0.25f, 0, 0, 0, 1, 0), 0u);
  // One added later starts unpickable; the mesh's mode reaches it when set again.
  SurfaceOf(far_quad)->pick_mode = 2;
  PHandle late = Quad(mesh, 1);
  EXPECT_EQ(SurfaceOf(late)->pick_mode, 0);
  pEntityPickMode(mesh, 2, 0);
  EXPECT_EQ(SurfaceOf(near_quad)->pick_mode, 2);
  EXPECT_EQ(SurfaceOf(late)->pick_mode, 2);
}

TEST_F(Picking, SurfacesWithoutUsableTrianglesAreSkipped) {
  PHandle mesh = pCreateMesh(0);
  // No vertices at all: nothing to lock, nothing hit, nothing reported.
  pCreateSurface(mesh, 0);
  pEntityPickMode(mesh, 2, 0);
  EXPECT_EQ(pLinePick(0.25f, 0.25f, 0, 0, 0, 1, 0), 0u);

  // A triangle naming a vertex the surface does not have is passed over; the next one counts.
  pFreeEntity(mesh);
  mesh = pCreateMesh(0);
  PHandle s = pCreateSurface(mesh, 0);
  pAddVertex(s, 0, 0, 2, 0, 0, 0);
  pAddVertex(s, 1, 0, 2, 0, 0, 0);
  pAddVertex(s, 0, 1, 2, 0, 0, 0);
  pAddTriangle(s, 0, 1, 900);
  pAddTriangle(s, 0, 1, 2);
  pEntityPickMode(mesh, 2, 0);
  EXPECT_EQ(pLinePick(0.25f, 0.25f, 0, 0, 0, 1, 0), mesh);
  EXPECT_EQ(pPickedTriangle(), 1);
  ExpectPoint(0.25f, 0.25f, 2);
}

TEST_F(Picking, EntityPickFindsTheNearestPickable) {
  PHandle from = pCreatePivot(0);
  pEntityPickMode(from, 1, 0);
  PHandle six = pCreatePivot(0);
  pPositionEntity(six, 6, 0, 0, 1);
  pEntityPickMode(six, 1, 0);
  PHandle unpickable = pCreatePivot(0);
  pPositionEntity(unpickable, 1, 0, 0, 1);
  EXPECT_EQ(pEntityPick(from, 5), 0u);
  EXPECT_EQ(pEntityPick(from, 6), six);

  PHandle light = pCreateLight(1);
  pPositionEntity(light, 0, 4, 0, 1);
  pEntityPickMode(light, 2, 0);
  EXPECT_EQ(pEntityPick(from, 10), light);
  PHandle camera = pCreateCamera(0);
  pPositionEntity(camera, 0, 0, -3, 1);
  pEntityPickMode(camera, 3, 0);
  EXPECT_EQ(pEntityPick(from, 10), camera);

  // The pick results are not touched.
  PHandle cube = Cube(0.5f, 0, 5, 2);
  pLinePick(0, 0, 0, 0, 0, 1, 0);
  pEntityPick(from, 10);
  EXPECT_EQ(pPickedEntity(), cube);
}

TEST_F(Picking, BadArgumentsAreReported) {
  auto report = [](const char* function, const char* message) {
    return std::string("Function:   ") + function + "\\(\\)\nError message:\n" + message;
  };
  PHandle cube = pCreateCube(0);
  EXPECT_EXIT(pEntityPickMode(0, 2, 0), testing::ExitedWithCode(1),
              report("pEntityPickMode", "Entity does not exists!"));
  EXPECT_EXIT(pEntityPick(0, 1), testing::ExitedWithCode(1), report("pEntityPick", "Entity does not exists!"));
  EXPECT_EXIT(pCameraPick(0, 1, 1), testing::ExitedWithCode(1), report("pCameraPick", "Camera does not exists!"));
  EXPECT_EXIT(pCameraPick(cube, 1, 1), testing::ExitedWithCode(1), report("pCameraPick", "Entity is not camera!"));
}

}  // namespace
