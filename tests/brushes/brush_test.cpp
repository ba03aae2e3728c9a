// The brush exports: defaults, clamps, layers, the list and their reports.
#include "engine/brush.h"

#include <gtest/gtest.h>

#include "textures/texture_fixture.h"

namespace {

using pelm_test::Graphics;

pelm::Brush* B(PHandle h) { return reinterpret_cast<pelm::Brush*>(h); }

class Brushes : public Graphics {
 protected:
  void TearDown() override {
    pClearWorld(0, 1, 0);
    Graphics::TearDown();
  }
};

TEST_F(Brushes, NewBrushesClampTheirColourAndStartAtTheDefaults) {
  const PHandle h = pCreateBrush(300, -5, 128);
  pelm::Brush* b = B(h);
  EXPECT_TRUE(pelm::BrushList.Contains(b));
  EXPECT_EQ(b->colour.x, 255.0f);
  EXPECT_EQ(b->colour.y, 0.0f);
  EXPECT_EQ(b->colour.z, 128.0f);
  EXPECT_EQ(b->alpha, 1.0f);
  EXPECT_EQ(b->shininess, 0.0f);
  EXPECT_EQ(b->blend, 1);
  EXPECT_EQ(b->fx, 0);
  ASSERT_EQ(b->layers.size(), 8u);
  for (const pelm::TextureLayer& l : b->layers) {
    EXPECT_EQ(l.frame, 0);
    EXPECT_EQ(l.texture, nullptr);
  }
}

TEST_F(Brushes, SettersClampAsTheirRangesSay) {
  const PHandle h = pCreateBrush(1, 2, 3);
  pelm::Brush* b = B(h);
  const struct { float in, alpha; } alphas[] = {{-1, 0}, {0.25f, 0.25f}, {7, 1}};
  for (auto c : alphas) {
    pBrushAlpha(h, c.in);
    EXPECT_EQ(b->alpha, c.alpha);
    pBrushShininess(h, c.in);
    EXPECT_EQ(b->shininess, c.alpha);
  }
  const struct { int in, blend; } blends[] = {{0, 1}, {2, 2}, {3, 3}, {9, 3}, {-4, 1}};
  for (auto c : blends) {
    pBrushBlend(h, c.in);
    EXPECT_EQ(b->blend, c.blend);
  }
  pBrushFX(h, 1 << 20);  // stored as given
  EXPECT_EQ(b->fx, 1 << 20);
  pBrushColor(h, 300, -5, 128);
  EXPECT_EQ(b->colour.x, 255.0f);
  EXPECT_EQ(b->colour.y, 0.0f);
  EXPECT_EQ(b->colour.z, 128.0f);
}

TEST_F(Brushes, TexturesGoToTheirClampedLayerWithTheFrameAsGiven) {
  const PHandle h = pCreateBrush(255, 255, 255);
  const PHandle t1 = pCreateTexture(4, 4, 0, 0), t2 = pCreateTexture(4, 4, 0, 0);
  pBrushTexture(h, t1, -3, 12);  // layer 7
  pBrushTexture(h, t2, 5, -1);   // layer 0
  EXPECT_EQ(B(h)->layers[7].frame, -3);
  EXPECT_EQ(pGetBrushTexture(h, 9), t1);
  EXPECT_EQ(pGetBrushTexture(h, 7), t1);
  EXPECT_EQ(pGetBrushTexture(h, -2), t2);
  EXPECT_EQ(B(h)->layers[0].frame, 5);
  EXPECT_EQ(pGetBrushTexture(h, 3), 0u);
}

TEST_F(Brushes, LoadedBrushHoldsItsListedTextureInLayerZero) {
  pelm_test::WriteBmp("skin.bmp", 2, 2, std::vector<std::uint32_t>(4, 0xFF00FF00));
  const PHandle h = pLoadBrush("skin.bmp", 4, 77, 88);
  pelm::Brush* b = B(h);
  EXPECT_TRUE(pelm::BrushList.Contains(b));
  ASSERT_NE(b->layers[0].texture, nullptr);
  EXPECT_EQ(b->layers[0].frame, 0);
  EXPECT_TRUE(pelm::TextureList.Contains(b->layers[0].texture));
  EXPECT_EQ(b->layers[0].texture->transform.flags, 4);
  EXPECT_EQ(b->colour.x, 255.0f);
}

TEST_F(Brushes, FreeLeavesTheOthersInOrderAndTheTexturesAlone) {
  const PHandle a = pCreateBrush(1, 1, 1), b = pCreateBrush(2, 2, 2), c = pCreateBrush(3, 3, 3);
  const PHandle t = pCreateTexture(4, 4, 0, 0);
  pBrushTexture(b, t, 0, 0);
  pFreeBrush(b);
  ASSERT_EQ(pelm::BrushList.Size(), 2u);
  EXPECT_EQ(pelm::HandleOf(pelm::BrushList[0]), a);
  EXPECT_EQ(pelm::HandleOf(pelm::BrushList[1]), c);
  EXPECT_EQ(pTextureWidth(t), 4);
}

using BrushDeath = Brushes;

TEST_F(BrushDeath, ChecksReport) {
  pelm_test::ExpectEachReports({
      {[] { pFreeBrush(0); }, "pFreeBrush\\(\\)\nError message:\nBrush does not exists!"},
      {[] {
         const PHandle b = pCreateBrush(0, 0, 0);
         pFreeBrush(b);
         pFreeBrush(b);
       },
       "pFreeBrush\\(\\)\nError message:\nBrush does not exists!"},
      {[] { pFreeBrush(pelm::HandleOf(new pelm::Brush())); },
       "pFreeBrush\\(\\)\nError message:\nBrush does not exists!"},
      {[] { pBrushColor(0, 1, 1, 1); },
       "pBrushColor\\(\\)\nError message:\nBrush does not exists!"},
      {[] { pBrushAlpha(0, 1); }, "pBrushAlpha\\(\\)\nError message:\nBrush does not exists!"},
      {[] { pBrushShininess(0, 1); },
       "pBrushShininess\\(\\)\nError message:\nBrush does not exists!"},
      {[] { pBrushBlend(0, 1); }, "pBrushBlend\\(\\)\nError message:\nBrush does not exists!"},
      {[] { pBrushFX(0, 1); }, "pBrushFX\\(\\)\nError message:\nBrush does not exists!"},
      {[] { pBrushTexture(0, 0, 0, 0); },
       "pBrushTexture\\(\\)\nError message:\nBrush does not exists!"},
      {[] { pBrushTexture(pCreateBrush(0, 0, 0), 0, 0, 0); },
       "pBrushTexture\\(\\)\nError message:\nTexture does not exists!"},
      {[] { pGetBrushTexture(0, 0); }, "pGetBrushTexture\\(\\)\nError message:\nBrush does not exists!"},
      {[] { pLoadBrush("missing.bmp", 0, 0, 0); },
       "DX9_LoadTexture\\(\\)\nError message:\nCan't load texture from file!"},
  });
}

}  // namespace
