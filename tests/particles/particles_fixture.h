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
#include "support/scene.h"

namespace particles_test {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

using pelm_test::ReadBackBuffer;

inline std::uint32_t At(const std::vector<std::uint32_t>& pixels, int x, int y) { return pelm_test::Pixel(pixels, x, y); }

class Particles : public pelm_test::HeadlessScene {
 protected:
  Particles() { width_ = kWidth, height_ = kHeight; }
  void SetUp() override {
    HeadlessScene::SetUp();
    camera = pCreateCamera(0);
    pCameraClsColor(camera, 0, 0, 0);
  }
  void Draw() { pRenderWorld(0); }

  PHandle camera = 0;
};

}  // namespace particles_test
