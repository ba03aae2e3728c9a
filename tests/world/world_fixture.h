// Graphics started the way a host starts them, the cameras and lights freed after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/camera.h"
#include "engine/globals.h"
#include "engine/light.h"
#include "engine/render.h"
#include "pelm3d.h"
#include "support/scene.h"

namespace pelm_test {

// Frees the cameras and lights a test made: the engine keeps them until the host frees them.
inline void FreeCamerasAndLights() {
  for (pelm::Camera* camera : pelm::CameraList) delete camera;
  pelm::CameraList.Clear();
  for (pelm::Light* light : pelm::LightList) delete light;
  pelm::LightList.Clear();
  pelm::RenderInstance.current_camera = nullptr;
}

// The frame-loop tests free what they make themselves; the cameras and lights stay for them.
class World : public HeadlessScene {
 protected:
  World() { width_ = 160, height_ = 120; }
  void TearDown() override { FreeCamerasAndLights(); }
};

}  // namespace pelm_test
