// Terrain edits: every patch that holds an edited point changes with it (found by scanning every
// vertex, and seen as the absence of a crack in the drawn frame), the heights answer at once,
// queued edits reach the patches at the next draw and only then.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "terrain/terrain_fixture.h"

namespace {

using namespace terrain_test;
using pelm::Surface;
using pelm::Terrain;

// The y of every patch vertex standing at grid point (x, z), whichever patch holds it.
std::vector<float> CopiesOf(Terrain* t, int x, int z) {
  std::vector<float> ys;
  for (Surface* s : t->patches)
    for (const pelm::Vertex& v : Vertices(s))
      if (v.x == 4.0f * x && v.z == 4.0f * z) ys.push_back(v.y);
  return ys;
}

// Vertices of all patches whose y is not 0.
int RaisedVertices(Terrain* t) {
  int n = 0;
  for (Surface* s : t->patches)
    for (const pelm::Vertex& v : Vertices(s)) n += v.y != 0;
  return n;
}

TEST_F(TerrainScene, RealTimeEditReachesEveryCopyOfThePointAndTheHeights) {
  PHandle terrain = pCreateTerrain(32, 0);
  Terrain* t = T(terrain);
  struct Case {
    int x, z;
    std::size_t copies;
  } cases[] = {
      {5, 5, 1}, {16, 8, 2}, {8, 16, 2}, {16, 16, 4},
      // Row 0 and column 0 are editable.
      {0, 0, 1}, {0, 7, 1}, {7, 0, 1}, {31, 31, 1},
  };
  int raised = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.x << "," << k.z);
    const float h = 0.5f + float(k.x + k.z);
    pModifyTerrain(terrain, k.x, k.z, h, 1);
    const std::vector<float> copies = CopiesOf(t, k.x, k.z);
    EXPECT_EQ(copies, std::vector<float>(k.copies, h));
    raised += int(k.copies);
    EXPECT_EQ(RaisedVertices(t), raised);
    EXPECT_EQ(pTerrainHeight(terrain, k.x, k.z), h);
    EXPECT_FLOAT_EQ(pTerrainY(terrain, 4.0f * k.x, 0, 4.0f * k.z), h);
  }
  // Every patch holding a raised point is bounded above by it, so the draw does not cull it.
  // (16, 16) is the highest point of the first three patches, (31, 31) of the last.
  for (int p = 0; p < 3; ++p) EXPECT_EQ(t->patches[std::size_t(p)]->BoxMax().y, 32.5f) << p;
  EXPECT_EQ(t->patches[3]->BoxMax().y, 62.5f);
  // Halfway to a neighbour that is still flat: half the height.
  EXPECT_FLOAT_EQ(pTerrainY(terrain, 4 * 5 + 2, 0, 4 * 5), (0.5f + 10) / 2);
  // Points off the heights are left alone.
  for (auto [x, z] : {std::pair{-1, 3}, std::pair{3, -1}, std::pair{32, 3}, std::pair{3, 32}}) pModifyTerrain(terrain, x, z, 9, 1);
  EXPECT_EQ(RaisedVertices(t), raised);
  EXPECT_TRUE(t->height_changes.empty());
}

TEST_F(TerrainScene, FarEdgeOfAMapLiesInTheLastPatchOnly) {
  // 33 points: 32 quads, two patches a side; column and row 32 exist only in the last patches.
  PHandle terrain = LoadMap(MapFormat::kBmpGrey8, 33, 33);
  Terrain* t = T(terrain);
  struct Case {
    int x, z;
    std::size_t copies;
  } cases[] = {{32, 32, 1}, {32, 16, 2}, {16, 32, 2}, {32, 5, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.x << "," << k.z);
    pModifyTerrain(terrain, k.x, k.z, 2.5f, 1);
    EXPECT_EQ(CopiesOf(t, k.x, k.z), std::vector<float>(k.copies, 2.5f));
    EXPECT_EQ(pTerrainHeight(terrain, k.x, k.z), 2.5f);
  }
}

TEST_F(TerrainScene, QueuedEditsReachThePatchesAtTheNextDrawOnce) {
  PHandle terrain = pCreateTerrain(32, 0);
  Terrain* t = T(terrain);
  pModifyTerrain(terrain, 16, 16, 3, 0);
  // The heights answer at once; the patches wait for the draw.
  EXPECT_EQ(pTerrainHeight(terrain, 16, 16), 3.0f);
  EXPECT_FLOAT_EQ(pTerrainY(terrain, 64, 0, 64), 3.0f);
  EXPECT_EQ(CopiesOf(t, 16, 16), std::vector<float>(4, 0.0f));
  EXPECT_EQ(t->height_changes.size(), 1u);
  Render();
  EXPECT_EQ(CopiesOf(t, 16, 16), std::vector<float>(4, 3.0f));
  EXPECT_TRUE(t->height_changes.empty());

  // A later real-time edit is not overridden by the earlier queued one at the next draw.
  pModifyTerrain(terrain, 16, 16, 5, 1);
  Render();
  EXPECT_EQ(CopiesOf(t, 16, 16), std::vector<float>(4, 5.0f));
  // Queued, then real time before any draw: the last edit wins in the patches and the heights.
  pModifyTerrain(terrain, 16, 16, 7, 0);
  pModifyTerrain(terrain, 16, 16, 9, 1);
  Render();
  EXPECT_EQ(CopiesOf(t, 16, 16), std::vector<float>(4, 9.0f));
  EXPECT_EQ(pTerrainHeight(terrain, 16, 16), 9.0f);
  // A hidden terrain keeps its queue for the draw that shows it.
  pHideEntity(terrain);
  pModifyTerrain(terrain, 2, 2, 1, 0);
  Render();
  EXPECT_EQ(CopiesOf(t, 2, 2), std::vector<float>(1, 0.0f));
  pShowEntity(terrain);
  Render();
  EXPECT_EQ(CopiesOf(t, 2, 2), std::vector<float>(1, 1.0f));
}

class TerrainCrack : public TerrainScene {
 protected:
  // Background pixels below the first terrain pixel of each column near the centre: the holes
  // a crack opens in a surface that fills the lower part of the view.
  int Holes() {
    Render();
    const std::vector<std::uint32_t> f = drawing_test::ReadBackBuffer();
    const std::uint32_t background = (40u << 16) | (80u << 8) | 120u;
    int holes = 0;
    for (int x = drawing_test::kWidth / 2 - 8; x < drawing_test::kWidth / 2 + 8; ++x) {
      bool terrain_seen = false;
      for (int y = 0; y < drawing_test::kHeight; ++y) {
        const bool is_background = (f[std::size_t(y * drawing_test::kWidth + x)] & 0xFFFFFF) == background;
        if (!is_background)
          terrain_seen = true;
        else if (terrain_seen)
          ++holes;
      }
    }
    centre = f[std::size_t(drawing_test::kHeight / 2 * drawing_test::kWidth + drawing_test::kWidth / 2)] & 0xFFFFFF;
    return holes;
  }
  std::uint32_t centre = 0;
};

TEST_F(TerrainCrack, PitDugOnAPatchBorderLeavesNoCrack) {
  // Grid point (16, 8) lies on the border of the first two patches, at world (64, 0, 32). The
  // camera looks down into the pit from the first patch's side: through a crack it would see
  // under the second patch, whose underside is culled.
  PHandle terrain = pCreateTerrain(32, 0);
  pModifyTerrain(terrain, 16, 8, -8, 1);
  pPositionEntity(camera, 40, 12, 32, 0);
  pRotateEntity(camera, float(std::atan2(16.0, 24.0) * 180 / 3.14159265358979), -90, 0, 0);
  EXPECT_EQ(Holes(), 0);
  EXPECT_EQ(centre, 0xFFFFFFu) << "the unlit white terrain fills the centre";

  // The check sees a crack: the second patch's copy of the point put back as it was.
  Surface* second = T(terrain)->patches[1];
  pelm::Vertex* v = second->LockVB();
  ASSERT_EQ(v[8 * 17].x, 64.0f);
  ASSERT_EQ(v[8 * 17].z, 32.0f);
  v[8 * 17].y = 0;
  second->UnlockVB();
  EXPECT_GT(Holes(), 0);
}

}  // namespace
