// Image files written by hand, a textured quad drawn through the fixed-function stages, and
// graphics started per test in a scratch folder (the back buffer is read with the world
// fixture's helpers).
#pragma once

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/render.h"
#include "engine/texture.h"
#include "pelm3d.h"
#include "world/world_fixture.h"

namespace pelm_test {

// Level 0 of a 2D frame as ARGB, row 0 at the top.
inline std::vector<std::uint32_t> ReadFrame(pgpu::Texture* frame) {
  pgpu::Surface* level = nullptr;
  EXPECT_EQ(frame->GetSurfaceLevel(0, &level), pgpu::D3D_OK);
  std::vector<std::uint32_t> texels;
  pelm::Device->ReadArgb(level, &texels);
  level->Release();
  return texels;
}

// A 24-bit uncompressed BMP of ARGB pixels (alpha dropped), rows given top first.
inline void WriteBmp(const std::string& path, int width, int height,
                     const std::vector<std::uint32_t>& argb) {
  const int row = (width * 3 + 3) & ~3;
  const std::uint32_t image_size = static_cast<std::uint32_t>(row * height);
  std::vector<std::uint8_t> file(54 + image_size, 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      file[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, static_cast<std::uint32_t>(file.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width));
  put32(22, static_cast<std::uint32_t>(height));  // positive: bottom row first
  file[26] = 1;
  file[28] = 24;
  put32(34, image_size);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = argb[static_cast<std::size_t>(y * width + x)];
      const std::size_t at = 54 + static_cast<std::size_t>((height - 1 - y) * row + x * 3);
      file[at] = static_cast<std::uint8_t>(p);
      file[at + 1] = static_cast<std::uint8_t>(p >> 8);
      file[at + 2] = static_cast<std::uint8_t>(p >> 16);
    }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
}

// A PNG with alpha: ARGB pixels, rows top first, written as R, G, B, A bytes.
inline void WritePng(const std::string& path, int width, int height,
                     const std::vector<std::uint32_t>& argb) {
  std::vector<std::uint8_t> rgba;
  for (std::uint32_t p : argb)
    for (int shift : {16, 8, 0, 24}) rgba.push_back(static_cast<std::uint8_t>(p >> shift));
  ASSERT_NE(stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4), 0) << path;
}

// One vertex of the quad: a position already in clip space (all transforms identity), a
// diffuse colour and one coordinate pair.
struct QuadVertex {
  float x, y, z;
  std::uint32_t colour;
  float u, v;
};

// Fills the whole back buffer with a quad whose corners carry texture coordinates (0, 0) at
// the top left to (1, 1) at the bottom right; lighting, culling and depth off.
inline void DrawQuad(std::uint32_t colour) {
  pgpu::Device* d = pelm::Device;
  pelm::Matrix4 identity;
  pgpukit::MatrixIdentity(&identity);
  d->SetTransform(pgpu::D3DTS_WORLD, &identity);
  d->SetTransform(pgpu::D3DTS_VIEW, &identity);
  d->SetTransform(pgpu::D3DTS_PROJECTION, &identity);
  d->SetRenderState(pgpu::D3DRS_LIGHTING, 0);
  d->SetRenderState(pgpu::D3DRS_CULLMODE, pgpu::D3DCULL_NONE);
  d->SetRenderState(pgpu::D3DRS_ZENABLE, pgpu::D3DZB_FALSE);
  const QuadVertex quad[4] = {{-1, 1, 0.5f, colour, 0, 0},
                              {1, 1, 0.5f, colour, 1, 0},
                              {-1, -1, 0.5f, colour, 0, 1},
                              {1, -1, 0.5f, colour, 1, 1}};
  d->SetFVF(pgpu::D3DFVF_XYZ | pgpu::D3DFVF_DIFFUSE | pgpu::D3DFVF_TEX1);
  d->DrawPrimitiveUP(pgpu::D3DPT_TRIANGLESTRIP, 2, quad, sizeof(QuadVertex));
}

inline void ClearTo(std::uint32_t colour) {
  pelm::Device->Clear(0, nullptr, pgpu::D3DCLEAR_TARGET, colour, 1.0f, 0);
}

inline int Channel(std::uint32_t argb, int shift) {
  return static_cast<int>((argb >> shift) & 0xFF);
}

// Colours equal to within `tolerance` per channel (rounding of the stage arithmetic).
inline testing::AssertionResult Near(std::uint32_t actual, std::uint32_t expected,
                                     int tolerance = 2) {
  for (int shift : {0, 8, 16, 24})
    if (std::abs(Channel(actual, shift) - Channel(expected, shift)) > tolerance) {
      char text[64];
      std::snprintf(text, sizeof text, "0x%08X is not near 0x%08X", actual, expected);
      return testing::AssertionFailure() << text;
    }
  return testing::AssertionSuccess();
}

// A call that must end the process through the error report, and the report's text (a
// regular expression).
struct ReportCase {
  void (*call)();
  const char* text;
};

inline void ExpectEachReports(std::initializer_list<ReportCase> cases) {
  for (const ReportCase& c : cases)
    EXPECT_EXIT(c.call(), testing::ExitedWithCode(1), c.text) << c.text;
}

// Graphics at 160 x 120, a scratch folder as the current directory, and every texture the
// test made freed when it ends.
class Graphics : public HeadlessScene {
 protected:
  Graphics() { width_ = 160, height_ = 120; }
  void SetUp() override {
    HeadlessScene::SetUp();
    folder_ = std::filesystem::temp_directory_path() /
              ("pelm_textures_" + std::to_string(::getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
  }
  void TearDown() override {
    FreeTextures();
    pelm::ClearTextureCache();
    pelm::ModelDirectory.clear();
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
  }
  std::filesystem::path folder_, previous_;
};

}  // namespace pelm_test
