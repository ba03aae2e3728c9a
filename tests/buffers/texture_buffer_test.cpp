// Texture frames as pixel buffers and render targets: the lock copy, cube faces, saves and
// loads, stretches between textures, and the refusals of volume textures.
#include <gtest/gtest.h>

#include "buffers/buffer_fixture.h"

namespace {

using namespace pelm_test;
using namespace pgpu;

using TextureBuffer = Buffers;

pelm::Texture* T(PHandle h) { return reinterpret_cast<pelm::Texture*>(h); }

TEST_F(TextureBuffer, AnUnlockedFrameChangesAtOnceALockedOneAtUnlock) {
  const PHandle t = pCreateTexture(8, 8, 0, 0);
  pTextureBuffer(t, 0);
  pWritePixel(1, 1, static_cast<int>(0xFF112233u), 2);
  EXPECT_EQ(T(t)->locked, 0);
  EXPECT_EQ(T(t)->lock_surface, nullptr);
  EXPECT_EQ(ReadFrame(T(t)->frames[0])[1 * 8 + 1], 0xFF112233u);
  EXPECT_EQ(static_cast<std::uint32_t>(pReadPixel(1, 1, 2)), 0xFF112233u);

  pLockBuffer(2);
  pLockBuffer(2);  // a second lock keeps the first copy and what was written into it
  pWritePixel(2, 3, static_cast<int>(0xFF445566u), 2);
  pCopyPixelFast(1, 1, 2, 7, 7, 2);
  EXPECT_EQ(T(t)->locked, 1);
  EXPECT_EQ(ReadFrame(T(t)->frames[0])[3 * 8 + 2], 0u);
  EXPECT_EQ(pReadPixel(8, 0, 2), 0);  // outside the frame
  pWritePixel(0, -1, -1, 2);
  pUnlockBuffer(2);
  pUnlockBuffer(2);  // not locked: nothing
  const auto texels = ReadFrame(T(t)->frames[0]);
  EXPECT_EQ(texels[3 * 8 + 2], 0xFF445566u);
  EXPECT_EQ(texels[7 * 8 + 7], 0xFF112233u);
  EXPECT_EQ(std::count(texels.begin(), texels.end(), 0u), 64 - 3);
}

TEST_F(TextureBuffer, TheLockBelongsToTheTextureNotToTheFrame) {
  // Two 4 x 4 cells side by side: frame 0 red, frame 1 blue.
  std::vector<std::uint32_t> strip(8 * 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) strip[static_cast<std::size_t>(y * 8 + x)] = x < 4 ? 0xFFFF0000u : 0xFF0000FFu;
  WriteBmp("strip.bmp", 8, 4, strip);
  const PHandle t = pLoadAnimTexture("strip.bmp", 0, 4, 4, 0, 2);
  ASSERT_EQ(pGetTextureFrames(t), 2);
  pTextureBuffer(t, 1);
  EXPECT_EQ(static_cast<std::uint32_t>(pReadPixel(1, 1, 2)), 0xFF0000FFu);
  pTextureBuffer(t, 0);
  pLockBuffer(2);
  pTextureBuffer(t, 1);
  // Frame 1 is reached through frame 0's lock copy while the texture stays locked.
  EXPECT_EQ(static_cast<std::uint32_t>(pReadPixel(1, 1, 2)), 0xFFFF0000u);
  pWritePixel(2, 2, static_cast<int>(0xFF00FF00u), 2);
  EXPECT_EQ(ReadFrame(T(t)->frames[1])[2 * 4 + 2], 0xFF0000FFu);
  pTextureBuffer(t, 0);
  pUnlockBuffer(2);
  EXPECT_EQ(ReadFrame(T(t)->frames[0])[2 * 4 + 2], 0xFF00FF00u);
  EXPECT_EQ(ReadFrame(T(t)->frames[1])[2 * 4 + 2], 0xFF0000FFu);
}

TEST_F(TextureBuffer, FloatFramesHoldTheFloatsBits) {
  const PHandle t = pCreateTexture(4, 4, 256, 0);
  pTextureBuffer(t, 0);
  const float value = 0.625f;
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, 4);
  pWritePixel(2, 1, static_cast<int>(bits), 2);
  EXPECT_EQ(static_cast<std::uint32_t>(pReadPixel(2, 1, 2)), bits);
}

TEST_F(TextureBuffer, DrawingIntoATextureTargetUsesTheRenderToTextureDepth) {
  ClearTo(0xFF0000FF);
  const PHandle t = pCreateTexture(32, 32, 0, 0);
  Surface* depth_before = nullptr;
  pelm::Device->GetDepthStencilSurface(&depth_before);
  pTextureBuffer(t, 0);
  pSetBuffer(2);
  Surface* depth = nullptr;
  pelm::Device->GetDepthStencilSurface(&depth);
  EXPECT_EQ(depth, pelm::RenderInstance.render_to_texture_depth);
  depth->Release();
  ClearTo(0xFF000000);
  DrawQuad(0xFFFF8000);
  pSetBuffer(0);
  pelm::Device->GetDepthStencilSurface(&depth);
  EXPECT_EQ(depth, depth_before);
  depth->Release();
  depth_before->Release();
  EXPECT_EQ(pGraphicsBuffer(), 0);
  const auto texels = ReadFrame(T(t)->frames[0]);
  EXPECT_EQ(texels[0], 0xFFFF8000u);
  EXPECT_EQ(texels[31 * 32 + 31], 0xFFFF8000u);
  EXPECT_EQ(Pixel(ReadBackBuffer(), 80, 60), 0xFF0000FFu);  // the back buffer kept its clear
  // Sampled on the back buffer, the texture shows what was drawn into it.
  pelm::BindTextureStage(0, T(t), 0, false);
  DrawQuad(0xFFFFFFFF);
  pelm::BindTextureStage(0, nullptr, 0, false);
  EXPECT_TRUE(Near(Pixel(ReadBackBuffer(), 80, 60), 0xFFFF8000u));
}

TEST_F(TextureBuffer, SwitchingFromOneTextureTargetToAnotherGivesBackTheFirstDepth) {
  const PHandle a = pCreateTexture(8, 8, 0, 0);
  const PHandle b = pCreateTexture(8, 8, 0, 0);
  Surface* depth_before = nullptr;
  pelm::Device->GetDepthStencilSurface(&depth_before);
  pTextureBuffer(a, 0);
  pSetBuffer(2);
  ClearTo(0xFFFF0000);
  pTextureBuffer(b, 0);
  pSetBuffer(2);
  ClearTo(0xFF00FF00);
  pSetBuffer(2);  // the same again: left and entered, the drawing stays
  pSetBuffer(0);
  Surface* depth = nullptr;
  pelm::Device->GetDepthStencilSurface(&depth);
  EXPECT_EQ(depth, depth_before);
  depth->Release();
  depth_before->Release();
  EXPECT_EQ(ReadFrame(T(a)->frames[0])[9], 0xFFFF0000u);
  EXPECT_EQ(ReadFrame(T(b)->frames[0])[9], 0xFF00FF00u);
}

struct FaceCase {
  int engine_face;
  int stored;
};

const FaceCase kFaces[] = {
    {0, D3DCUBEMAP_FACE_NEGATIVE_X}, {1, D3DCUBEMAP_FACE_POSITIVE_Z}, {2, D3DCUBEMAP_FACE_POSITIVE_X},
    {3, D3DCUBEMAP_FACE_NEGATIVE_Z}, {4, D3DCUBEMAP_FACE_POSITIVE_Y}, {5, D3DCUBEMAP_FACE_NEGATIVE_Y},
    {9, D3DCUBEMAP_FACE_NEGATIVE_Y}, {-4, D3DCUBEMAP_FACE_NEGATIVE_X},
};

TEST_F(TextureBuffer, EachCubeFaceIsItsOwnTargetAndPixelBuffer) {
  const PHandle t = pCreateTexture(16, 16, 128, 0);
  pTextureBuffer(t, 0);
  for (const FaceCase& c : kFaces) {
    SCOPED_TRACE(c.engine_face);
    pSetCubeFace(t, c.engine_face);
    EXPECT_EQ(T(t)->cube_face, c.stored);
  }
  // Each face cleared to its own colour through the target switch; one pixel of face 4 (+Y)
  // written through the lock copy.
  for (int face = 0; face < 6; ++face) {
    pSetCubeFace(t, face);
    pSetBuffer(2);
    ClearTo(0xFF000000u | static_cast<std::uint32_t>(face + 1) * 0x101010u);
    pSetBuffer(0);
  }
  pSetCubeFace(t, 4);
  pWritePixel(3, 5, static_cast<int>(0xFFABCDEFu), 2);
  for (const FaceCase& c : kFaces) {
    if (c.engine_face < 0 || c.engine_face > 5) continue;
    const auto texels = ReadFace(T(t)->cube_frames[0], c.stored);
    const std::uint32_t colour = 0xFF000000u | static_cast<std::uint32_t>(c.engine_face + 1) * 0x101010u;
    EXPECT_EQ(texels[0], colour) << c.engine_face;
    EXPECT_EQ(texels[5 * 16 + 3], c.engine_face == 4 ? 0xFFABCDEFu : colour) << c.engine_face;
  }
  EXPECT_EQ(reinterpret_cast<Surface*>(pGetTextureSurface(t, 0))->width(), 16);
}

TEST_F(TextureBuffer, SavedFramesReadBackThroughAnotherDecoder) {
  const PHandle t = pCreateTexture(8, 4, 0, 0);
  pTextureBuffer(t, 0);
  pLockBuffer(2);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) pWritePixel(x, y, static_cast<int>(0x80000000u | (x * 30) << 16 | (y * 60) << 8 | 7), 2);
  pUnlockBuffer(2);
  pSaveBuffer(2, "frame.bmp");
  int w = 0, h = 0;
  const auto pixels = ReadWithStb("frame.bmp", &w, &h);
  ASSERT_EQ(w, 8);
  ASSERT_EQ(h, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(pixels[static_cast<std::size_t>(y * 8 + x)],
                0x80000000u | static_cast<std::uint32_t>((x * 30) << 16 | (y * 60) << 8 | 7));
  // A cube is saved whole, as its +X face, whatever face is current.
  const PHandle cube = pCreateTexture(4, 4, 128, 0);
  pTextureBuffer(cube, 0);
  pSetCubeFace(cube, 2);  // +X
  pWritePixel(0, 0, static_cast<int>(0xFF00FF00u), 2);
  pSetCubeFace(cube, 4);
  pSaveBuffer(2, "cube.bmp");
  const auto face = ReadWithStb("cube.bmp", &w, &h);
  ASSERT_EQ(w, 4);
  EXPECT_EQ(face[0], 0xFF00FF00u);
}

TEST_F(TextureBuffer, LoadScalesTheFileToTheFrame) {
  // 16 x 16 in four flat quadrants into an 8 x 8 frame: the quadrants' inner texels keep their
  // colours under linear scaling.
  std::vector<std::uint32_t> file(256);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) file[static_cast<std::size_t>(y * 16 + x)] = x < 8 ? (y < 8 ? 0xFFFF0000u : 0xFF00FF00u) : (y < 8 ? 0xFF0000FFu : 0xFFFFFFFFu);
  WriteBmp("quads.bmp", 16, 16, file);
  const PHandle t = pCreateTexture(8, 8, 0, 0);
  pTextureBuffer(t, 0);
  pLoadBuffer(2, "quads.bmp");
  const auto texels = ReadFrame(T(t)->frames[0]);
  EXPECT_EQ(texels[1 * 8 + 1], 0xFFFF0000u);
  EXPECT_EQ(texels[1 * 8 + 6], 0xFF0000FFu);
  EXPECT_EQ(texels[6 * 8 + 1], 0xFF00FF00u);
  EXPECT_EQ(texels[6 * 8 + 6], 0xFFFFFFFFu);
}

TEST_F(TextureBuffer, StretchRectCopiesBetweenTexturesAndIgnoresBadRectangles) {
  const PHandle a = pCreateTexture(8, 8, 0, 0);
  const PHandle b = pCreateTexture(8, 8, 0, 0);
  pTextureBuffer(a, 0);
  pWritePixel(2, 2, static_cast<int>(0xFFCAFE00u), 2);
  pStretchRect(a, 2, 2, 3, 3, b, 5, 6, 6, 7, 0);
  pStretchRect(a, 0, 0, 99, 99, b, 0, 0, 1, 1, 0);  // out of range: nothing, no report
  pStretchRect(a, 3, 3, 3, 3, b, 0, 0, 1, 1, 0);    // empty: nothing
  const auto texels = ReadFrame(T(b)->frames[0]);
  EXPECT_EQ(texels[6 * 8 + 5], 0xFFCAFE00u);
  EXPECT_EQ(std::count(texels.begin(), texels.end(), 0u), 63);
}

PHandle g_volume = 0, g_flat = 0;

TEST_F(TextureBuffer, ReportsEndTheProcess) {
  // The refusals come before any device call, so a record marked as a volume shows them.
  auto* volume = new pelm::Texture();
  volume->volume = 1;
  pelm::TextureList.Add(volume);
  g_volume = pelm::HandleOf(volume);
  g_flat = pCreateTexture(8, 8, 0, 0);
  ExpectEachReports({
      {[] { pSetCubeFace(g_flat, 1); }, "SetCubeFace\\(\\)(.|\n)*Texture is not cubemap!"},
      {[] { pTextureBuffer(g_volume, 0); pLockBuffer(2); }, "Texture::Lock\\(\\)(.|\n)*You can't lock volume textures!"},
      {[] { pTextureBuffer(g_volume, 0); pUnlockBuffer(2); }, "You can't unlock volume textures!"},
      {[] { pTextureBuffer(g_volume, 0); pReadPixel(0, 0, 2); }, "Texture::readPixel\\(\\)(.|\n)*You can't read pixels from volume textures!"},
      {[] { pTextureBuffer(g_volume, 0); pWritePixel(0, 0, 0, 2); }, "You can't write pixels to volume textures!"},
      {[] { pTextureBuffer(g_volume, 0); pSetBuffer(2); }, "Texture::SetRT\\(\\)(.|\n)*You can't use volume textures as render target!"},
      {[] { pTextureBuffer(g_volume, 0); pSaveBuffer(2, "v.bmp"); }, "You can't save volume textures!"},
      {[] { pTextureBuffer(g_volume, 0); pLoadBuffer(2, "v.bmp"); }, "You can't load volume texture buffer!"},
      {[] { pGetTextureSurface(g_volume, 0); }, "Texture::Create\\(\\)(.|\n)*You can't get volume texture surface!"},
      {[] { pGetTextureSurface(g_flat, 3); }, "DX9_TextureBuffer\\(\\)(.|\n)*Can't get texture surface level!"},
      {[] { pTextureBuffer(g_flat, 0); pLoadBuffer(2, "missing.bmp"); }, "DX9_LoadBuffer\\(\\)(.|\n)*Can't read data from file!"},
      {[] { pTextureBuffer(g_flat, 0); pSaveBuffer(2, "no/such/folder/f.bmp"); }, "DX9_SaveBuffer\\(\\)(.|\n)*Can't write texture buffer to file!"},
  });
}

}  // namespace
