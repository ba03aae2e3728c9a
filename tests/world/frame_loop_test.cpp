#include "world_fixture.h"

#include "engine/camera.h"
#include "platform/window/clock.h"

namespace {

using namespace pelm;
using pelm_test::Pixel;
using pelm_test::ReadBackBuffer;

class FrameLoop : public pelm_test::World {};

TEST_F(FrameLoop, TwoCamerasClearTheirOwnRectanglesInListOrder) {
  PHandle a = pCreateCamera(0), b = pCreateCamera(0);
  pCameraViewport(a, 0, 0, 100, 120);
  pCameraClsColor(a, 255, 0, 0);
  pCameraViewport(b, 60, 0, 100, 120);
  pCameraClsColor(b, 0, 0, 255);
  pRenderWorld(0);
  auto pixels = ReadBackBuffer();
  EXPECT_EQ(Pixel(pixels, 10, 60), 0xFFFF0000u);
  EXPECT_EQ(Pixel(pixels, 80, 60), 0xFF0000FFu);  // the overlap: the later camera's
  EXPECT_EQ(Pixel(pixels, 150, 60), 0xFF0000FFu);
}

TEST_F(FrameLoop, AHiddenCameraClearsNothing) {
  pClsColor(0, 255, 0);
  pCls();
  PHandle a = pCreateCamera(0);
  pCameraClsColor(a, 255, 0, 0);
  reinterpret_cast<Entity*>(a)->visible = 0;
  pRenderWorld(0);
  EXPECT_EQ(Pixel(ReadBackBuffer(), 5, 5), 0xFF00FF00u);
}

TEST_F(FrameLoop, WithoutCamerasTheScreenClearsFromTheSecondFrame) {
  pClsColor(0, 0, 255);
  pRenderWorld(0);  // pass clear flags are still 0, 0
  pFlip();
  pClsColor(0, 255, 0);
  pRenderWorld(0);
  EXPECT_EQ(Pixel(ReadBackBuffer(), 5, 5), 0xFF00FF00u);
}

TEST_F(FrameLoop, FramesPerSecondCountOverAnIntervalOfASecond) {
  // Each flip is taken at the start of the current interval, so a slow machine cannot let a
  // real second pass; the clock's test hook then moves it on by exactly a second.
  auto flip_at_interval_start = [] {
    pwindow::SetClockForTesting(RenderInstance.interval_start);
    pFlip();
  };
  for (int i = 0; i < 5; ++i) flip_at_interval_start();
  EXPECT_EQ(pGetFPS(), 0);
  pwindow::SetClockForTesting(RenderInstance.interval_start);
  pwindow::AdvanceClockForTesting(1000);
  pFlip();
  EXPECT_EQ(pGetFPS(), 6);
  for (int i = 0; i < 3; ++i) flip_at_interval_start();
  EXPECT_EQ(pGetFPS(), 6);
  pwindow::SetClockForTesting(RenderInstance.interval_start);
  pwindow::AdvanceClockForTesting(1000);
  pFlip();
  EXPECT_EQ(pGetFPS(), 4);
}

TEST_F(FrameLoop, FlipWithoutRenderWorldClearsByTheLastPassFlags) {
  PHandle a = pCreateCamera(0);
  pCameraClsColor(a, 10, 20, 30);
  pRenderWorld(0);
  pFlip();
  pClsColor(200, 0, 0);
  pCls();
  pFlip();  // a pass with the last camera: its clear colour again
  EXPECT_EQ(Pixel(ReadBackBuffer(), 5, 5), 0xFF0A141Eu);
  pgpu::D3DVIEWPORT9 viewport{};
  pelm::Device->GetViewport(&viewport);
  EXPECT_EQ(viewport.Width, 160u);
}

TEST_F(FrameLoop, UpdateWorldSetsUpEachActiveCamera) {
  PHandle a = pCreateCamera(0), b = pCreateCamera(0);
  pPositionEntity(b, 0, 0, 5, 0);
  pUpdateWorld(1);
  EXPECT_EQ(RenderInstance.current_camera, reinterpret_cast<Camera*>(b));
  (void)a;
}

}  // namespace
