// Frames read back and compared with the lighting and blend formulas: lit faces, brush colour
// and alpha, blend modes, the transparent queue's order, draw order, effect flags, fade and
// texturing.
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/brush.h"
#include "engine/frame/report.h"
#include "engine/texture.h"
#include "scene.h"

namespace drawing_test {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kCx = kWidth / 2, kCy = kHeight / 2;

class Drawing : public Scene {};

TEST_F(Drawing, LitCubeFrontFaceFollowsTheLightAngle) {
  PHandle cube = pCreateCube(0);
  pPositionEntity(cube, 0, 0, 5, 0);
  // The light's pitch turns its beam from +Z (at -90) towards -Y; the front face's normal is
  // -Z, so the cosine is -sin(pitch).
  for (float pitch : {-90.0f, -60.0f, -30.0f, -10.0f, 30.0f}) {
    pRotateEntity(light, pitch, 0, 0, 0);
    Render();
    ExpectColour(Pixel(kCx, kCy), Lit({1, 1, 1}, -std::sin(pitch * kPi / 180)), "front face");
  }
}

TEST_F(Drawing, LitCubeShowsTwoFacesUnderATopLight) {
  PHandle cube = pCreateCube(0);
  pPositionEntity(cube, 0, 0, 5, 0);
  // Tipped forwards by 45 degrees: the top face looks up towards the camera, the front face
  // down. The light shines straight down.
  pRotateEntity(cube, -45, 0, 0, 0);
  pRotateEntity(light, 0, 0, 0, 0);
  Render();
  ExpectColour(Pixel(kCx, kCy - 4), Lit({1, 1, 1}, std::cos(kPi / 4)), "top face");
  ExpectColour(Pixel(kCx, kCy + 4), Lit({1, 1, 1}, 0), "front face");
  EXPECT_EQ(pelm::RenderInstance.FrameTriangleCount[1], 12);
}

TEST_F(Drawing, BrushColourAndAlpha) {
  PHandle quad = CreateQuad();
  pPositionEntity(quad, 0, 0, 3, 0);
  PHandle brush = pCreateBrush(200, 100, 50);
  pBrushAlpha(brush, 0.5f);
  pPaintEntity(quad, brush);
  Render();
  Rgb c = FromBytes(200, 100, 50);
  ExpectColour(Pixel(kCx, kCy), Mix(Lit(c, 1, c), Background(), 0.5));
}

TEST_F(Drawing, BlendModesFollowTheirFormulas) {
  const Rgb c{0.6, 0.4, 0.2};
  const Rgb lit = Lit(c, 1, c);
  struct Case {
    const char* name;
    int blend;
    float alpha;
    Rgb expected;
  } cases[] = {
      {"alpha", 1, 0.25f, Mix(lit, Background(), 0.25)},
      {"opaque alpha", 1, 1.0f, lit},
      {"multiply", 2, 1.0f, Times(lit, Background())},
      {"add", 3, 1.0f, Plus(lit, Background())},
      {"add half", 3, 0.5f, Plus(Scaled(lit, 0.5), Background())},
  };
  PHandle quad = CreateQuad();
  pPositionEntity(quad, 0, 0, 3, 0);
  pEntityColor(quad, 153, 102, 51);
  for (const Case& k : cases) {
    pEntityBlend(quad, k.blend);
    pEntityAlpha(quad, k.alpha);
    Render();
    ExpectColour(Pixel(kCx, kCy), k.expected, k.name);
  }
}

TEST_F(Drawing, TransparentSurfacesDrawFarToNear) {
  // Made near first, so that list order alone would draw them the wrong way round.
  PHandle green = CreateQuad();
  pPositionEntity(green, 0, 0, 3, 0);
  pEntityColor(green, 0, 255, 0);
  PHandle red = CreateQuad();
  pPositionEntity(red, 0, 0, 4, 0);
  pEntityColor(red, 255, 0, 0);
  pEntityAlpha(green, 0.5f);
  pEntityAlpha(red, 0.5f);
  Render();
  Rgb r = Lit({1, 0, 0}, 1, {1, 0, 0}), g = Lit({0, 1, 0}, 1, {0, 1, 0});
  ExpectColour(Pixel(kCx, kCy), Mix(g, Mix(r, Background(), 0.5), 0.5));
}

TEST_F(Drawing, DrawOrderListsIgnoreDepth) {
  PHandle near_quad = CreateQuad();
  pPositionEntity(near_quad, 0, 0, 3, 0);
  pEntityColor(near_quad, 0, 255, 0);
  PHandle far_quad = CreateQuad();
  pPositionEntity(far_quad, 0, 0, 6, 0);
  pEntityColor(far_quad, 255, 0, 0);
  const Rgb red = Lit({1, 0, 0}, 1, {1, 0, 0}), green = Lit({0, 1, 0}, 1, {0, 1, 0});
  // After the scene: the farther quad covers the nearer one.
  pEntityOrder(far_quad, -1);
  Render();
  ExpectColour(Pixel(kCx, kCy), red, "post-draw");
  // Before the scene: drawn first, whatever its distance, and covered by the scene.
  pEntityOrder(far_quad, 1);
  pPositionEntity(far_quad, 0, 0, 2, 0);
  Render();
  ExpectColour(Pixel(kCx, kCy), green, "pre-draw");
  // Out of the lists again: depth decides.
  pEntityOrder(far_quad, 0);
  Render();
  ExpectColour(Pixel(kCx, kCy), red, "ordinary");
}

TEST_F(Drawing, FullBrightAndVertexColourFlags) {
  PHandle quad = CreateQuad(0xFFFF0000);
  pPositionEntity(quad, 0, 0, 3, 0);
  struct {
    int fx;
    Rgb expected;
  } cases[] = {
      {0, Lit({1, 1, 1}, 1)},           // the material's white
      {2, Lit({1, 0, 0}, 1)},           // diffuse from the vertices, ambient from the material
      {1, {1, 0, 0}},                   // no lighting: the vertex colour itself
      {3, {1, 0, 0}},
  };
  for (const auto& c : cases) {
    pEntityFX(quad, c.fx);
    Render();
    ExpectColour(Pixel(kCx, kCy), c.expected, std::to_string(c.fx).c_str());
  }
  // The full-bright flag leaves lighting on for what follows.
  pgpu::DWORD lighting = 0;
  pelm::Device->GetRenderState(pgpu::D3DRS_LIGHTING, &lighting);
  EXPECT_EQ(lighting, 1u);
}

TEST_F(Drawing, AutoFadeBlendsWithDistance) {
  PHandle quad = CreateQuad();
  pScaleEntity(quad, 5, 5, 1, 0);
  pPositionEntity(quad, 0, 0, 15, 0);
  pEntityAutoFade(quad, 10, 20);
  Render();
  EXPECT_FLOAT_EQ(FirstSurface(quad)->material.Diffuse.a, 0.5f);
  ExpectColour(Pixel(kCx, kCy), Mix(Lit({1, 1, 1}, 1), Background(), 0.5));
  pPositionEntity(quad, 0, 0, 25, 0);
  Render();
  EXPECT_EQ(FirstSurface(quad)->material.Diffuse.a, 0.0f);
  ExpectColour(Pixel(kCx, kCy), Background());
}

// An 8 by 8 picture of four single-coloured quadrants (top-left, top-right, bottom-left,
// bottom-right), written as a 24-bit BMP: rows bottom up, B, G, R.
std::string WriteQuadrantBitmap(const std::uint32_t quadrant[2][2]) {
  std::string path = testing::TempDir() + "quadrants.bmp";
  std::vector<std::uint8_t> file(54 + 8 * 8 * 3);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, static_cast<std::uint32_t>(file.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, 8);
  put32(22, 8);
  file[26] = 1;
  file[28] = 24;
  for (int row = 0; row < 8; ++row)
    for (int x = 0; x < 8; ++x) {
      int y = 7 - row;  // the first stored row is the bottom one
      std::uint32_t c = quadrant[y / 4][x / 4];
      std::size_t at = 54 + static_cast<std::size_t>(row * 8 + x) * 3;
      file[at] = static_cast<std::uint8_t>(c);
      file[at + 1] = static_cast<std::uint8_t>(c >> 8);
      file[at + 2] = static_cast<std::uint8_t>(c >> 16);
    }
  FILE* f = std::fopen(path.c_str(), "wb");
  EXPECT_NE(f, nullptr);
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  return path;
}

TEST_F(Drawing, TexturedCubeShowsTheTexelsItsCoordinatesName) {
  const std::uint32_t quadrant[2][2] = {{0xFFFF0000, 0xFF00FF00}, {0xFF0000FF, 0xFFFFFF00}};
  PHandle texture = pLoadTexture(WriteQuadrantBitmap(quadrant).c_str(), 1);
  PHandle cube = pCreateCube(0);
  pPositionEntity(cube, 0, 0, 4, 0);
  pEntityFX(cube, 1);
  pEntityTexture(cube, texture, 0, 0);
  Render();
  // The front face has u to the right and v downwards, so the quadrants appear upright; each
  // sample lies inside a quadrant, where filtering gives its colour exactly.
  for (int qy = 0; qy < 2; ++qy)
    for (int qx = 0; qx < 2; ++qx) {
      std::uint32_t c = quadrant[qy][qx];
      ExpectColour(Pixel(kCx - 4 + 8 * qx, kCy - 4 + 8 * qy),
                   FromBytes((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF), "quadrant");
    }
}

}  // namespace
}  // namespace drawing_test
