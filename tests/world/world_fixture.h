// Graphics started the way a host starts them, and the back buffer read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/camera.h"
#include "engine/globals.h"
#include "engine/light.h"
#include "engine/render.h"
#include "pelm3d.h"

namespace pelm_test {

inline std::vector<std::uint32_t> ReadBackBuffer() {
  pgpu::Surface* back = nullptr;
  EXPECT_EQ(pelm::Device->GetBackBuffer(0, 0, pgpu::D3DBACKBUFFER_TYPE_MONO, &back), pgpu::D3D_OK);
  std::vector<std::uint32_t> pixels;
  pelm::Device->ReadArgb(back, &pixels);
  back->Release();
  return pixels;
}

inline std::uint32_t Pixel(const std::vector<std::uint32_t>& pixels, int x, int y) {
  return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(pelm::RenderInstance.width) +
                static_cast<std::size_t>(x)];
}

// Frees the cameras and lights a test made: the engine keeps them until the host frees them.
inline void FreeCamerasAndLights() {
  for (pelm::Camera* camera : pelm::CameraList) delete camera;
  pelm::CameraList.Clear();
  for (pelm::Light* light : pelm::LightList) delete light;
  pelm::LightList.Clear();
  pelm::RenderInstance.current_camera = nullptr;
}

class World : public testing::Test {
 protected:
  void SetUp() override { pGraphics3D(160, 120, 32, 0, 0); }
  void TearDown() override { FreeCamerasAndLights(); }
};

}  // namespace pelm_test
