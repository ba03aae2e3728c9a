// One camera at the origin looking along +Z over a black background, the frame read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/globals.h"
#include "engine/light.h"
#include "engine/render.h"
#include "engine/texture.h"
#include "pelm3d.h"

namespace particles_test {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

inline std::vector<std::uint32_t> ReadBackBuffer() {
  pgpu::Surface* back = nullptr;
  EXPECT_EQ(pelm::Device->GetBackBuffer(0, 0, pgpu::D3DBACKBUFFER_TYPE_MONO, &back), pgpu::D3D_OK);
  std::vector<std::uint32_t> pixels;
  pelm::Device->ReadArgb(back, &pixels);
  back->Release();
  return pixels;
}

inline std::uint32_t At(const std::vector<std::uint32_t>& pixels, int x, int y) {
  return pixels.at(static_cast<std::size_t>(y * kWidth + x));
}

class Particles : public testing::Test {
 protected:
  void SetUp() override {
    pGraphics3D(kWidth, kHeight, 32, 0, 0);
    camera = pCreateCamera(0);
    pCameraClsColor(camera, 0, 0, 0);
  }
  void TearDown() override {
    pClearWorld(1, 1, 0);
    for (pelm::Texture* t : pelm::TextureList) {
      t->Release();
      delete t;
    }
    pelm::TextureList.Clear();
  }
  void Draw() { pRenderWorld(0); }

  PHandle camera = 0;
};

}  // namespace particles_test
