// Surfaces built by hand and drawn: the frame read back shows exactly the pixels their
// triangles cover, in their vertex colours, and a painted surface in its brush colour.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render.h"
#include "surfaces_fixture.h"

namespace surfaces_test {
namespace {

constexpr int kWidth = 64, kHeight = 48;
constexpr std::uint32_t kBackground = 0xFF285078;  // 40, 80, 120

using pelm_test::ReadBackBuffer;

struct Point {
  double x, y;
};

// Where pixel centre (column, row) lies relative to a triangle given in pixel coordinates (y
// down): +1 inside, -1 outside, 0 too near an edge to call.
int Side(const Point (&t)[3], double px, double py) {
  bool inside = true;
  for (int e = 0; e < 3; ++e) {
    const Point& a = t[e];
    const Point& b = t[(e + 1) % 3];
    // Distance from the edge, positive on the inner side of a clockwise (on screen) triangle.
    double d = ((b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x)) / std::hypot(b.x - a.x, b.y - a.y);
    if (std::fabs(d) < 0.05) return 0;
    if (d < 0) inside = false;
  }
  return inside ? 1 : -1;
}

class HandDrawing : public Graphics {
 protected:
  void SetUp() override {
    Graphics::SetUp();
    camera = pCreateCamera(0);
    pCameraClsColor(camera, 40, 80, 120);
  }
  PHandle camera = 0;
};

TEST_F(HandDrawing, HandBuiltTrianglesCoverThePixelsTheyName) {
  // An orthographic camera maps one unit to one pixel: pixel centre (i, j) sits at
  // x = i - 32, y = 24 - j.
  pCameraProjMode(camera, 2);
  PHandle brush = pCreateBrush(255, 255, 255);
  pBrushFX(brush, 1);  // full-bright: the vertex colours as they are
  PHandle mesh = pCreateMesh(0);
  pPositionEntity(mesh, 0, 0, 10, 0);
  PHandle s = pCreateSurface(mesh, brush);
  struct Shape {
    Point corners[3];  // pixel coordinates, clockwise on screen unless culled
    std::uint32_t colour;
    bool front;
  } shapes[] = {
      {{{3.3, 4.1}, {40.7, 9.6}, {12.2, 41.35}}, 0xFFFF0000, true},
      {{{44.15, 2.8}, {61.6, 30.3}, {30.45, 44.7}}, 0xFF00FF00, true},
      // Counter-clockwise on screen: a back face, culled.
      {{{48.2, 36.1}, {62.3, 46.6}, {62.1, 33.3}}, 0xFF0000FF, false},
  };
  for (const Shape& shape : shapes) {
    int first = pCountVertices(s);
    for (const Point& p : shape.corners) {
      int v = pAddVertex(s, static_cast<float>(p.x - kWidth / 2), static_cast<float>(kHeight / 2 - p.y), 0, 0, 0, 0);
      pVertexColor(s, v, static_cast<float>((shape.colour >> 16) & 0xFF), static_cast<float>((shape.colour >> 8) & 0xFF),
                   static_cast<float>(shape.colour & 0xFF), 1);
    }
    pAddTriangle(s, first, first + 1, first + 2);
  }
  pRenderWorld(0);
  std::vector<std::uint32_t> pixels = ReadBackBuffer();
  ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kWidth * kHeight));
  int checked = 0, covered = 0;
  for (int j = 0; j < kHeight; ++j)
    for (int i = 0; i < kWidth; ++i) {
      std::uint32_t expected = kBackground;
      bool clear_call = true;
      for (const Shape& shape : shapes) {
        Point clockwise[3] = {shape.corners[0], shape.corners[1], shape.corners[2]};
        if (!shape.front) std::swap(clockwise[1], clockwise[2]);
        int side = Side(clockwise, i, j);
        if (side == 0) clear_call = false;
        if (side > 0 && shape.front) expected = shape.colour;
      }
      if (!clear_call) continue;
      ++checked;
      covered += expected != kBackground;
      EXPECT_EQ(pixels[static_cast<std::size_t>(j * kWidth + i)] | 0xFF000000u, expected)
          << "pixel " << i << "," << j;
    }
  // Nearly every pixel is called, and the two front faces cover a good part of the frame.
  EXPECT_GT(checked, kWidth * kHeight * 9 / 10);
  EXPECT_GT(covered, 600);
  EXPECT_EQ(pelm::RenderInstance.FrameTriangleCount[1], 3);
}

TEST_F(HandDrawing, PaintingChangesTheDrawnColour) {
  // A square facing the camera, lit head-on by a white light: with the surface's ambient 0
  // its colour is its diffuse colour.
  PHandle light = pCreateLight(1);
  pRotateEntity(light, -90, 0, 0, 0);
  PHandle mesh = pCreateMesh(0);
  pPositionEntity(mesh, 0, 0, 3, 0);
  PHandle s = pCreateSurface(mesh, 0);
  const Corner corners[] = {{-1, -1, 0, 0, 0}, {-1, 1, 0, 0, 0}, {1, 1, 0, 0, 0}, {1, -1, 0, 0, 0}};
  for (const Corner& c : corners) pVertexNormal(s, pAddVertex(s, c.x, c.y, c.z, c.u, c.v, 0), 0, 0, -1);
  pAddTriangle(s, 0, 1, 2);
  pAddTriangle(s, 0, 2, 3);
  struct {
    float r, g, b;
  } colours[] = {{255, 255, 255}, {200, 100, 50}, {0, 160, 255}};
  bool first = true;
  for (const auto& c : colours) {
    if (!first) pPaintSurface(s, pCreateBrush(c.r, c.g, c.b));
    first = false;
    pRenderWorld(0);
    std::uint32_t centre = ReadBackBuffer()[static_cast<std::size_t>(kHeight / 2 * kWidth + kWidth / 2)];
    SCOPED_TRACE(std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b));
    EXPECT_NEAR(double((centre >> 16) & 0xFF), c.r, 2.0) << std::hex << centre;
    EXPECT_NEAR(double((centre >> 8) & 0xFF), c.g, 2.0) << std::hex << centre;
    EXPECT_NEAR(double(centre & 0xFF), c.b, 2.0) << std::hex << centre;
  }
}

}  // namespace
}  // namespace surfaces_test
