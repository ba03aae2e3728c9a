// A small scene seen by one camera at the origin looking along +Z, with the frame read back
// and colours predicted from the fixed-function lighting and blend formulas.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/light.h"
#include "engine/mesh.h"
#include "engine/render.h"
#include "engine/texture.h"
#include "pelm3d.h"
#include "support/scene.h"

namespace drawing_test {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// Colour components in 0..1.
struct Rgb {
  double r, g, b;
};
inline Rgb Clamp(Rgb c) {
  auto one = [](double v) { return std::clamp(v, 0.0, 1.0); };
  return {one(c.r), one(c.g), one(c.b)};
}
inline Rgb Mix(Rgb a, Rgb b, double t) { return {a.r * t + b.r * (1 - t), a.g * t + b.g * (1 - t), a.b * t + b.b * (1 - t)}; }
inline Rgb FromBytes(double r, double g, double b) { return {r / 255, g / 255, b / 255}; }

// The device's global ambient (0x7F of 255) times the material ambient, plus diffuse times the
// cosine to a white light. Surfaces are built with the ambient colour 0.5; colouring an entity
// sets its ambient to the colour as well.
inline Rgb Lit(Rgb diffuse, double cosine, Rgb material_ambient = {0.5, 0.5, 0.5}) {
  const double global = 127.0 / 255.0;
  double c = std::max(cosine, 0.0);
  return Clamp({diffuse.r * c + material_ambient.r * global, diffuse.g * c + material_ambient.g * global,
                diffuse.b * c + material_ambient.b * global});
}
inline Rgb Times(Rgb a, Rgb b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
inline Rgb Plus(Rgb a, Rgb b) { return Clamp({a.r + b.r, a.g + b.g, a.b + b.b}); }
inline Rgb Scaled(Rgb a, double s) { return {a.r * s, a.g * s, a.b * s}; }

using pelm_test::ReadBackBuffer;

inline std::uint32_t Pixel(int x, int y) { return pelm_test::Pixel(ReadBackBuffer(), x, y); }

// Each channel within 2 of the prediction.
inline void ExpectColour(std::uint32_t argb, Rgb c, const char* what = "") {
  SCOPED_TRACE(what);
  EXPECT_NEAR(double((argb >> 16) & 0xFF), c.r * 255, 2.0) << std::hex << argb;
  EXPECT_NEAR(double((argb >> 8) & 0xFF), c.g * 255, 2.0) << std::hex << argb;
  EXPECT_NEAR(double(argb & 0xFF), c.b * 255, 2.0) << std::hex << argb;
}

// A square of side 2 in the plane z = 0 facing -Z (towards the camera), vertices opaque white
// unless told.
inline PHandle CreateQuad(std::uint32_t colour = 0xFFFFFFFF) {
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
    v[i].colour = colour;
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
  s->material.Ambient = {pelm::AmbientLightColor[0], pelm::AmbientLightColor[1], pelm::AmbientLightColor[2], 1};
  return mesh;
}

inline pelm::Surface* FirstSurface(PHandle mesh) { return reinterpret_cast<pelm::Mesh*>(mesh)->surfaces.at(0); }

class Scene : public pelm_test::HeadlessScene {
 protected:
  Scene() { width_ = kWidth, height_ = kHeight; }
  void SetUp() override {
    HeadlessScene::SetUp();
    camera = pCreateCamera(0);
    pCameraClsColor(camera, background_bytes[0], background_bytes[1], background_bytes[2]);
    light = pCreateLight(1);
    // The light points along +Z, away from the camera: faces towards the camera get it fully.
    pRotateEntity(light, -90, 0, 0, 0);
  }
  void Render() { pRenderWorld(0); }
  Rgb Background() const { return FromBytes(background_bytes[0], background_bytes[1], background_bytes[2]); }

  float background_bytes[3] = {40, 80, 120};
  PHandle camera = 0;
  PHandle light = 0;
};

}  // namespace drawing_test
