// The texture-coordinate transform and the filter codes, checked against coordinates worked
// out by hand: a 2D coordinate (u, v) enters as the row (u, v, 1, 0).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/render.h"
#include "engine/texture.h"
#include "pelm3d.h"

namespace {

struct UV {
  float u, v;
};

UV Apply(const pelm::Matrix4& m, UV in) {
  return {in.u * m.m[0][0] + in.v * m.m[1][0] + m.m[2][0],
          in.u * m.m[0][1] + in.v * m.m[1][1] + m.m[2][1]};
}

struct TransformCase {
  const char* what;
  float pu, pv, su, sv, rotation;
  UV in, out;
  int has_transform;
};

// Scale divides (a larger scale shows the image larger), then the rotation turns (u, v) to
// (u cos - v sin, u sin + v cos), then the position is added.
const TransformCase kTransforms[] = {
    {"defaults", 0, 0, 1, 1, 0, {0.3f, 0.7f}, {0.3f, 0.7f}, 0},
    {"offset", 0.25f, -0.5f, 1, 1, 0, {0.3f, 0.7f}, {0.55f, 0.2f}, 1},
    {"scale 2 halves", 0, 0, 2, 2, 0, {1, 0.5f}, {0.5f, 0.25f}, 1},
    {"rotate 90", 0, 0, 1, 1, 90, {1, 0}, {0, 1}, 1},
    {"all three", 0.1f, 0.2f, 2, 4, 90, {1, 1}, {-0.15f, 0.7f}, 1},
    {"rotate 360 still counts", 0, 0, 1, 1, 360, {0.5f, 0.5f}, {0.5f, 0.5f}, 1},
};

TEST(TextureTransform, MovesCoordinatesAsComputed) {
  for (const TransformCase& c : kTransforms) {
    SCOPED_TRACE(c.what);
    pelm::TextureTransform t;
    t.position_u = c.pu, t.position_v = c.pv, t.scale_u = c.su, t.scale_v = c.sv,
    t.rotation = c.rotation;
    t.Update();
    const UV out = Apply(t.matrix, c.in);
    EXPECT_NEAR(out.u, c.out.u, 1e-5f);
    EXPECT_NEAR(out.v, c.out.v, 1e-5f);
    EXPECT_EQ(t.has_transform, c.has_transform);
  }
}

TEST(TextureTransform, ExportsStoreAndRebuild) {
  const PHandle handle = pelm::HandleOf(new pelm::Texture());
  auto* t = reinterpret_cast<pelm::Texture*>(handle);
  EXPECT_EQ(t->transform.has_transform, 0);
  EXPECT_EQ(t->transform.matrix.m[0][0], 1.0f);  // identity from the start
  EXPECT_EQ(t->transform.blend, pelm::TextureBlend::Multiply);
  EXPECT_EQ(t->transform.flags, 1);
  EXPECT_EQ(t->transform.filter, 6);

  pScaleTexture(handle, 2, 2);
  EXPECT_EQ(t->transform.matrix.m[0][0], 0.5f);
  EXPECT_EQ(t->transform.matrix.m[1][1], 0.5f);
  EXPECT_EQ(t->transform.has_transform, 1);
  // Back at the defaults: no transform again.
  pPositionTexture(handle, 0, 0);
  pScaleTexture(handle, 1, 1);
  pRotateTexture(handle, 0);
  EXPECT_EQ(t->transform.has_transform, 0);

  pTextureBlend(handle, 9);
  EXPECT_EQ(t->transform.blend, 6);
  pTextureBlend(handle, -3);
  EXPECT_EQ(t->transform.blend, 0);
  pTextureCoords(handle, 5);
  EXPECT_EQ(t->transform.coordinate_set, 1);
  pTextureCoords(handle, -1);
  EXPECT_EQ(t->transform.coordinate_set, 0);
  delete t;
}

TEST(TextureTransform, ZeroScaleGivesAFiniteMatrix) {
  for (float su : {0.0f, 2.0f}) {
    pelm::TextureTransform t;
    t.scale_u = su;
    t.scale_v = 0.0f;
    t.Update();
    for (auto& row : t.matrix.m)
      for (float v : row) EXPECT_TRUE(std::isfinite(v));
    // The zero axis is left unscaled; the other keeps its scale.
    EXPECT_EQ(t.matrix.m[1][1], 1.0f);
    EXPECT_EQ(t.matrix.m[0][0], su == 0.0f ? 1.0f : 0.5f);
    EXPECT_EQ(t.has_transform, 1);
  }
}

TEST(TextureFiltering, HostModesMapToStoredCodes) {
  const struct {
    int mode, stored;
  } cases[] = {{0, 7}, {1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {7, 7}, {9, 7}, {-1, 7}};
  for (auto c : cases) {
    EXPECT_EQ(pSetTextureFiltering(c.mode), c.stored) << c.mode;
    EXPECT_EQ(pelm::RenderInstance.TextureFilterMode, c.stored) << c.mode;
  }
}

TEST(TextureCache, KeyHoldsTheLoadedPathAndSignedFlags) {
  EXPECT_EQ(pelm::TextureCacheFlagsSuffix(-5), "@-5");
  pelm::ModelDirectory = "models\\tank\\";
  EXPECT_EQ(pelm::TextureCacheKey("skin.png", 4), "models\\tank\\skin.png@4");
  pelm::ModelDirectory.clear();
  EXPECT_EQ(pelm::TextureCacheKey("skin.png", 65536), "skin.png@65536");
}

}  // namespace
