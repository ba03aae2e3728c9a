#include "world_fixture.h"

#include <cmath>

#include "engine/camera.h"

namespace {

using namespace pelm;

Camera* C(PHandle h) { return reinterpret_cast<Camera*>(h); }

// The vertical field of view of a left-handed perspective matrix: _22 = cot(fov / 2).
double VerticalFov(const Matrix4& m) { return 2 * std::atan(1.0 / m.m[1][1]); }

class Cameras : public pelm_test::World {};

TEST_F(Cameras, ZoomGivesTheFieldOfView) {
  PHandle cam = pCreateCamera(0);
  EXPECT_NEAR(VerticalFov(C(cam)->projection), M_PI / 4, 1e-5);
  pCameraZoom(cam, 0);
  EXPECT_NEAR(VerticalFov(C(cam)->projection), M_PI / 2, 1e-5);
  pCameraZoom(cam, 2);
  EXPECT_NEAR(VerticalFov(C(cam)->projection), std::atan(0.5), 1e-5);  // atan(1 / zoom)
  // Aspect from the viewport.
  EXPECT_NEAR(C(cam)->projection.m[0][0], C(cam)->projection.m[1][1] * 120.0 / 160.0, 1e-5);
}

TEST_F(Cameras, NewCameraDefaults) {
  Camera* c = C(pCreateCamera(0));
  EXPECT_FLOAT_EQ(c->near_range, 1);
  EXPECT_FLOAT_EQ(c->far_range, 1000);
  EXPECT_EQ(c->viewport.Width, 160u);
  EXPECT_EQ(c->viewport.Height, 120u);
  EXPECT_EQ(c->clear_colour_flag, 1);
  EXPECT_EQ(c->clear_depth_flag, 1);
  EXPECT_EQ(c->fog_mode, 0);
  EXPECT_EQ(c->projection_mode, 1);
  EXPECT_EQ(c->kind, kCameraKind);
  EXPECT_EQ(CameraList.Size(), 1u);
  EXPECT_TRUE(EntityList.Empty());
}

TEST_F(Cameras, ProjectOntoTheViewportCentreAndOrthographicPixels) {
  PHandle cam = pCreateCamera(0);
  pCameraViewport(cam, 20, 10, 100, 80);
  pCameraProject(cam, 0, 0, 50);
  EXPECT_NEAR(pProjectedX(), 20 + 50, 1e-3);
  EXPECT_NEAR(pProjectedY(), 10 + 40, 1e-3);
  EXPECT_GT(pProjectedZ(), 0);
  EXPECT_LT(pProjectedZ(), 1);

  pCameraProjMode(cam, 2);
  pCameraZoom(cam, 7);  // plays no part in orthographic mode
  pCameraProject(cam, 0, 0, 10);
  float x0 = pProjectedX(), y0 = pProjectedY();
  pCameraProject(cam, 3, 2, 10);
  EXPECT_NEAR(pProjectedX() - x0, 3, 1e-3);
  EXPECT_NEAR(pProjectedY() - y0, -2, 1e-3);  // world up is screen up
}

TEST_F(Cameras, ProjectionModeZeroHidesAndGivesTheIdentity) {
  PHandle cam = pCreateCamera(0);
  pCameraProjMode(cam, 0);
  EXPECT_EQ(C(cam)->visible, 0);
  EXPECT_FLOAT_EQ(C(cam)->projection.m[0][0], 1);
  EXPECT_FLOAT_EQ(C(cam)->projection.m[3][2], 0);
  pCameraProjMode(cam, 2);
  EXPECT_EQ(C(cam)->visible, 1);
}

TEST_F(Cameras, EmptyViewportGivesAFiniteProjection) {
  PHandle cam = pCreateCamera(0);
  for (auto [w, h] : {std::pair{0, 100}, std::pair{100, 0}, std::pair{-5, -5}}) {
    pCameraViewport(cam, 0, 0, w, h);
    for (int mode : {1, 2}) {
      pCameraProjMode(cam, mode);
      for (auto& row : C(cam)->projection.m)
        for (float v : row) EXPECT_TRUE(std::isfinite(v)) << w << "x" << h << " mode " << mode;
    }
  }
}

TEST_F(Cameras, UpdatePutsTheCameraOnTheDevice) {
  PHandle cam = pCreateCamera(0);
  pPositionEntity(cam, 1, 2, 3, 0);
  pCameraFogMode(cam, 1);
  pCameraFogRange(cam, 5, 50);
  pCameraFogColor(cam, 300, 128, -1);
  pCameraClsMode(cam, 0, 1);
  pCameraClipPlane(cam, 1, 1, 0, 1, 0, 0);
  C(cam)->Update();
  pgpu::DWORD value = 0;
  pelm::Device->GetRenderState(pgpu::D3DRS_FOGENABLE, &value);
  EXPECT_EQ(value, 1u);
  pelm::Device->GetRenderState(pgpu::D3DRS_FOGCOLOR, &value);
  EXPECT_EQ(value, 0xFFFF8000u);
  pelm::Device->GetRenderState(pgpu::D3DRS_CLIPPLANEENABLE, &value);
  EXPECT_EQ(value, 2u);
  EXPECT_EQ(RenderInstance.PassClearFlags[0], 0);
  EXPECT_EQ(RenderInstance.PassClearFlags[1], 1);
  pgpu::D3DMATRIX view{};
  pelm::Device->GetTransform(pgpu::D3DTS_VIEW, &view);
  EXPECT_NEAR(view.m[3][0], -1, 1e-5);
  EXPECT_NEAR(view.m[3][1], -2, 1e-5);
  EXPECT_NEAR(view.m[3][2], -3, 1e-5);
}

// Colours that are not numbers take their clamp: NaN the low end, infinities the nearer end.
TEST_F(Cameras, NonNumberColoursAreClampedBeforeUse) {
  const float nan = std::nanf(""), inf = INFINITY;
  struct Case {
    float r, g, b;
    std::uint32_t argb;
  } cases[] = {
      {nan, nan, nan, 0xFF000000u},
      {inf, -inf, nan, 0xFFFF0000u},
      {-inf, inf, 64, 0xFF00FF40u},
  };
  PHandle cam = pCreateCamera(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.r << " " << c.g << " " << c.b);
    pCameraFogMode(cam, 1);
    pCameraFogColor(cam, c.r, c.g, c.b);
    pCameraClsColor(cam, c.r, c.g, c.b);
    pRenderWorld(0);
    pgpu::DWORD fog = 0;
    pelm::Device->GetRenderState(pgpu::D3DRS_FOGCOLOR, &fog);
    EXPECT_EQ(fog, c.argb);
    EXPECT_EQ(pelm_test::Pixel(pelm_test::ReadBackBuffer(), 80, 60) & 0xFFFFFFu, c.argb & 0xFFFFFFu);
  }
}

TEST_F(Cameras, ClipPlaneIndexOutsideTheTableIsReported) {
  PHandle cam = pCreateCamera(0);
  EXPECT_GE(pMaxClipPlanes(), 6);
  EXPECT_EXIT(pCameraClipPlane(cam, pMaxClipPlanes(), 1, 0, 1, 0, 0), testing::ExitedWithCode(1),
              "Function:   Camera::SetClipPlane\\(\\)\nError message:\nInvalid clip plane index!");
  EXPECT_EXIT(pCameraClipPlane(cam, -1, 1, 0, 1, 0, 0), testing::ExitedWithCode(1),
              "Invalid clip plane index!");
}

TEST_F(Cameras, ChecksAndTheirTexts) {
  PHandle light = pCreateLight(1);
  EXPECT_EXIT(pCameraZoom(0, 1), testing::ExitedWithCode(1),
              "Function:   pCameraZoom\\(\\)\nError message:\nCamera does not exists!");
  EXPECT_EXIT(pCameraZoom(light, 1), testing::ExitedWithCode(1), "Entity is not camera!");
  EXPECT_EXIT(pCameraProjMode(0, 1), testing::ExitedWithCode(1),
              "Function:   pCameraProjMode\nError message:\nEntity does not exists!");
  EXPECT_EXIT(pEntityInView(light, 0), testing::ExitedWithCode(1), "Camera does not exists!");
}

TEST_F(Cameras, InViewByKind) {
  PHandle cam = pCreateCamera(0);
  PHandle other = pCreateCamera(0);
  PHandle light = pCreateLight(2);
  pPositionEntity(other, 0, 0, 10, 0);
  pPositionEntity(light, 0, 0, 20, 0);
  C(cam)->Update();
  EXPECT_EQ(pEntityInView(other, cam), 1);
  EXPECT_EQ(pEntityInView(light, cam), 1);
  pPositionEntity(light, 0, 0, -20, 0);
  EXPECT_EQ(pEntityInView(light, cam), 0);
  // A parented light is tested by its local position.
  PHandle holder = pCreateCamera(0);
  pPositionEntity(holder, 0, 0, -100, 0);
  pEntityParent(light, holder, 0);
  pPositionEntity(light, 0, 0, 20, 0);
  EXPECT_EQ(pEntityInView(light, cam), 1);
}

}  // namespace

namespace {

// A turned box near the edge of the view is in view whenever one of its corners is: swept
// along the edge, no position may report it out of view while a corner is inside.
TEST_F(Cameras, TurnedBoxNearTheEdgeIsInViewWhileACornerIsInside) {
  PHandle cam = pCreateCamera(0);
  C(cam)->Update();
  PHandle cube = pCreateCube(0);
  pRotateEntity(cube, 30, 45, 10, 0);
  int inside_positions = 0;
  for (int step = 0; step <= 400; ++step) {
    float x = step * 0.05f;
    pPositionEntity(cube, x, 0.5f, 10, 0);
    bool corner_inside = false;
    for (int i = 0; i < 8; ++i) {
      pTFormPoint((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f, cube, 0);
      corner_inside = corner_inside || C(cam)->frustum->ContainsPoint(pTFormedX(), pTFormedY(), pTFormedZ());
    }
    if (!corner_inside) continue;
    ++inside_positions;
    EXPECT_EQ(pEntityInView(cube, cam), 1) << "x = " << x;
  }
  EXPECT_GT(inside_positions, 100);
  pFreeEntity(cube);
}

}  // namespace

namespace pelm_test {
namespace {

// A camera made before graphics start has no screen yet: a world update leaves the device
// alone, and once graphics start the camera takes the whole screen and the device's clip
// planes, and shows the scene.
TEST(CameraBeforeGraphics, TakesTheScreenOnceGraphicsStart) {
  PHandle camera = pCreateCamera(0);
  auto* c = reinterpret_cast<pelm::Camera*>(camera);
  pPositionEntity(camera, 0, 0, -1, 0);
  pUpdateWorld(1);
  EXPECT_FLOAT_EQ(c->view.m[3][2], 1.0f);

  pGraphics3D(64, 48, 32, 0, 0);
  pCameraClsColor(camera, 0, 0, 255);
  PHandle cube = pCreateCube(0);
  pPositionEntity(cube, 0, 0, 5, 0);
  pEntityFX(cube, 1);  // full bright: white whatever the light
  pRenderWorld(0);
  EXPECT_EQ(c->viewport.Width, 64u);
  EXPECT_EQ(c->viewport.Height, 48u);
  EXPECT_EQ(static_cast<int>(c->clip_planes.size()), pMaxClipPlanes());
  const std::vector<std::uint32_t> frame = ReadBackBuffer();
  EXPECT_EQ(Pixel(frame, 32, 24) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(Pixel(frame, 1, 1) & 0xFFFFFF, 0x0000FFu);
  ReleaseWorld();
}

// A viewport the host chose before graphics stays.
TEST(CameraBeforeGraphics, AViewportChosenBeforeGraphicsStays) {
  PHandle camera = pCreateCamera(0);
  pCameraViewport(camera, 0, 0, 32, 24);
  pGraphics3D(64, 48, 32, 0, 0);
  pRenderWorld(0);
  auto* c = reinterpret_cast<pelm::Camera*>(camera);
  EXPECT_EQ(c->viewport.Width, 32u);
  EXPECT_EQ(c->viewport.Height, 24u);
  EXPECT_EQ(static_cast<int>(c->clip_planes.size()), pMaxClipPlanes());
  ReleaseWorld();
}

}  // namespace
}  // namespace pelm_test
