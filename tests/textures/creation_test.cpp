// Textures made from nothing: sizes, formats and kinds by flag, release, and the checks of the
// texture exports.
#include <gtest/gtest.h>

#include "textures/texture_fixture.h"

namespace {

using pelm_test::Graphics;
using namespace pgpu;

struct CreateCase {
  int width, height, flags;
  bool cube;
  D3DFORMAT format;
  unsigned expected_width, expected_height;
};

const CreateCase kCreates[] = {
    {64, 32, 0, false, D3DFMT_A8R8G8B8, 64, 32},
    {16, 8, 256, false, D3DFMT_R32F, 16, 8},
    {32, 99, 128, true, D3DFMT_A8R8G8B8, 32, 32},  // height ignored: edge = width
    {16, 5, 128 + 256, true, D3DFMT_R32F, 16, 16},
    {8, 8, 2 + 4 + 16 + 32 + 64, false, D3DFMT_A8R8G8B8, 8, 8},  // sampling flags only
};

using Creation = Graphics;

TEST_F(Creation, SizesFormatsAndKindsFollowTheFlags) {
  for (const CreateCase& c : kCreates) {
    SCOPED_TRACE(c.flags);
    const PHandle handle = pCreateTexture(c.width, c.height, c.flags, 12345);
    auto* t = reinterpret_cast<pelm::Texture*>(handle);
    EXPECT_TRUE(pelm::TextureList.Contains(t));
    EXPECT_EQ(static_cast<unsigned>(pTextureWidth(handle)), c.expected_width);
    EXPECT_EQ(static_cast<unsigned>(pTextureHeight(handle)), c.expected_height);
    EXPECT_EQ(pGetTextureFrames(handle), 1);
    EXPECT_EQ(t->transform.flags, c.flags);
    EXPECT_EQ(std::string(pTextureName(handle)), "");
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(t->FrameCount(), 1);
    if (c.cube) {
      EXPECT_EQ(t->cube, 1);
      ASSERT_EQ(t->cube_frames.size(), 1u);
      EXPECT_TRUE(t->frames.empty());
      t->cube_frames[0]->GetLevelDesc(0, &desc);
      EXPECT_EQ(t->Frame(0)->GetType(), D3DRTYPE_CUBETEXTURE);
    } else {
      EXPECT_EQ(t->cube, 0);
      ASSERT_EQ(t->frames.size(), 1u);
      t->frames[0]->GetLevelDesc(0, &desc);
      EXPECT_EQ(t->Frame(0)->GetType(), D3DRTYPE_TEXTURE);
    }
    EXPECT_EQ(desc.Format, c.format);
    EXPECT_EQ(desc.Usage & D3DUSAGE_RENDERTARGET, D3DUSAGE_RENDERTARGET);
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
  }
}

TEST_F(Creation, FreeReleasesFramesOfAnUnusedTextureAndLeavesTheList) {
  const PHandle a = pCreateTexture(8, 8, 0, 0);
  const PHandle b = pCreateTexture(8, 8, 0, 0);
  const PHandle c = pCreateTexture(8, 8, 0, 0);
  auto* tb = reinterpret_cast<pelm::Texture*>(b);
  pgpu::Texture* frame = tb->frames[0];
  frame->AddRef();
  pFreeTexture(b);
  EXPECT_EQ(frame->Release(), 0u);  // the texture's own reference went with the free
  ASSERT_EQ(pelm::TextureList.Size(), 2u);
  EXPECT_EQ(pelm::HandleOf(pelm::TextureList[0]), a);
  EXPECT_EQ(pelm::HandleOf(pelm::TextureList[1]), c);
}

// A texture without frames answers sizes of 0 and binds nothing.
TEST_F(Creation, ATextureWithoutFramesIsEmpty) {
  pelm::Texture empty;
  EXPECT_EQ(empty.Width(), 0u);
  EXPECT_EQ(empty.Height(), 0u);
  EXPECT_EQ(empty.Frame(0), nullptr);
  pelm::BindTextureStage(0, &empty, 0, false);
  BaseTexture* bound = nullptr;
  pelm::Device->GetTexture(0, &bound);
  EXPECT_EQ(bound, nullptr);
}

TEST_F(Creation, FrameIndexOutsideTheListIsNoFrame) {
  auto* t = reinterpret_cast<pelm::Texture*>(pCreateTexture(4, 4, 0, 0));
  EXPECT_NE(t->Frame(0), nullptr);
  EXPECT_EQ(t->Frame(1), nullptr);
  EXPECT_EQ(t->Frame(-1), nullptr);
}

using CreationDeath = Graphics;

TEST_F(CreationDeath, ChecksReport) {
  pelm_test::ExpectEachReports({
      {[] { pCreateTexture(16, 16, 512, 0); },
       "Function:   Texture::Create\\(\\)\nError message:\nYou can't create volume textures!"},
      {[] { pCreateTexture(0, 16, 0, 0); },
       "Function:   DX9_CreateTexture\\(\\)\nError message:\nCan't create texture!"},
      {[] { pCreateTexture(-4, 16, 128, 0); },
       "DX9_CreateTexture\\(\\)\nError message:\nCan't create cubemap texture!"},
      {[] { pFreeTexture(0); }, "pFreeTexture\\(\\)\nError message:\nTexture does not exists!"},
      {[] { pFreeTexture(pelm::HandleOf(new pelm::Texture())); },
       "pFreeTexture\\(\\)\nError message:\nTexture does not exists!"},
      {[] {
         const PHandle t = pCreateTexture(4, 4, 0, 0);
         pFreeTexture(t);
         pFreeTexture(t);
       },
       "pFreeTexture\\(\\)\nError message:\nTexture does not exists!"},
      {[] { pTextureWidth(0); }, "pTextureWidth\\(\\)\nError message:\nTexture does not exists!"},
      {[] { pTextureHeight(0); }, "pTextureHeight\\(\\)\nError message:\nTexture does not exists!"},
      {[] { pTextureBlend(0, 1); },
       "pTextureBlend\\(\\)\nError message:\nTexture does not exists!"},
      {[] { pTextureCoords(0, 1); },
       "pTextureCoords\\(\\)\nError message:\nTexture does not exists!"},
      {[] { pPositionTexture(0, 1, 1); },
       "pPositionTexture\\(\\)\nError message:\nTexture does not exists!"},
      {[] { pScaleTexture(0, 1, 1); },
       "pScaleTexture\\(\\)\nError message:\nTexture does not exists!"},
      {[] { pRotateTexture(0, 1); },
       "pRotateTexture\\(\\)\nError message:\nTexture does not exists!"},
      {[] { pTextureName(0); }, "pTextureName\\(\\)\nError message:\nTexture does not exists!"},
      {[] { pGetTextureFrames(0); },
       "pGetTextureFrames\\(\\)\nError message:\nTexture does not exists!"},
  });
}

}  // namespace
