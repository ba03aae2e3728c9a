// Terrains built and queried: heights from height-map files of every common pixel layout, the
// patch grid, heights between grid points of a moved, turned and scaled terrain against the
// triangles computed here, and the exports' clamps and reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

#include "terrain/terrain_fixture.h"

namespace {

using namespace terrain_test;
using pelm::Surface;
using pelm::Terrain;

constexpr double kPi = 3.14159265358979323846;

TEST_F(TerrainScene, HeightMapOfEveryLayoutGivesTheBlueByteOver255) {
  // 19 x 18 pixels: 18 x 17 quads, so 2 x 2 patches with a narrow last row.
  constexpr int kW = 19, kH = 18;
  for (MapFormat f : {MapFormat::kBmpGrey8, MapFormat::kBmpRgb24, MapFormat::kBmpArgb32, MapFormat::kPngGrey8,
                      MapFormat::kPngRgb24, MapFormat::kPngRgba32}) {
    SCOPED_TRACE(NameOf(f));
    std::vector<std::uint32_t> pixels;
    PHandle terrain = LoadMap(f, kW, kH, &pixels);
    EXPECT_EQ(pTerrainSize(terrain), float(kW));
    int wrong = 0;
    for (int r = 0; r < kH; ++r)
      for (int c = 0; c < kW; ++c) {
        const float expected = float(pixels[std::size_t(r * kW + c)] & 0xFF) / 255.0f;
        wrong += std::fabs(pTerrainHeight(terrain, c, r) - expected) > 1e-6f;
      }
    EXPECT_EQ(wrong, 0);
    Terrain* t = T(terrain);
    ASSERT_EQ(t->patches.size(), 4u);
    EXPECT_EQ(t->patches[0]->vertex_count, 17 * 17);
    EXPECT_EQ(t->patches[1]->vertex_count, 3 * 17);  // columns 16..18
    EXPECT_EQ(t->patches[3]->vertex_count, 3 * 2);   // rows 16..17
    // The last patch's vertices stand at their grid points with their heights.
    for (const pelm::Vertex& v : Vertices(t->patches[3])) {
      const int c = int(v.x / 4), r = int(v.z / 4);
      EXPECT_EQ(v.y, pTerrainHeight(terrain, c, r)) << c << "," << r;
    }
    pFreeEntity(terrain);
  }
}

TEST_F(TerrainScene, PatchGridFollowsTheSize) {
  struct Case {
    int size;
    std::size_t patches;
    int last_vertices;
  } cases[] = {{32, 4, 17 * 17}, {33, 9, 2 * 2}, {16, 1, 17 * 17}, {1, 1, 4}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.size);
    PHandle terrain = pCreateTerrain(k.size, 0);
    Terrain* t = T(terrain);
    ASSERT_EQ(t->patches.size(), k.patches);
    EXPECT_EQ(t->patches.back()->vertex_count, k.last_vertices);
    EXPECT_EQ(t->patches.front()->triangle_count, 2 * std::min(k.size, 16) * std::min(k.size, 16));
    EXPECT_EQ(pTerrainSize(terrain), float(k.size));
    EXPECT_EQ(pTerrainHeight(terrain, k.size / 2, k.size / 2), 0.0f);
    // Flat patches take the ambient colour surfaces are built with.
    EXPECT_FLOAT_EQ(t->patches[0]->material.Ambient.r, pelm::AmbientLightColor[0]);
    pFreeEntity(terrain);
  }
  // Big maps: 257 points give 16 patches of 16 quads a side; 256 points a last one of 15.
  for (int side : {257, 256}) {
    SCOPED_TRACE(side);
    PHandle terrain = LoadMap(MapFormat::kBmpGrey8, side, side);
    Terrain* t = T(terrain);
    ASSERT_EQ(t->patches.size(), 256u);
    EXPECT_EQ(t->patches.back()->vertex_count, side == 257 ? 17 * 17 : 16 * 16);
    pFreeEntity(terrain);
  }
}

TEST_F(TerrainScene, DegenerateSizesGiveTerrainsWithoutPatches) {
  // Sizes of 0 or less are empty terrains; maps one pixel wide or high have no quads.
  for (int size : {0, -5, -2147483647}) {
    SCOPED_TRACE(size);
    PHandle terrain = pCreateTerrain(size, 0);
    EXPECT_TRUE(T(terrain)->patches.empty());
    EXPECT_EQ(pTerrainSize(terrain), 0.0f);
    EXPECT_EQ(pTerrainY(terrain, 0, 0, 0), 0.0f);
    pModifyTerrain(terrain, 0, 0, 5, 1);
    EXPECT_EQ(pTerrainHeight(terrain, 0, 0), 0.0f);
  }
  struct Map {
    int w, h;
  } maps[] = {{1, 9}, {9, 1}, {1, 1}};
  for (const Map& m : maps) {
    SCOPED_TRACE(testing::Message() << m.w << "x" << m.h);
    std::vector<std::uint32_t> pixels;
    PHandle terrain = LoadMap(MapFormat::kBmpRgb24, m.w, m.h, &pixels);
    EXPECT_TRUE(T(terrain)->patches.empty());
    // The heights are there all the same.
    EXPECT_FLOAT_EQ(pTerrainHeight(terrain, m.w - 1, m.h - 1), float(pixels.back() & 0xFF) / 255.0f);
    pModifyTerrain(terrain, m.w - 1, m.h - 1, 0.25f, 1);
    EXPECT_EQ(pTerrainHeight(terrain, m.w - 1, m.h - 1), 0.25f);
  }
  // All of them draw (as nothing).
  Render();
}

TEST_F(TerrainScene, GridHeightIsZeroOffTheGridAndFollowsTheYScale) {
  std::vector<std::uint32_t> pixels;
  PHandle terrain = LoadMap(MapFormat::kPngRgb24, 5, 4, &pixels);
  const float h12 = float(pixels[2 * 5 + 1] & 0xFF) / 255.0f;
  EXPECT_FLOAT_EQ(pTerrainHeight(terrain, 1, 2), h12);
  pScaleEntity(terrain, 3, 10, 2, 0);
  EXPECT_FLOAT_EQ(pTerrainHeight(terrain, 1, 2), h12 * 10);
  for (auto [c, r] : {std::pair{5, 0}, std::pair{0, 4}, std::pair{-1, 0}, std::pair{0, -1}})
    EXPECT_EQ(pTerrainHeight(terrain, c, r), 0.0f) << c << "," << r;
}

// The height of the drawn surface at grid coordinates (gx, gz), computed from the corner heights:
// along the cell edges the linear (bilinear) blend; inside, the plane of the triangle under the
// point (the quad is split from (cx + 1, cz) to (cx, cz + 1)).
double SurfaceHeight(const std::vector<double>& h, int width, double gx, double gz) {
  const int cx = int(std::floor(gx)), cz = int(std::floor(gz));
  const double fx = gx - cx, fz = gz - cz;
  auto at = [&](int c, int r) { return h[std::size_t(r * width + c)]; };
  if (fx == 0 || fz == 0) {
    // On a grid line the blend of its two ends.
    if (fz == 0) return fx == 0 ? at(cx, cz) : at(cx, cz) * (1 - fx) + at(cx + 1, cz) * fx;
    return at(cx, cz) * (1 - fz) + at(cx, cz + 1) * fz;
  }
  struct P {
    double x, y, z;
  };
  P a{double(cx + 1), at(cx + 1, cz), double(cz)}, b{double(cx), at(cx, cz + 1), double(cz + 1)};
  P c = fx + fz < 1 ? P{double(cx), at(cx, cz), double(cz)} : P{double(cx + 1), at(cx + 1, cz + 1), double(cz + 1)};
  // Normal of the triangle's plane, then y where the plane meets the vertical line.
  const P u{b.x - a.x, b.y - a.y, b.z - a.z}, v{c.x - a.x, c.y - a.y, c.z - a.z};
  const P n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
  return a.y - (n.x * (gx - a.x) + n.z * (gz - a.z)) / n.y;
}

TEST_F(TerrainScene, HeightBetweenGridPointsOfAMovedTurnedScaledTerrain) {
  constexpr int kW = 19, kH = 18;
  std::vector<std::uint32_t> pixels;
  PHandle terrain = LoadMap(MapFormat::kBmpArgb32, kW, kH, &pixels);
  std::vector<double> h;
  for (std::uint32_t p : pixels) h.push_back((p & 0xFF) / 255.0);
  struct Placement {
    float x, y, z, yaw, sx, sy, sz;
  } placements[] = {
      {0, 0, 0, 0, 1, 1, 1},
      // Well away from the origin: the origin itself lies inside the terrain.
      {-40, 3, -40, 0, 1, 1, 1},
      {-30, 5, 12, 30, 2, 7, 1.5f},
      {10, -2, -8, -115, 0.5f, 20, 3},
  };
  // Grid coordinates: on grid points, on cell edges and inside cells on both triangles.
  const double points[][2] = {{0, 0},     {3, 7},     {17.5, 2},  {4, 9.25},  {0.3, 0.2}, {5.7, 6.8},
                              {12.5, 12.5}, {16.9, 0.05}, {18, 17}, {9.49, 3.51}};
  for (const Placement& k : placements) {
    SCOPED_TRACE(testing::Message() << "at " << k.x << "," << k.y << "," << k.z << " yaw " << k.yaw);
    pPositionEntity(terrain, k.x, k.y, k.z, 0);
    pRotateEntity(terrain, 0, k.yaw, 0, 0);
    pScaleEntity(terrain, k.sx, k.sy, k.sz, 0);
    // A positive yaw turns +Z towards -X: local x goes to (cos, 0, sin), local z to (-sin, 0, cos).
    const double a = k.yaw * kPi / 180, cs = std::cos(a), sn = std::sin(a);
    auto world = [&](double lx, double lz, double* wx, double* wz) {
      const double sx = lx * k.sx, sz = lz * k.sz;
      *wx = k.x + sx * cs - sz * sn;
      *wz = k.z + sx * sn + sz * cs;
    };
    for (const auto& g : points) {
      SCOPED_TRACE(testing::Message() << "grid " << g[0] << "," << g[1]);
      double wx, wz;
      world(g[0] * 4, g[1] * 4, &wx, &wz);
      const double expected = k.y + k.sy * SurfaceHeight(h, kW, g[0], g[1]);
      // The query's own y plays no part.
      EXPECT_NEAR(pTerrainY(terrain, float(wx), 123.0f, float(wz)), expected, 2e-4 * std::max(1.0, std::fabs(expected)));
    }
    // Off the grid on each side.
    for (const auto& g : {std::pair{-0.5, 3.0}, std::pair{3.0, -0.5}, std::pair{18.5, 3.0}, std::pair{3.0, 17.5}}) {
      double wx, wz;
      world(g.first * 4, g.second * 4, &wx, &wz);
      EXPECT_EQ(pTerrainY(terrain, float(wx), 0, float(wz)), 0.0f) << g.first << "," << g.second;
    }
  }
  // A point that is not a number is off the grid.
  EXPECT_EQ(pTerrainY(terrain, std::nanf(""), 0, 1), 0.0f);
}

TEST_F(TerrainScene, TerrainXAndZTakeAPointToTheWorld) {
  PHandle terrain = pCreateTerrain(8, 0);
  pPositionEntity(terrain, 5, 1, -3, 0);
  pRotateEntity(terrain, 0, 90, 0, 0);
  pScaleEntity(terrain, 2, 1, 1, 0);
  // Local (1, 0, 0) scaled to (2, 0, 0), turned to (0, 0, 2), moved to (5, 1, -1).
  EXPECT_NEAR(pTerrainX(terrain, 1, 0, 0), 5, 1e-5);
  EXPECT_NEAR(pTerrainZ(terrain, 1, 0, 0), -1, 1e-5);
  // Local (0, 0, 1) goes to (-1, 0, 0) and then (4, 1, -3).
  EXPECT_NEAR(pTerrainX(terrain, 0, 0, 1), 4, 1e-5);
  EXPECT_NEAR(pTerrainZ(terrain, 0, 0, 1), -3, 1e-5);
}

TEST_F(TerrainScene, PatchesNearASphereAreThoseItsBoxMeets) {
  // 64 quads a side: 4 x 4 patches of 64 units each, moved and scaled by 2 in x.
  PHandle terrain = pCreateTerrain(64, 0);
  pPositionEntity(terrain, -100, 0, 0, 0);
  pScaleEntity(terrain, 2, 1, 1, 0);
  Terrain* t = T(terrain);
  auto near = [&](float x, float y, float z, float r) {
    std::vector<Surface*> out;
    t->PatchesNear(pelm::Vector3(x, y, z), r, &out);
    std::vector<int> index;
    for (Surface* s : out) index.push_back(int(std::find(t->patches.begin(), t->patches.end(), s) - t->patches.begin()));
    return index;
  };
  // Patch (1, 2) spans world x -100 + 128..256, z 128..192.
  EXPECT_EQ(near(90, 0, 160, 1), (std::vector<int>{9}));
  // On the corner of four patches.
  EXPECT_EQ(near(156, 0, 128, 1), (std::vector<int>{5, 6, 9, 10}));
  // Too high above the flat patches, and off the terrain.
  EXPECT_TRUE(near(90, 5, 160, 1).empty());
  EXPECT_TRUE(near(-120, 0, 10, 5).empty());
  // A sphere far beyond the integers meets every patch.
  std::vector<int> all(16);
  std::iota(all.begin(), all.end(), 0);
  EXPECT_EQ(near(0, 0, 0, 1e30f), all);
  EXPECT_EQ(t->PatchColumns(), 4);
  EXPECT_EQ(t->GridPatch(1, 2), t->patches[9]);
  EXPECT_EQ(t->GridPatch(4, 0), nullptr);
}

TEST_F(TerrainScene, SecondTextureCoordinatesStayFinite) {
  PHandle terrain = pCreateTerrain(20, 0);
  Terrain* t = T(terrain);
  for (Surface* s : t->patches)
    for (const pelm::Vertex& v : Vertices(s)) {
      const int c = int(v.x / 4), r = int(v.z / 4);
      ASSERT_TRUE(std::isfinite(v.u1) && std::isfinite(v.v1)) << c << "," << r;
      EXPECT_FLOAT_EQ(v.u1, c == 0 ? 1.0f : 1.0f / c);
      EXPECT_FLOAT_EQ(v.v1, r == 0 ? 1.0f : 1.0f / r);
      EXPECT_FLOAT_EQ(v.u0, c * 0.125f);
      EXPECT_EQ(v.colour, 0xFFFFFFFFu);
      EXPECT_EQ(v.ny, 1.0f);
    }
}

TEST_F(TerrainScene, ShadingFlagIsClampedAndNewTerrainsAreUnlit) {
  PHandle terrain = pCreateTerrain(4, 0);
  EXPECT_EQ(T(terrain)->shading, 0);
  pTerrainShading(terrain, 5);
  EXPECT_EQ(T(terrain)->shading, 1);
  pTerrainShading(terrain, -3);
  EXPECT_EQ(T(terrain)->shading, 0);
}

TEST(TerrainReports, BadHandlesAndMissingMapsEndTheProcess) {
  pGraphics3D(drawing_test::kWidth, drawing_test::kHeight, 32, 0, 0);
  PHandle camera = pCreateCamera(0);
  struct Case {
    const char* function;
    void (*call)(PHandle);
  } cases[] = {
      {"pModifyTerrain", [](PHandle h) { pModifyTerrain(h, 1, 1, 1, 1); }},
      {"pTerrainShading", [](PHandle h) { pTerrainShading(h, 1); }},
      {"pTerrainHeight", [](PHandle h) { pTerrainHeight(h, 0, 0); }},
      {"pTerrainSize", [](PHandle h) { pTerrainSize(h); }},
      {"pTerrainX", [](PHandle h) { pTerrainX(h, 0, 0, 0); }},
      {"pTerrainY", [](PHandle h) { pTerrainY(h, 0, 0, 0); }},
      {"pTerrainZ", [](PHandle h) { pTerrainZ(h, 0, 0, 0); }},
  };
  auto pattern = [](const char* function, const char* message) {
    return std::string("Function: +") + function + "\\(\\)\nError message:\n" + message;
  };
  // Every terrain export names itself.
  for (const Case& k : cases) {
    EXPECT_EXIT(k.call(0), testing::ExitedWithCode(1), pattern(k.function, "Terrain does not exists!"));
    EXPECT_EXIT(k.call(camera), testing::ExitedWithCode(1), pattern(k.function, "Entity is not terrain!"));
  }
  EXPECT_EXIT(pLoadTerrain("no such map.bmp", 0), testing::ExitedWithCode(1),
              pattern("DX9_LoadTerrain", "Can't load height map texture from file!"));
  EXPECT_EXIT(pLoadTerrain(nullptr, 0), testing::ExitedWithCode(1),
              pattern("DX9_LoadTerrain", "Can't load height map texture from file!"));
  // Sizes whose grid the device cannot index are reported before anything is allocated
  // (46341 squared overflows 32 bits; INT_MAX plus the far row overflows an int).
  for (int size : {4096, 46341, 65536, 2147483647}) {
    SCOPED_TRACE(size);
    EXPECT_EXIT(pCreateTerrain(size, 0), testing::ExitedWithCode(1),
                pattern("Terrain::Create", "Can't create vertex buffer!"));
  }
  pClearWorld(1, 0, 0);
}

}  // namespace
