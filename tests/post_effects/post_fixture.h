// A known scene for the post-effect tests: one camera over a background colour and a square of
// four vertex colours, drawn without post-processing first so that every pixel a post effect
// produces can be checked against the formula applied to the picture it started from.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/globals.h"
#include "engine/post_effect.h"
#include "engine/pshader.h"
#include "engine/render.h"
#include "pelm3d.h"
#include "textures/texture_fixture.h"

namespace post_test {

using pelm_test::Near;
using pelm_test::Pixel;

inline std::string Fixture(const char* name) {
  return (std::filesystem::path(PELM_POST_FIXTURES) / name).string();
}

// 0..255 channel of an ARGB pixel, and back.
inline double Channel(std::uint32_t p, int shift) { return static_cast<double>((p >> shift) & 0xFF); }
inline std::uint32_t Argb(double r, double g, double b) {
  auto c = [](double v) { return static_cast<std::uint32_t>(std::lround(v < 0 ? 0 : (v > 255 ? 255 : v))); };
  return 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
}

inline std::uint32_t Inverse(std::uint32_t p) {
  return Argb(255 - Channel(p, 16), 255 - Channel(p, 8), 255 - Channel(p, 0));
}
inline std::uint32_t Grey(std::uint32_t p) {
  const double g = 0.299 * Channel(p, 16) + 0.587 * Channel(p, 8) + 0.114 * Channel(p, 0);
  return Argb(g, g, g);
}

// Each pixel of `actual` against `formula` of the same pixel of `before`; the first few
// mismatches are named.
inline testing::AssertionResult EveryPixel(const std::vector<std::uint32_t>& before,
                                           const std::vector<std::uint32_t>& actual,
                                           const std::function<std::uint32_t(std::uint32_t)>& formula,
                                           int width) {
  if (before.size() != actual.size() || before.empty()) return testing::AssertionFailure() << "sizes differ";
  int bad = 0;
  testing::AssertionResult result = testing::AssertionSuccess();
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (Near(actual[i], formula(before[i]), 2)) continue;
    if (bad++ == 0) result = testing::AssertionFailure();
    if (bad <= 4)
      result << "(" << i % static_cast<std::size_t>(width) << ", " << i / static_cast<std::size_t>(width)
             << "): " << Near(actual[i], formula(before[i]), 2).message() << "; ";
  }
  if (bad > 0) result << bad << " pixels differ";
  return result;
}

class PostScene : public pelm_test::Graphics {
 protected:
  static constexpr int kWidth = 64, kHeight = 48;
  static constexpr std::uint32_t kBackground = 0xFFC864F0;  // 200, 100, 240

  PostScene() {
    width_ = kWidth;
    height_ = kHeight;
  }

  void SetUp() override {
    Graphics::SetUp();
    camera = pCreateCamera(0);
    pCameraClsColor(camera, 200, 100, 240);
    square = Square(3, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}});
  }

  void TearDown() override {
    pEnablePostProcessing(0);
    // Those the test did not free, freed as a host would (a freed one is gone already).
    for (pelm::PostEffect* e : effects)
      if (pelm::IsLive(e)) pFreePostEffect(pelm::HandleOf(e));
    pClearWorld(1, 1, 0);
    for (pelm::PixelShader* s : pelm::PixelShaderList) delete s;
    pelm::PixelShaderList.Clear();
    Graphics::TearDown();
  }

  // A square of side 2 at distance z facing the camera, full-bright with its vertex colours
  // (lower left, upper left, upper right, lower right) and alpha.
  static PHandle Square(float z, std::vector<std::vector<float>> colours, float alpha = 1) {
    const PHandle mesh = pCreateMesh(0);
    const PHandle surface = pCreateSurface(mesh, 0);
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (int i = 0; i < 4; ++i) {
      pAddVertex(surface, corners[i][0], corners[i][1], 0, 0, 0, 0);
      const auto& c = colours[static_cast<std::size_t>(i)];
      pVertexColor(surface, i, c[0], c[1], c[2], alpha);
    }
    pAddTriangle(surface, 0, 1, 2);
    pAddTriangle(surface, 3, 0, 2);
    pEntityFX(mesh, 1 | 2);
    pPositionEntity(mesh, 0, 0, z, 0);
    return mesh;
  }

  PHandle Load(const char* entry, const char* file = "post.hlsl") {
    const PHandle e = pLoadPostEffect(Fixture(file).c_str(), entry, 4);  // ps_2_0
    effects.push_back(reinterpret_cast<pelm::PostEffect*>(e));
    return e;
  }

  std::vector<std::uint32_t> Frame() {
    pRenderWorld(0);
    return pelm_test::ReadBackBuffer();
  }

  PHandle camera = 0;
  PHandle square = 0;
  std::vector<pelm::PostEffect*> effects;
};

}  // namespace post_test
