// Textures from image files written here: texels, names, the colour key, volumes, animation
// strips, the model loader's cache and the load failures.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "textures/texture_fixture.h"

namespace {

using pelm_test::Graphics;
using pelm_test::ReadFrame;
using pelm_test::WriteBmp;
using namespace pgpu;

// 4 x 4 texels, all different, opaque; one of them opaque black.
const std::vector<std::uint32_t> kFour = {
    0xFF000000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF,  //
    0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0,  //
    0xFFFF0000, 0xFF00FFFF, 0xFFFF00FF, 0xFFFFFF00,  //
    0xFF111111, 0xFF222222, 0xFF333333, 0xFF444444,
};

using Loading = Graphics;

TEST_F(Loading, BmpTexelsArriveWhereTheFileHasThem) {
  WriteBmp("four.bmp", 4, 4, kFour);
  const PHandle handle = pLoadTexture("four.bmp", 1);
  auto* t = reinterpret_cast<pelm::Texture*>(handle);
  ASSERT_EQ(t->frames.size(), 1u);
  EXPECT_EQ(ReadFrame(t->frames[0]), kFour);
  EXPECT_EQ(pTextureWidth(handle), 4);
  EXPECT_EQ(pTextureHeight(handle), 4);
  EXPECT_EQ(pGetTextureFrames(handle), 1);
  EXPECT_EQ(t->frames[0]->GetLevelCount(), 3u);  // 4x4, 2x2, 1x1
  EXPECT_EQ(std::string(pTextureName(handle)),
            std::filesystem::current_path().string() + "\\four.bmp");
  EXPECT_TRUE(pelm::TextureList.Contains(t));
}

// The usual form of a height map: 8-bit palette, RLE8 compressed, rows bottom-up.
TEST_F(Loading, RunLengthEncodedPaletteBmpLoads) {
  const std::uint8_t file[] = {
      'B', 'M', 76, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0,                 // file header, pixels at 62
      40, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 1, 0, 8, 0, 1, 0, 0, 0,    // 4x2, 8 bits, RLE8
      14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,    // two colours
      0x40, 0x40, 0x40, 0, 0xC0, 0xC0, 0xC0, 0,                       // palette
      4, 0, 0, 0, 2, 1, 2, 0, 0, 1, 0, 0, 0, 0};                      // 0000 / 1100, end
  {
    std::FILE* f = std::fopen("height.bmp", "wb");
    ASSERT_TRUE(f);
    std::fwrite(file, 1, sizeof file, f);
    std::fclose(f);
  }
  const PHandle handle = pLoadTexture("height.bmp", 1);
  auto* t = reinterpret_cast<pelm::Texture*>(handle);
  ASSERT_EQ(t->frames.size(), 1u);
  const std::vector<std::uint32_t> expected = {0xFFC0C0C0, 0xFFC0C0C0, 0xFF404040, 0xFF404040,
                                               0xFF404040, 0xFF404040, 0xFF404040, 0xFF404040};
  EXPECT_EQ(ReadFrame(t->frames[0]), expected);
}

// A loaded texture nothing draws with gives its frame back when the host frees it.
TEST_F(Loading, FreeReleasesTheFramesOfATextureNothingUses) {
  WriteBmp("four.bmp", 4, 4, kFour);
  const PHandle handle = pLoadTexture("four.bmp", 0);
  auto* t = reinterpret_cast<pelm::Texture*>(handle);
  pgpu::Texture* frame = t->frames[0];
  frame->AddRef();
  pFreeTexture(handle);
  EXPECT_FALSE(pelm::TextureList.Contains(t));
  EXPECT_EQ(frame->Release(), 0u);
}

TEST_F(Loading, BackslashedNamesAndSizesRoundedUp) {
  std::filesystem::create_directory("sub");
  WriteBmp("sub/odd.bmp", 3, 5, std::vector<std::uint32_t>(15, 0xFF336699));
  const PHandle handle = pLoadTexture("sub\\odd.bmp", 0);
  // The file's size rounded up to powers of two; the name keeps the host's separators.
  EXPECT_EQ(pTextureWidth(handle), 4);
  EXPECT_EQ(pTextureHeight(handle), 8);
  EXPECT_EQ(std::string(pTextureName(handle)),
            std::filesystem::current_path().string() + "\\sub\\odd.bmp");
}

// Hosts name files as on Windows: any case, either separator. The name keeps what was passed.
TEST_F(Loading, FileNamesIgnoreCaseLikeTheHostsDo) {
  std::filesystem::create_directory("Models");
  WriteBmp("Models/Skin.BMP", 2, 2, std::vector<std::uint32_t>(4, 0xFF445566));
  const PHandle direct = pLoadTexture("MODELS\\skin.bmp", 0);
  EXPECT_EQ(pelm_test::ReadFrame(reinterpret_cast<pelm::Texture*>(direct)->frames[0])[0],
            0xFF445566u);
  EXPECT_EQ(std::string(pTextureName(direct)),
            std::filesystem::current_path().string() + "\\MODELS\\skin.bmp");
  EXPECT_EQ(pGetTextureFrames(pLoadAnimTexture("models/SKIN.bmp", 0, 1, 1, 0, 2)), 2);
  EXPECT_EQ(pGetTextureFrames(pLoadTexture("models\\skin.bmp", 512)), 1);
  pelm::ModelDirectory = "models\\";
  pelm::Texture cached;
  EXPECT_TRUE(pelm::DX9_LoadTexture(&cached, "SKIN.bmp", 0, true));
}

TEST_F(Loading, NameHoldsACurrentDirectoryOfAnyLength) {
  const std::filesystem::path deep = std::filesystem::current_path() / std::string(120, 'd') /
                                     std::string(120, 'e') / std::string(120, 'f');
  std::filesystem::create_directories(deep);
  std::filesystem::current_path(deep);
  WriteBmp("x.bmp", 2, 2, std::vector<std::uint32_t>(4, 0xFF010203));
  const std::string name = pTextureName(pLoadTexture("x.bmp", 0));
  EXPECT_GT(name.size(), 360u);
  EXPECT_EQ(name, deep.string() + "\\x.bmp");
}

TEST_F(Loading, MaskedTurnsOpaqueBlackTransparent) {
  WriteBmp("four.bmp", 4, 4, kFour);
  auto* t = reinterpret_cast<pelm::Texture*>(pLoadTexture("four.bmp", 4));
  std::vector<std::uint32_t> expected = kFour;
  expected[0] = 0x00000000;
  EXPECT_EQ(ReadFrame(t->frames[0]), expected);
  EXPECT_EQ(t->transform.flags, 4);
}

TEST_F(Loading, CubeFlagStillLoadsA2DTextureAndVolumeFlagAVolume) {
  WriteBmp("four.bmp", 4, 4, kFour);
  auto* cube = reinterpret_cast<pelm::Texture*>(pLoadTexture("four.bmp", 128));
  EXPECT_EQ(cube->cube, 0);
  EXPECT_EQ(cube->frames.size(), 1u);
  EXPECT_EQ(cube->transform.flags, 128);

  const PHandle handle = pLoadTexture("four.bmp", 512);
  auto* volume = reinterpret_cast<pelm::Texture*>(handle);
  EXPECT_EQ(volume->volume, 1);
  EXPECT_TRUE(volume->frames.empty());
  ASSERT_EQ(volume->volume_frames.size(), 1u);
  EXPECT_EQ(pGetTextureFrames(handle), 1);
  EXPECT_EQ(pTextureWidth(handle), 4);
  EXPECT_EQ(pTextureHeight(handle), 4);
  D3DLOCKED_BOX box{};
  ASSERT_EQ(volume->volume_frames[0]->LockBox(0, &box, nullptr, 0), D3D_OK);
  const auto* row1 = reinterpret_cast<const std::uint32_t*>(
      static_cast<const std::uint8_t*>(box.pBits) + box.RowPitch);
  EXPECT_EQ(row1[2], kFour[6]);
  volume->volume_frames[0]->UnlockBox(0);
}

// A strip of 4 x 4 cells, each one colour: cell i is kCells[i], four to a row, two rows.
const std::uint32_t kCells[8] = {0xFF000010, 0xFF000020, 0xFF000030, 0xFF000040,
                                 0xFF100000, 0xFF200000, 0xFF300000, 0xFF400000};

void WriteStrip(const char* name) {
  std::vector<std::uint32_t> pixels(16 * 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x)
      pixels[static_cast<std::size_t>(y * 16 + x)] = kCells[(y / 4) * 4 + x / 4];
  WriteBmp(name, 16, 8, pixels);
}

TEST_F(Loading, AnimationFramesAreCutFromTheFirstCellOn) {
  WriteStrip("strip.bmp");
  const struct { int first, count; } cases[] = {{1, 3}, {2, 5}, {0, 0}, {6, -2}};
  for (auto c : cases) {
    SCOPED_TRACE(c.first);
    const PHandle handle = pLoadAnimTexture("strip.bmp", 0, 4, 4, c.first, c.count);
    auto* t = reinterpret_cast<pelm::Texture*>(handle);
    const int made = c.count > 0 ? c.count : 0;
    ASSERT_EQ(pGetTextureFrames(handle), made);
    for (int i = 0; i < made; ++i)
      EXPECT_EQ(ReadFrame(t->frames[static_cast<std::size_t>(i)]),
                std::vector<std::uint32_t>(16, kCells[c.first + i]))
          << i;
  }
}

TEST_F(Loading, AnimationFramesStretchToTheFrameSize) {
  WriteStrip("strip.bmp");
  auto* t = reinterpret_cast<pelm::Texture*>(pLoadAnimTexture("strip.bmp", 0, 8, 2, 0, 2));
  // Cells of 8 x 2: two to a row of the 16-wide image; cell 1 is the right half of rows 0..1.
  ASSERT_EQ(t->frames.size(), 2u);
  const std::vector<std::uint32_t> right = ReadFrame(t->frames[1]);
  const std::vector<std::uint32_t> expected = {
      kCells[2], kCells[2], kCells[2], kCells[2], kCells[3], kCells[3], kCells[3], kCells[3],
      kCells[2], kCells[2], kCells[2], kCells[2], kCells[3], kCells[3], kCells[3], kCells[3]};
  EXPECT_EQ(right, expected);
}

// On a device whose textures are at most 128 wide, a 256-wide strip loads at half width: the
// cells are cut at half width and stretched back to the frame size.
class NarrowDevice : public Graphics {
 protected:
  void SetUp() override {
    pelm::Direct3DObject = Direct3D::Create(D3D_SDK_VERSION);
    pelm::Direct3DObject->OverrideMaxTextureSize(128, 128);
    width_ = 128, height_ = 96;
    Graphics::SetUp();
  }
};

TEST_F(NarrowDevice, WideStripsAreCutAtTheReducedWidth) {
  std::vector<std::uint32_t> pixels(256 * 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 256; ++x) pixels[static_cast<std::size_t>(y * 256 + x)] = kCells[x / 32];
  WriteBmp("wide.bmp", 256, 8, pixels);
  auto* t = reinterpret_cast<pelm::Texture*>(pLoadAnimTexture("wide.bmp", 0, 32, 8, 1, 3));
  ASSERT_EQ(t->frames.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    D3DSURFACE_DESC desc{};
    t->frames[i]->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 32u);
    // Away from the cell edges, where resampling may mix neighbours.
    const std::vector<std::uint32_t> texels = ReadFrame(t->frames[i]);
    for (int y : {0, 4, 7})
      for (int x : {12, 20})
        EXPECT_EQ(texels[static_cast<std::size_t>(y * 32 + x)], kCells[i + 1]) << i;
  }
}

// Two models in different folders naming the same file get their own textures; one folder
// named twice shares one; other flags load again.
TEST_F(Loading, CacheKeepsOneTexturePerLoadedPathAndFlags) {
  std::filesystem::create_directories("a");
  std::filesystem::create_directories("b");
  WriteBmp("a/skin.bmp", 2, 2, std::vector<std::uint32_t>(4, 0xFFAA0000));
  WriteBmp("b/skin.bmp", 2, 2, std::vector<std::uint32_t>(4, 0xFF00BB00));
  pelm::Texture ta, ta2, ta_masked, tb;
  pelm::ModelDirectory = "a\\";
  ASSERT_TRUE(pelm::DX9_LoadTexture(&ta, "skin.bmp", 1, true));
  ASSERT_TRUE(pelm::DX9_LoadTexture(&ta2, "skin.bmp", 1, true));
  ASSERT_TRUE(pelm::DX9_LoadTexture(&ta_masked, "skin.bmp", 5, true));
  pelm::ModelDirectory = "b\\";
  ASSERT_TRUE(pelm::DX9_LoadTexture(&tb, "skin.bmp", 1, true));

  EXPECT_EQ(ta.frames[0], ta2.frames[0]);
  EXPECT_NE(ta.frames[0], ta_masked.frames[0]);
  EXPECT_NE(ta.frames[0], tb.frames[0]);
  EXPECT_EQ(ReadFrame(ta.frames[0])[0], 0xFFAA0000u);
  EXPECT_EQ(ReadFrame(tb.frames[0])[0], 0xFF00BB00u);
  EXPECT_EQ(pelm::TextureCache->size(), 3u);
  // Cached textures are not the host's: they stay out of the list.
  EXPECT_TRUE(pelm::TextureList.Empty());
}

TEST_F(Loading, MissingCachedFileIsQuietAndNotTriedAgain) {
  pelm::ModelDirectory = "m\\";
  pelm::Texture first;
  EXPECT_FALSE(pelm::DX9_LoadTexture(&first, "late.bmp", 0, true));
  EXPECT_TRUE(first.frames.empty());
  EXPECT_EQ(first.name, std::filesystem::current_path().string() + "\\late.bmp");
  std::filesystem::create_directories("m");
  WriteBmp("m/late.bmp", 2, 2, std::vector<std::uint32_t>(4, 0xFF123456));
  pelm::Texture second, other_flags;
  EXPECT_FALSE(pelm::DX9_LoadTexture(&second, "late.bmp", 0, true));
  EXPECT_TRUE(pelm::DX9_LoadTexture(&other_flags, "late.bmp", 2, true));
}

TEST_F(Loading, ClearingTheCacheReleasesItsTexturesAndEmptiesIt) {
  WriteBmp("skin.bmp", 2, 2, std::vector<std::uint32_t>(4, 0xFF000080));
  pelm::Texture loaded, missing;
  ASSERT_TRUE(pelm::DX9_LoadTexture(&loaded, "skin.bmp", 0, true));
  EXPECT_FALSE(pelm::DX9_LoadTexture(&missing, "none.bmp", 0, true));
  pgpu::Texture* frame = loaded.frames[0];
  frame->AddRef();
  pelm::ClearTextureCache();
  EXPECT_TRUE(pelm::TextureCache->empty());
  // The cache's reference went with the clear; the texture loaded through it keeps its own.
  EXPECT_EQ(frame->Release(), 1u);
  EXPECT_EQ(ReadFrame(loaded.frames[0])[0], 0xFF000080u);
}

using LoadingDeath = Graphics;

TEST_F(LoadingDeath, FailuresReport) {
  WriteStrip("strip.bmp");
  pelm_test::ExpectEachReports({
      {[] { pLoadTexture("missing.bmp", 0); },
       "DX9_LoadTexture\\(\\)\nError message:\nCan't load texture from file!"},
      {[] { pLoadTexture("missing.bmp", 512); },
       "DX9_LoadTexture\\(\\)\nError message:\nCan't load volume texture from file!"},
      {[] { pLoadAnimTexture("strip.bmp", 512, 4, 4, 0, 1); },
       "DX9_LoadAnimTexture\\(\\)\nError message:\nYou can't load animated volume textures!"},
      {[] { pLoadAnimTexture("strip.bmp", 128, 4, 4, 0, 1); },
       "DX9_LoadAnimTexture\\(\\)\nError message:\nYou can't load cubic textures!"},
      {[] { pLoadAnimTexture("missing.bmp", 0, 4, 4, 0, 1); },
       "DX9_LoadAnimTexture\\(\\)\nError message:\nCan't load texture info from file!"},
      {[] { pLoadAnimTexture("strip.bmp", 0, 1 << 30, 4, 0, 1); },
       "Error message:\nCan't create anim texture - frame size is 1073741824x4,\nbut device "
       "support only "
       "[0-9]+x[0-9]+ textures"},
      {[] { pLoadAnimTexture("strip.bmp", 0, 32, 4, 0, 1); },
       "DX9_LoadAnimTexture\\(\\)\nError message:\nTexture too small!"},
      {[] { pLoadAnimTexture("strip.bmp", 0, 0, 4, 0, 1); },
       "DX9_LoadAnimTexture\\(\\)\nError message:\nCan't create texture!"},
      {[] { pLoadAnimTexture("strip.bmp", 0, 4, 4, 7, 2); },
       "DX9_LoadAnimTexture\\(\\)\nError message:\nCan't copy texture data!"},
      {[] { pLoadAnimTexture("strip.bmp", 0, 4, 4, -1, 1); },
       "DX9_LoadAnimTexture\\(\\)\nError message:\nCan't copy texture data!"},
  });
}

}  // namespace
