// What every test that starts the engine's graphics shares: a headless device of a given size,
// the back buffer read back, and the world the test made released when it ends (the engine
// keeps entities, lights and textures for the host to free, so a test that left them would
// show as a leak).
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/effect.h"
#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/light.h"
#include "engine/render.h"
#include "engine/texture.h"
#include "pelm3d.h"

namespace pelm_test {

// The back buffer as ARGB, rows top first.
inline std::vector<std::uint32_t> ReadBackBuffer() {
  pgpu::Surface* back = nullptr;
  EXPECT_EQ(pelm::Device->GetBackBuffer(0, 0, pgpu::D3DBACKBUFFER_TYPE_MONO, &back), pgpu::D3D_OK);
  std::vector<std::uint32_t> pixels;
  if (back == nullptr) return pixels;
  pelm::Device->ReadArgb(back, &pixels);
  back->Release();
  return pixels;
}

// Pixel (x, y) of a back-buffer read-back at the current graphics width.
inline std::uint32_t Pixel(const std::vector<std::uint32_t>& pixels, int x, int y) {
  return pixels.at(static_cast<std::size_t>(y) * static_cast<std::size_t>(pelm::RenderInstance.width) +
                   static_cast<std::size_t>(x));
}

// Lets go of every texture the test made and of the model loader's cache; textures that
// entities still draw with go with those entities.
inline void FreeTextures() { pClearWorld(0, 0, 1); }

// Frees, as a host would, every effect the test loaded and did not free; one still attached
// to a mesh goes with the mesh.
inline void FreeEffects() {
  const std::vector<pelm::Effect*> listed(pelm::EffectList.begin(), pelm::EffectList.end());
  for (pelm::Effect* e : listed) pFreeEffect(pelm::HandleOf(e));
}

// The entities, cameras, lights and textures a test made.
inline void ReleaseWorld() {
  pClearWorld(1, 1, 0);
  while (!pelm::LightList.Empty()) pFreeEntity(pelm::HandleOf(pelm::LightList[0]));
  FreeTextures();
}

// Graphics started as a host starts them (windowed, 32 bits), width_ x height_ as the derived
// fixture sets them in its constructor; the world released at the end.
class HeadlessScene : public testing::Test {
 protected:
  void SetUp() override { pGraphics3D(width_, height_, 32, 0, 0); }
  void TearDown() override { ReleaseWorld(); }

  int width_ = 64, height_ = 48;
};

}  // namespace pelm_test
