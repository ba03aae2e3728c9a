// Graphics started the way a host starts them, and the back buffer read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/globals.h"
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

class World : public testing::Test {
 protected:
  void SetUp() override { pGraphics3D(160, 120, 32, 0, 0); }
};

}  // namespace pelm_test
