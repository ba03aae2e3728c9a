// 3D sprites drawn and read back: the pixels a quad covers follow from its size, distance and
// the camera's projection; it faces a turned camera by its view mode; copies share or own their
// geometry; the exports' clamps and reports.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "drawing/scene.h"
#include "engine/pshader.h"
#include "engine/sprite3d.h"
#include "engine/texture.h"
#include "textures/texture_fixture.h"

namespace {

using drawing_test::kHeight;
using drawing_test::kWidth;
using pelm::Sprite3D;

constexpr double kPi = 3.14159265358979323846;
// Zoom 1: a vertical field of view of atan(1), so a point at height y and depth z lands
// cot(fov / 2) * y / z of the half height from the centre.
const double kFocal = 1.0 / std::tan(std::atan(1.0) / 2);

Sprite3D* S(PHandle h) { return reinterpret_cast<Sprite3D*>(h); }

// Pixel centres whose offset from the screen centre lies inside (lo, hi), in units of half the
// screen height.
int CoveredCount(double lo, double hi, int size) {
  int n = 0;
  for (int i = 0; i < size; ++i) {
    const double c = (i + 0.5 - size / 2.0) / (kHeight / 2.0);
    if (c > lo && c < hi) ++n;
  }
  return n;
}

class Sprites : public drawing_test::Scene {
 protected:
  void SetUp() override {
    Scene::SetUp();
    folder = std::filesystem::temp_directory_path() / ("pelm_sprites_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    // Loaded sprite textures go with the sprites' surfaces.
    Scene::TearDown();
    // Programs live as long as the process for the host; the tests own theirs.
    for (pelm::PixelShader* p : pelm::PixelShaderList) delete p;
    pelm::PixelShaderList.Clear();
    std::filesystem::remove_all(folder);
  }

  // Four quadrants of 4 by 4 texels: red top left, green top right, blue bottom left, yellow
  // bottom right.
  std::string QuadrantImage() {
    std::vector<std::uint32_t> texels(64);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        texels[static_cast<std::size_t>(y * 8 + x)] =
            y < 4 ? (x < 4 ? 0xFFFF0000u : 0xFF00FF00u) : (x < 4 ? 0xFF0000FFu : 0xFFFFFF00u);
    const std::string path = (folder / "quadrants.bmp").string();
    pelm_test::WriteBmp(path, 8, 8, texels);
    return path;
  }

  std::vector<std::uint32_t> Frame() {
    Render();
    return drawing_test::ReadBackBuffer();
  }
  bool IsBackground(const std::vector<std::uint32_t>& f, int x, int y) const {
    const std::uint32_t p = f.at(static_cast<std::size_t>(y * kWidth + x)) & 0xFFFFFF;
    return p == ((40u << 16) | (80u << 8) | 120u);
  }
  // Pixels off the background along the centre row and the centre column.
  int RowCount(const std::vector<std::uint32_t>& f, int y) const {
    int n = 0;
    for (int x = 0; x < kWidth; ++x) n += !IsBackground(f, x, y);
    return n;
  }
  int ColumnCount(const std::vector<std::uint32_t>& f, int x) const {
    int n = 0;
    for (int y = 0; y < kHeight; ++y) n += !IsBackground(f, x, y);
    return n;
  }
  int FirstCoveredX(const std::vector<std::uint32_t>& f, int y) const {
    for (int x = 0; x < kWidth; ++x)
      if (!IsBackground(f, x, y)) return x;
    return -1;
  }

  std::filesystem::path folder;
};

TEST_F(Sprites, QuadCoversItsProjectedSizeAtEveryScale) {
  // The quad lies one unit in front of the sprite's position, at local z -1.
  struct Case {
    float sx, sy, z;
  } cases[] = {{1, 1, 5}, {2, 3, 9}, {0.5f, 1, 3}};
  PHandle sprite = pCreateSprite(0);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.sx << "x" << k.sy << " at " << k.z);
    pScaleSprite(sprite, k.sx, k.sy);
    pPositionEntity(sprite, 0, 0, k.z, 0);
    const double depth = k.z - 1;
    const double half_w = kFocal * k.sx / depth, half_h = kFocal * k.sy / depth;
    std::vector<std::uint32_t> f = Frame();
    EXPECT_NEAR(RowCount(f, kHeight / 2), CoveredCount(-half_w, half_w, kWidth), 1);
    EXPECT_NEAR(ColumnCount(f, kWidth / 2), CoveredCount(-half_h, half_h, kHeight), 1);
    // Unlit: the white vertices whatever the light.
    EXPECT_EQ(f.at(static_cast<std::size_t>(kHeight / 2 * kWidth + kWidth / 2)) & 0xFFFFFF, 0xFFFFFFu);
  }
  const pelm::Vector3 s = S(sprite)->scale;
  EXPECT_EQ(s.x, 0.5f);
  EXPECT_EQ(s.z, 1.0f);
}

TEST_F(Sprites, LoadedSpriteShowsItsTextureUpright) {
  PHandle sprite = pLoadSprite(QuadrantImage().c_str(), 1, 0);
  pPositionEntity(sprite, 0, 0, 5, 0);
  ASSERT_EQ(S(sprite)->surfaces.size(), 1u);
  pelm::Texture* texture = S(sprite)->surfaces[0]->layers[0].texture;
  ASSERT_NE(texture, nullptr);
  EXPECT_FALSE(pelm::TextureList.Contains(texture));
  // A second load on a built sprite changes nothing.
  S(sprite)->Load(QuadrantImage().c_str(), 1);
  EXPECT_EQ(S(sprite)->surfaces.size(), 1u);
  EXPECT_EQ(S(sprite)->surfaces[0]->layers[0].texture, texture);

  std::vector<std::uint32_t> f = Frame();
  // Quadrant centres: half of the quad's half size off the screen centre.
  const int d = static_cast<int>(kFocal * 0.5 / 4 * (kHeight / 2));
  auto at = [&](int x, int y) { return f.at(static_cast<std::size_t>(y * kWidth + x)) & 0xFFFFFF; };
  EXPECT_EQ(at(kWidth / 2 - d, kHeight / 2 - d), 0xFF0000u);
  EXPECT_EQ(at(kWidth / 2 + d, kHeight / 2 - d), 0x00FF00u);
  EXPECT_EQ(at(kWidth / 2 - d, kHeight / 2 + d), 0x0000FFu);
  EXPECT_EQ(at(kWidth / 2 + d, kHeight / 2 + d), 0xFFFF00u);
}

TEST_F(Sprites, FacesACameraTurnedAroundByViewMode) {
  // Looking back along -Z, the sprite behind the origin is seen from its unturned back (culled)
  // unless its view mode turns it.
  pRotateEntity(camera, 0, 180, 0, 0);
  PHandle sprite = pCreateSprite(0);
  pPositionEntity(sprite, 0, 0, -5, 0);
  const double half = kFocal * 1 / 4;
  struct Case {
    int mode;
    bool seen;
  } cases[] = {{1, true}, {2, false}, {3, true}, {4, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    pSpriteViewMode(sprite, k.mode);
    std::vector<std::uint32_t> f = Frame();
    EXPECT_NEAR(RowCount(f, kHeight / 2), k.seen ? CoveredCount(-half, half, kWidth) : 0, 1);
    EXPECT_NEAR(ColumnCount(f, kWidth / 2), k.seen ? CoveredCount(-half, half, kHeight) : 0, 1);
  }
}

// A sprite that is not opaque is drawn by the transparent queue after the scene: it faces the
// camera there as an opaque one does, here seen from the side (the camera looking along -X)
// where the unturned quad would show only its edge.
TEST_F(Sprites, TranslucentSpritesFaceTheCameraToo) {
  pRotateEntity(camera, 0, 90, 0, 0);
  PHandle sprite = pCreateSprite(0);
  pPositionEntity(sprite, -5, 0, 0, 0);
  const double half = kFocal * 1 / 4;
  struct Look {
    const char* what;
    float alpha;
    int blend;
  } looks[] = {{"opaque", 1, 1}, {"half alpha", 0.5f, 1}, {"added", 1, 3}};
  for (const Look& look : looks) {
    SCOPED_TRACE(look.what);
    pEntityAlpha(sprite, look.alpha);
    pEntityBlend(sprite, look.blend);
    for (int mode : {1, 3, 4}) {
      SCOPED_TRACE(mode);
      pSpriteViewMode(sprite, mode);
      std::vector<std::uint32_t> f = Frame();
      EXPECT_NEAR(RowCount(f, kHeight / 2), CoveredCount(-half, half, kWidth), 1);
      EXPECT_NEAR(ColumnCount(f, kWidth / 2), CoveredCount(-half, half, kHeight), 1);
    }
  }
}

TEST_F(Sprites, UprightModeStaysVerticalUnderACameraLookingDown) {
  pRotateEntity(camera, 60, 0, 0, 0);
  pelm::Vector3 forward = reinterpret_cast<pelm::Entity*>(camera)->WorldForward();
  ASSERT_LT(forward.y, 0) << "a pitch of 60 looks down";
  PHandle sprite = pCreateSprite(0);
  const double dist = 6;
  pPositionEntity(sprite, 0, static_cast<float>(forward.y * dist), static_cast<float>(forward.z * dist), 0);

  // Camera frame: forward f, up u, both in the y-z plane.
  const double a = 60 * kPi / 180;
  const double fy = -std::sin(a), fz = std::cos(a), uy = std::cos(a), uz = std::sin(a);
  auto screen_y = [&](double y, double z) { return kFocal * (y * uy + z * uz) / (y * fy + z * fz); };
  const double cy = fy * dist, cz = fz * dist;

  // Facing wholly: the quad is square to the view one unit nearer.
  pSpriteViewMode(sprite, 1);
  std::vector<std::uint32_t> f = Frame();
  const double half = kFocal / (dist - 1);
  EXPECT_NEAR(ColumnCount(f, kWidth / 2), CoveredCount(-half, half, kHeight), 1);

  // Upright: a vertical square one unit towards the camera along -Z, its top and bottom edges
  // projected through the pitched view.
  pSpriteViewMode(sprite, 4);
  f = Frame();
  const double top = screen_y(cy + 1, cz - 1), bottom = screen_y(cy - 1, cz - 1);
  EXPECT_NEAR(ColumnCount(f, kWidth / 2), CoveredCount(bottom, top, kHeight), 1);
  EXPECT_LT(top - bottom, 2 * half);
}

TEST_F(Sprites, HandleShiftsTheDrawOnlyAndRollLasts) {
  PHandle sprite = pCreateSprite(0);
  pPositionEntity(sprite, 0, 0, 5, 0);
  pHandleSprite(sprite, 0.5f, 0);
  pRotateSprite(sprite, 45);
  pRotateSprite(sprite, 90);  // replaces, not adds
  pRotateEntity(sprite, 30, 20, 0, 0);  // refused for sprites
  std::vector<std::uint32_t> f = Frame();
  // Turned by 90 the square looks the same; its left edge moves half a unit to the right.
  const double half = kFocal / 4, shift = kFocal * 0.5 / 4;
  const int expected_left = kWidth - CoveredCount(-1e9, shift - half, kWidth) - CoveredCount(shift + half, 1e9, kWidth);
  EXPECT_NEAR(RowCount(f, kHeight / 2), expected_left, 1);
  EXPECT_NEAR(FirstCoveredX(f, kHeight / 2), CoveredCount(-1e9, shift - half, kWidth), 1);
  EXPECT_FLOAT_EQ(pEntityX(sprite, 0), 0);
  EXPECT_FLOAT_EQ(pEntityZ(sprite, 0), 5);
  EXPECT_NEAR(pEntityRoll(sprite, 0), 90, 1e-3);
  EXPECT_NEAR(pEntityPitch(sprite, 0), 0, 1e-3);
  EXPECT_NEAR(pEntityYaw(sprite, 0), 0, 1e-3);
}

TEST_F(Sprites, TranslucentSpriteBlendsOverTheBackground) {
  PHandle sprite = pCreateSprite(0);
  pPositionEntity(sprite, 0, 0, 5, 0);
  const drawing_test::Rgb white{1, 1, 1};
  // Half alpha by hand, then by a fade whose ramp puts the sprite a quarter of the way in.
  pEntityAlpha(sprite, 0.5f);
  Render();
  drawing_test::ExpectColour(drawing_test::Pixel(kWidth / 2, kHeight / 2),
                             drawing_test::Mix(white, Background(), 0.5), "alpha");
  pEntityAutoFade(sprite, 4, 8);
  Render();
  drawing_test::ExpectColour(drawing_test::Pixel(kWidth / 2, kHeight / 2),
                             drawing_test::Mix(white, Background(), 0.75), "fade");
}

TEST_F(Sprites, PixelShaderColoursTheQuadWithItsOwnConstants) {
  PHandle sprite = pCreateSprite(0);
  pPositionEntity(sprite, 0, 0, 5, 0);
  PHandle shader = pLoadPixelShader(PELM_SPRITE_FIXTURES "/flat.hlsl", "Flat", 4);
  pSetEntityPixelShader(sprite, shader);
  EXPECT_EQ(S(sprite)->pixel_shader, reinterpret_cast<pelm::PixelShader*>(shader));
  pSetPixelShaderVector(sprite, "Colour", 0, 1, 0, 1);
  std::vector<std::uint32_t> f = Frame();
  EXPECT_EQ(f.at(static_cast<std::size_t>(kHeight / 2 * kWidth + kWidth / 2)) & 0xFFFFFF, 0x00FF00u);
  const double half = kFocal / 4;
  EXPECT_NEAR(RowCount(f, kHeight / 2), CoveredCount(-half, half, kWidth), 1);
}

TEST_F(Sprites, ViewModeIsClampedIntoRange) {
  PHandle sprite = pCreateSprite(0);
  EXPECT_EQ(S(sprite)->view_mode, 1);
  for (auto [given, kept] : {std::pair{0, 1}, {9, 4}, {3, 3}, {-5, 1}}) {
    pSpriteViewMode(sprite, given);
    EXPECT_EQ(S(sprite)->view_mode, kept) << given;
  }
  EXPECT_STREQ(pEntityClass(sprite), "Sprite");
}

TEST_F(Sprites, InstanceCopiesShareGeometryAndDeepCopiesOwnIt) {
  PHandle source = pLoadSprite(QuadrantImage().c_str(), 1, 0);
  pSpriteViewMode(source, 3);
  pHandleSprite(source, 0.25f, -0.5f);
  S(source)->SetSamplerName(2, "tex");
  PHandle instance = pCopyEntity(source, 0);
  PHandle deep = pCopyMesh(source, 0);
  for (PHandle copy : {instance, deep}) {
    ASSERT_EQ(S(copy)->kind, pelm::kSpriteKind);
    EXPECT_EQ(S(copy)->built, 1);
    EXPECT_EQ(S(copy)->view_mode, 3);
    EXPECT_EQ(S(copy)->handle_x, 0.25f);
    EXPECT_EQ(S(copy)->handle_y, -0.5f);
    EXPECT_EQ(S(copy)->sampler_names[2], "tex");
    ASSERT_EQ(S(copy)->surfaces.size(), 1u);
    EXPECT_EQ(S(copy)->surfaces[0]->layers[0].texture, S(source)->surfaces[0]->layers[0].texture);
  }
  EXPECT_EQ(S(instance)->surfaces[0]->vertex_buffer, S(source)->surfaces[0]->vertex_buffer);
  EXPECT_EQ(S(instance)->instance_source, S(source));
  EXPECT_EQ(S(source)->instances, std::vector<Sprite3D*>{S(instance)});
  EXPECT_NE(S(deep)->surfaces[0]->vertex_buffer, S(source)->surfaces[0]->vertex_buffer);
  EXPECT_EQ(S(deep)->instance_source, nullptr);

  // The instance outlives its source and still draws the shared quad.
  pFreeEntity(source);
  EXPECT_EQ(S(instance)->instance_source, nullptr);
  pFreeEntity(deep);
  pSpriteViewMode(instance, 1);
  pHandleSprite(instance, 0, 0);
  pPositionEntity(instance, 0, 0, 5, 0);
  std::vector<std::uint32_t> f = Frame();
  const double half = kFocal / 4;
  EXPECT_NEAR(RowCount(f, kHeight / 2), CoveredCount(-half, half, kWidth), 1);
}

TEST_F(Sprites, SurfaceExportsReachTheQuad) {
  PHandle sprite = pCreateSprite(0);
  EXPECT_EQ(pCountSurfaces(sprite), 1);
  PHandle surface = pGetSurface(sprite, 0);
  ASSERT_NE(surface, 0u);
  EXPECT_EQ(pCountVertices(surface), 4);
  EXPECT_EQ(pCountTriangles(surface), 2);
  const float expected[4][5] = {{-1, -1, -1, 0, 1}, {-1, 1, -1, 0, 0}, {1, 1, -1, 1, 0}, {1, -1, -1, 1, 1}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pVertexX(surface, i), expected[i][0]);
    EXPECT_EQ(pVertexY(surface, i), expected[i][1]);
    EXPECT_EQ(pVertexZ(surface, i), expected[i][2]);
    EXPECT_EQ(pVertexU(surface, i, 0), expected[i][3]);
    EXPECT_EQ(pVertexV(surface, i, 0), expected[i][4]);
    EXPECT_EQ(pVertexAlpha(surface, i), 255.0f);
    // Flat normals of a face seen from -Z.
    EXPECT_NEAR(pVertexNZ(surface, i), -1, 1e-6);
  }
  EXPECT_NEAR(pMeshWidth(sprite), 2, 1e-6);
}

TEST(SpriteReports, BadHandlesEndTheProcess) {
  pGraphics3D(kWidth, kHeight, 32, 0, 0);
  PHandle mesh = pCreateMesh(0);
  struct Case {
    void (*call)(PHandle);
    const char* function;
  } cases[] = {
      {[](PHandle h) { pSpriteViewMode(h, 1); }, "pSpriteViewMode"},
      {[](PHandle h) { pHandleSprite(h, 0, 0); }, "pHandleSprite"},
      {[](PHandle h) { pRotateSprite(h, 0); }, "pRotateSprite"},
      {[](PHandle h) { pScaleSprite(h, 1, 1); }, "pScaleSprite"},
  };
  auto pattern = [](const char* function, const char* message) {
    return std::string("Function: +") + function + "\\(\\)\nError message:\n" + message;
  };
  for (const Case& k : cases) {
    EXPECT_EXIT(k.call(0), testing::ExitedWithCode(1), pattern(k.function, "Sprite does not exists!"));
    EXPECT_EXIT(k.call(mesh), testing::ExitedWithCode(1), pattern(k.function, "Entity is not sprite!"));
  }
  // A texture that cannot be read ends the load with the loader's own report.
  EXPECT_EXIT(pLoadSprite("no such image.bmp", 1, 0), testing::ExitedWithCode(1),
              pattern("DX9_LoadTexture", "Can't load texture from file!"));
  pClearWorld(1, 0, 0);
}

}  // namespace
