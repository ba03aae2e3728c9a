// Graphics for the buffer tests, with the buffer selection given back to the back buffer and
// BMPs read by stb_image.
#pragma once

#include <stb/stb_image.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/pixel_buffer.h"
#include "textures/texture_fixture.h"

namespace pelm_test {

// ARGB pixels of a picture file, rows top first; empty when stb_image cannot read it.
inline std::vector<std::uint32_t> ReadWithStb(const std::string& path, int* width, int* height) {
  int channels = 0;
  stbi_uc* rgba = stbi_load(path.c_str(), width, height, &channels, 4);
  std::vector<std::uint32_t> argb;
  if (rgba == nullptr) return argb;
  for (int i = 0; i < *width * *height; ++i) {
    const stbi_uc* p = rgba + static_cast<std::ptrdiff_t>(i) * 4;
    argb.push_back(std::uint32_t(p[3]) << 24 | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]);
  }
  stbi_image_free(rgba);
  return argb;
}

class Buffers : public Graphics {
 protected:
  void TearDown() override {
    if (pelm::BackBufferLock.locked) pUnlockBuffer(0);
    pSetBuffer(0);
    pelm::SelectedImageBuffer = {};
    pelm::SelectedTextureBuffer = {};
    Graphics::TearDown();
  }
};

// Level 0 of face `face` of a cube frame as ARGB.
inline std::vector<std::uint32_t> ReadFace(pgpu::CubeTexture* cube, int face) {
  pgpu::Surface* surface = nullptr;
  EXPECT_EQ(cube->GetCubeMapSurface(static_cast<pgpu::D3DCUBEMAP_FACES>(face), 0, &surface), pgpu::D3D_OK);
  std::vector<std::uint32_t> texels;
  pelm::Device->ReadArgb(surface, &texels);
  surface->Release();
  return texels;
}

}  // namespace pelm_test
