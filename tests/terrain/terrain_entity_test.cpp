// Terrains as entities: drawn lit, unlit and textured through the device (colours from the
// lighting formula), transparent patches queued and blended, instance and deep copies with shared
// or own heights, materials on the patches only, and freeing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "terrain/terrain_fixture.h"

namespace {

using drawing_test::ExpectColour;
using drawing_test::Rgb;
using namespace terrain_test;

constexpr double kPi = 3.14159265358979323846;

class TerrainDraw : public TerrainScene {
 protected:
  void SetUp() override {
    TerrainScene::SetUp();
    // Looking straight down at the middle of a 32-quad terrain (128 units a side).
    pPositionEntity(camera, 64, 50, 64, 0);
    pRotateEntity(camera, 90, 0, 0, 0);
    terrain = pCreateTerrain(32, 0);
    // A solid texel colour, so the frame shows the texture whatever the coordinates.
    WriteBmp(Path("texel.bmp"), 2, 2, 24, std::vector<std::uint32_t>(4, 0xFFFF8040u));
    texture = pLoadTexture(Path("texel.bmp").c_str(), 1);
    pEntityTexture(terrain, texture, 0, 0);
    // The light comes down 70 degrees from the vertical.
    pRotateEntity(light, kLightPitch, 0, 0, 0);
  }
  std::uint32_t Centre() {
    Render();
    return drawing_test::Pixel(drawing_test::kWidth / 2, drawing_test::kHeight / 2);
  }
  static constexpr float kLightPitch = 70;
  const Rgb texel{1, 128 / 255.0, 64 / 255.0};
  PHandle terrain = 0;
  PHandle texture = 0;
};

TEST_F(TerrainDraw, UnlitByDefaultAndLitWhenShaded) {
  // Unlit: the white vertex colour times the texture.
  ExpectColour(Centre(), texel, "unlit");
  pTerrainShading(terrain, 1);
  // Lit: the patch normal is straight up, so the cosine is that of the light's angle from the
  // vertical; flat patches carry the ambient colour surfaces are built with.
  const double cosine = std::cos(kLightPitch * kPi / 180);
  ExpectColour(Centre(), drawing_test::Times(drawing_test::Lit({1, 1, 1}, cosine), texel), "lit");
  // The lighting state comes back on after an unlit terrain.
  pTerrainShading(terrain, 0);
  ExpectColour(Centre(), texel, "unlit again");
  pgpu::DWORD lighting = 0;
  pelm::Device->GetRenderState(pgpu::D3DRS_LIGHTING, &lighting);
  EXPECT_EQ(lighting, 1u);
}

TEST_F(TerrainDraw, EntityColourReachesTheDiffuseOnlyAndTransparencyIsBlended) {
  pTerrainShading(terrain, 1);
  pEntityColor(terrain, 255, 0, 0);
  pelm::Surface* patch = T(terrain)->patches[0];
  EXPECT_EQ(patch->material.Diffuse.g, 0.0f);
  EXPECT_FLOAT_EQ(patch->material.Ambient.g, pelm::AmbientLightColor[1]);
  const double cosine = std::cos(kLightPitch * kPi / 180);
  const Rgb lit = drawing_test::Times(drawing_test::Lit({1, 0, 0}, cosine), texel);
  ExpectColour(Centre(), lit, "red");
  // Half transparent: queued and blended over the background at the end of the pass.
  pEntityAlpha(terrain, 0.5f);
  ExpectColour(Centre(), drawing_test::Mix(lit, Background(), 0.5), "half transparent");
  EXPECT_EQ(pGetEntityAlpha(terrain), 0.5f);
}

TEST_F(TerrainScene, InstanceSharesHeightsAndPatchesDeepCopyOwnsThem) {
  std::vector<std::uint32_t> pixels;
  PHandle source = LoadMap(MapFormat::kPngGrey8, 20, 20, &pixels);
  pModifyTerrain(source, 3, 3, 0.75f, 0);  // queued: the copies carry the queue
  pTerrainShading(source, 1);
  PHandle instance = pCopyEntity(source, 0);
  PHandle deep = pCopyMesh(source, 0);
  for (PHandle copy : {instance, deep}) {
    EXPECT_STREQ(pEntityClass(copy), "Terrain");
    EXPECT_EQ(pCountSurfaces(copy), 4);
    EXPECT_EQ(pTerrainSize(copy), 20.0f);
    EXPECT_EQ(T(copy)->shading, 1);
    EXPECT_EQ(T(copy)->height_changes.size(), 1u);
    EXPECT_EQ(pTerrainHeight(copy, 3, 3), 0.75f);
  }
  EXPECT_EQ(T(instance)->patches[0]->vertex_buffer, T(source)->patches[0]->vertex_buffer);
  EXPECT_NE(T(deep)->patches[0]->vertex_buffer, T(source)->patches[0]->vertex_buffer);

  // An edit through the source: the instance sees it in its heights and its shared patches.
  pModifyTerrain(source, 5, 6, 0.5f, 1);
  EXPECT_EQ(pTerrainHeight(instance, 5, 6), 0.5f);
  EXPECT_FLOAT_EQ(pTerrainY(instance, 20, 0, 24), 0.5f);
  EXPECT_EQ(Vertices(T(instance)->patches[0])[6 * 17 + 5].y, 0.5f);
  const float original = float(pixels[6 * 20 + 5] & 0xFF) / 255.0f;
  EXPECT_FLOAT_EQ(pTerrainHeight(deep, 5, 6), original);
  EXPECT_FLOAT_EQ(Vertices(T(deep)->patches[0])[6 * 17 + 5].y, original);

  // Painting the source reaches its instance, not the deep copy.
  PHandle brush = pCreateBrush(0, 255, 0);
  pPaintMesh(source, brush);
  EXPECT_EQ(T(instance)->patches[3]->material.Diffuse.r, 0.0f);
  EXPECT_EQ(T(deep)->patches[3]->material.Diffuse.r, 1.0f);

  // The source freed: the instance keeps its heights and its buffers and still draws.
  pFreeEntity(source);
  EXPECT_EQ(T(instance)->instance_source, nullptr);
  EXPECT_EQ(pTerrainHeight(instance, 5, 6), 0.5f);
  Render();
  EXPECT_TRUE(T(instance)->height_changes.empty());
  pFreeEntity(instance);
  pFreeEntity(deep);
  EXPECT_TRUE(pelm::EntityList.Empty());
}

TEST_F(TerrainScene, SurfaceExportsReachThePatches) {
  PHandle terrain = pCreateTerrain(16, 0);
  PHandle patch = pGetSurface(terrain, 0);
  ASSERT_EQ(patch, pelm::HandleOf(T(terrain)->patches[0]));
  EXPECT_EQ(pCountVertices(patch), 17 * 17);
  EXPECT_EQ(pCountTriangles(patch), 2 * 16 * 16);
  EXPECT_FLOAT_EQ(pMeshWidth(terrain), 64);
  // A surface made on a terrain follows the grid patches and does not disturb the edits.
  EXPECT_NE(pCreateSurface(terrain, 0), 0u);
  EXPECT_EQ(pCountSurfaces(terrain), 2);
  pModifyTerrain(terrain, 4, 4, 1, 1);
  EXPECT_EQ(pTerrainHeight(terrain, 4, 4), 1.0f);
  // A patch cleared through the surface exports is passed over by later edits.
  pClearSurface(patch, 1, 1);
  pModifyTerrain(terrain, 5, 5, 1, 1);
  pModifyTerrain(terrain, 6, 6, 1, 0);
  Render();
  EXPECT_EQ(pTerrainHeight(terrain, 5, 5), 1.0f);
}

}  // namespace

namespace {

TEST_F(TerrainScene, InViewByItsPatches) {
  // The camera at the origin looks along +Z.
  PHandle ahead = pCreateTerrain(4, 0);
  pPositionEntity(ahead, -8, -2, 10, 0);
  PHandle behind = pCreateTerrain(4, 0);
  pPositionEntity(behind, -8, -2, -40, 0);
  PHandle empty = pCreateTerrain(0, 0);
  // A sprite's quad counts the same way.
  PHandle sprite = pCreateSprite(0);
  pPositionEntity(sprite, 0, 0, 6, 0);
  Render();
  EXPECT_EQ(pEntityInView(ahead, camera), 1);
  EXPECT_EQ(pEntityInView(behind, camera), 0);
  EXPECT_EQ(pEntityInView(empty, camera), 0);
  EXPECT_EQ(pEntityInView(sprite, camera), 1);
  pPositionEntity(sprite, 0, 0, -6, 0);
  EXPECT_EQ(pEntityInView(sprite, camera), 0);
}

}  // namespace
