// One camera at the origin looking along +Z at a square two units wide, three units away,
// with the frame read back; the programs and effects the tests load are freed with the world.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/effect.h"
#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/mesh.h"
#include "engine/pshader.h"
#include "engine/render.h"
#include "engine/texture.h"
#include "engine/vshader.h"
#include "pelm3d.h"
#include "support/scene.h"

namespace shaders_test {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr std::uint32_t kBackground = 0xFF102030;

inline std::string Fixture(const char* name) {
  return (std::filesystem::path(PELM_SHADER_FIXTURES) / name).string();
}

using pelm_test::ReadBackBuffer;

inline std::uint32_t PixelAt(const std::vector<std::uint32_t>& frame, int x, int y) { return pelm_test::Pixel(frame, x, y); }

// RGB within 2 per channel.
inline testing::AssertionResult Near(std::uint32_t actual, std::uint32_t expected) {
  for (int shift : {0, 8, 16}) {
    int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
    if (a - e > 2 || e - a > 2) {
      char text[64];
      std::snprintf(text, sizeof text, "0x%08X is not near 0x%08X", actual, expected);
      return testing::AssertionFailure() << text;
    }
  }
  return testing::AssertionSuccess();
}

// A square of side 2 in the plane z = 0 facing the camera: u grows to the right, v downwards.
inline PHandle CreateQuad(float z = 3) {
  PHandle mesh = pCreateMesh(0);
  pelm::Surface* s = reinterpret_cast<pelm::Mesh*>(mesh)->CreateSurface(nullptr);
  s->AllocateVB(4);
  const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
  const float uv[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
  pelm::Vertex* v = s->LockVB();
  for (int i = 0; i < 4; ++i) {
    v[i].Init();
    v[i].x = corners[i][0];
    v[i].y = corners[i][1];
    v[i].colour = 0xFFFFFFFF;
    v[i].u0 = v[i].u1 = uv[i][0];
    v[i].v0 = v[i].v1 = uv[i][1];
  }
  s->UnlockVB();
  s->AllocateIB(6);
  pelm::Triangle* t = s->LockIB();
  t[0] = {0, 1, 2};
  t[1] = {3, 0, 2};
  s->UnlockIB();
  s->UpdateNormals(true);
  s->UpdateBounds();
  pPositionEntity(mesh, 0, 0, z, 0);
  return mesh;
}

// A 4 by 4 image file of four quarters: upper left, upper right, lower left, lower right.
inline std::string WriteImage(const char* name, const std::uint32_t quarters[4]) {
  constexpr int kSide = 4, kRow = kSide * 3, kBytes = 54 + kRow * kSide;
  std::string path = testing::TempDir() + name;
  unsigned char file[kBytes] = {'B', 'M'};
  auto put32 = [&](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  put32(2, kBytes);
  put32(10, 54);
  put32(14, 40);
  put32(18, kSide);
  put32(22, kSide);
  file[26] = 1;
  file[28] = 24;
  put32(34, kRow * kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      std::uint32_t p = quarters[(y / 2) * 2 + x / 2];
      int at = 54 + (kSide - 1 - y) * kRow + x * 3;  // bottom row first
      file[at] = static_cast<unsigned char>(p);
      file[at + 1] = static_cast<unsigned char>(p >> 8);
      file[at + 2] = static_cast<unsigned char>(p >> 16);
    }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  EXPECT_NE(f, nullptr) << path;
  if (f != nullptr) {
    std::fwrite(file, 1, sizeof file, f);
    std::fclose(f);
  }
  return path;
}

class ShaderScene : public pelm_test::HeadlessScene {
 protected:
  ShaderScene() { width_ = kWidth, height_ = kHeight; }
  void SetUp() override {
    HeadlessScene::SetUp();
    camera = pCreateCamera(0);
    pCameraClsColor(camera, 0x10, 0x20, 0x30);
  }
  void TearDown() override {
    HeadlessScene::TearDown();
    // Programs live as long as the process for the host; the tests own theirs.
    for (pelm::VertexShader* s : pelm::VertexShaderList) delete s;
    pelm::VertexShaderList.Clear();
    for (pelm::PixelShader* s : pelm::PixelShaderList) delete s;
    pelm::PixelShaderList.Clear();
    pelm_test::FreeEffects();
    for (auto& m : pelm::RenderInstance.AdditionalMatrices) m = Identity();
  }
  static pelm::Matrix4 Identity() {
    pelm::Matrix4 m;
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1;
    return m;
  }
  std::vector<std::uint32_t> Render() {
    pRenderWorld(0);
    return ReadBackBuffer();
  }
  std::uint32_t Centre() { return PixelAt(Render(), kWidth / 2, kHeight / 2); }

  PHandle camera = 0;
};

}  // namespace shaders_test
