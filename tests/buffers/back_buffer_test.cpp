// The back buffer as a pixel buffer: managed and fast access, the lock copy, saves and loads,
// the current target's colour, and the reports of the buffer exports.
#include <gtest/gtest.h>

#include <climits>

#include "buffers/buffer_fixture.h"

namespace {

using namespace pelm_test;

using BackBuffer = Buffers;

TEST_F(BackBuffer, ManagedAccessWithoutALockReachesTheBackBufferAtOnce) {
  ClearTo(0xFF102030);
  EXPECT_EQ(static_cast<std::uint32_t>(pReadPixel(5, 6, 0)), 0xFF102030u);
  pWritePixel(5, 6, static_cast<int>(0xFFABCDEFu), 0);
  EXPECT_EQ(pelm::BackBufferLock.locked, 0);
  const auto pixels = ReadBackBuffer();
  EXPECT_EQ(Pixel(pixels, 5, 6), 0xFFABCDEFu);
  EXPECT_EQ(Pixel(pixels, 6, 6), 0xFF102030u);
  // A copy within the back buffer, and one outside it reads 0 and writes nothing.
  pCopyPixel(5, 6, 0, 100, 110, 0);
  const auto copied = ReadBackBuffer();
  EXPECT_EQ(Pixel(copied, 100, 110), 0xFFABCDEFu);
  EXPECT_EQ(pReadPixel(-1, 0, 0), 0);
  EXPECT_EQ(pReadPixel(160, 0, 0), 0);
  pWritePixel(0, 120, -1, 0);
  pWritePixel(-1, 0, -1, 0);
  EXPECT_EQ(ReadBackBuffer(), copied);
}

TEST_F(BackBuffer, ALockedBackBufferChangesOnlyAtUnlockAndOverwritesDrawingMeanwhile) {
  ClearTo(0xFF000000);
  pLockBuffer(0);
  EXPECT_EQ(pelm::BackBufferLock.locked, 1);
  pWritePixel(1, 2, static_cast<int>(0xFF00FF00u), 0);
  pWritePixelFast(3, 4, static_cast<int>(0xFF0000FFu), 0);
  EXPECT_EQ(static_cast<std::uint32_t>(pReadPixelFast(1, 2, 0)), 0xFF00FF00u);
  EXPECT_EQ(Pixel(ReadBackBuffer(), 1, 2), 0xFF000000u);
  ClearTo(0xFFFFFFFF);  // drawn while locked: the unlock copies the lock over it
  pUnlockBuffer(0);
  EXPECT_EQ(pelm::BackBufferLock.locked, 0);
  const auto pixels = ReadBackBuffer();
  EXPECT_EQ(Pixel(pixels, 1, 2), 0xFF00FF00u);
  EXPECT_EQ(Pixel(pixels, 3, 4), 0xFF0000FFu);
  EXPECT_EQ(Pixel(pixels, 9, 9), 0xFF000000u);
  // Fast access needs the host's lock: without one it reads 0 and writes nothing.
  EXPECT_EQ(pReadPixelFast(1, 2, 0), 0);
  pWritePixelFast(9, 9, -1, 0);
  EXPECT_EQ(Pixel(ReadBackBuffer(), 9, 9), 0xFF000000u);
}

TEST_F(BackBuffer, CodesOutsideTheThreeNameTheCurrentBuffer) {
  ClearTo(0xFF112233);
  EXPECT_EQ(pelm::ResolveBuffer(7), 0);
  EXPECT_EQ(static_cast<std::uint32_t>(pReadPixel(0, 0, 7)), 0xFF112233u);
  const PHandle t = pCreateTexture(8, 8, 0, 0);
  EXPECT_EQ(pTextureBuffer(t, 0), 2);
  pSetBuffer(2);
  EXPECT_EQ(pGraphicsBuffer(), 2);
  EXPECT_EQ(pelm::ResolveBuffer(7), 2);
  EXPECT_EQ(pelm::ResolveBuffer(-1), 2);
  pSetBuffer(0);
  pWritePixel(2, 3, static_cast<int>(0xFF445566u), 2);
  EXPECT_EQ(ReadFrame(reinterpret_cast<pelm::Texture*>(t)->frames[0])[3 * 8 + 2], 0xFF445566u);
}

TEST_F(BackBuffer, CopyRectMovesColumnsFromATextureIntoTheLockedBackBuffer) {
  const PHandle t = pCreateTexture(8, 8, 0, 0);
  pTextureBuffer(t, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pWritePixelFast(x, y, static_cast<int>(0xFF000000u | (y << 8) | x), 2);
  ClearTo(0xFF000000);
  pLockBuffer(0);
  pCopyRect(2, 1, 3, 4, 50, 60, 2, 0);
  pCopyRect(0, 0, 0, 5, 0, 0, 2, 0);  // empty: nothing
  pUnlockBuffer(0);
  EXPECT_EQ(reinterpret_cast<pelm::Texture*>(t)->locked, 0);
  const auto pixels = ReadBackBuffer();
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 5; ++x) {
      const bool inside = x < 3 && y < 4;
      const std::uint32_t expected = inside ? 0xFF000000u | static_cast<std::uint32_t>((y + 1) << 8 | (x + 2)) : 0xFF000000u;
      EXPECT_EQ(Pixel(pixels, 50 + x, 60 + y), expected) << x << "," << y;
    }
  EXPECT_EQ(Pixel(pixels, 0, 0), 0xFF000000u);
}

// Rectangles reaching past either buffer are clipped to both; areas of one buffer that
// overlap copy as if through a temporary.
TEST_F(BackBuffer, CopyRectClipsToBothBuffersAndCopiesOverlapsCleanly) {
  ClearTo(0xFF000000);
  pLockBuffer(0);
  for (int x = 0; x < 5; ++x) pWritePixelFast(10 + x, 10, static_cast<int>(0xFF000001u + x), 0);
  pCopyRect(10, 10, 5, 1, 11, 10, 0, 0);  // 1 2 3 4 5 shifted right by one
  pCopyRect(-100, -100, INT_MAX, INT_MAX, 0, 0, 0, 0);
  pCopyRect(0, 0, INT_MAX, INT_MAX, INT_MAX - 5, 0, 0, 0);
  pCopyRect(INT_MIN, INT_MIN, 5, 5, 0, 0, 0, 0);
  pUnlockBuffer(0);
  const auto pixels = ReadBackBuffer();
  for (int x = 0; x < 5; ++x) EXPECT_EQ(Pixel(pixels, 11 + x, 10), 0xFF000001u + x) << x;
  EXPECT_EQ(Pixel(pixels, 10, 10), 0xFF000001u);
  // A huge rectangle copied from a texture lands clipped to it and to the back buffer.
  const PHandle t = pCreateTexture(8, 8, 0, 0);
  pTextureBuffer(t, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pWritePixel(x, y, static_cast<int>(0xFF00FF00u), 2);
  pLockBuffer(0);
  pCopyRect(-100, -100, INT_MAX, INT_MAX, 55, 15, 2, 0);  // texel (0, 0) at (155, 115)
  pUnlockBuffer(0);
  const auto after = ReadBackBuffer();
  EXPECT_EQ(Pixel(after, 159, 119), 0xFF00FF00u);
  EXPECT_EQ(Pixel(after, 154, 119), 0xFF000000u);
}

// A second lock of the locked back buffer keeps the first and what was written into it.
TEST_F(BackBuffer, SecondLockOfTheBackBufferIsANoOp) {
  ClearTo(0xFF000000);
  pLockBuffer(0);
  pWritePixelFast(1, 1, static_cast<int>(0xFFFF0000u), 0);
  pLockBuffer(0);
  EXPECT_EQ(static_cast<std::uint32_t>(pReadPixelFast(1, 1, 0)), 0xFFFF0000u);
  pUnlockBuffer(0);
  EXPECT_EQ(Pixel(ReadBackBuffer(), 1, 1), 0xFFFF0000u);
}

TEST_F(BackBuffer, SaveWritesABmpThatAnotherDecoderReads) {
  ClearTo(0xFF204080);
  pWritePixel(7, 3, static_cast<int>(0xFFFF0000u), 0);
  pSaveBuffer(0, "back.bmp");
  int w = 0, h = 0;
  const auto pixels = ReadWithStb("back.bmp", &w, &h);
  ASSERT_EQ(w, 160);
  ASSERT_EQ(h, 120);
  EXPECT_EQ(pixels[3 * 160 + 7] & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(pixels[119 * 160 + 159] & 0xFFFFFFu, 0x204080u);
}

TEST_F(BackBuffer, LoadStretchesAFileOverTheBackBuffer) {
  WriteBmp("flat.bmp", 16, 16, std::vector<std::uint32_t>(256, 0xFF3366CCu));
  ClearTo(0xFF000000);
  pLoadBuffer(0, "flat.bmp");
  const auto pixels = ReadBackBuffer();
  for (auto [x, y] : {std::pair{0, 0}, {159, 119}, {80, 60}}) EXPECT_TRUE(Near(Pixel(pixels, x, y), 0xFF3366CCu));
}

TEST_F(BackBuffer, GetColorReturnsThePixelAndSetsTheDrawingColour) {
  ClearTo(0x7F804020);
  EXPECT_EQ(static_cast<std::uint32_t>(pGetColor(10, 10)), 0x7F804020u);
  EXPECT_EQ(pColorRed(), 128);
  EXPECT_EQ(pColorGreen(), 64);
  EXPECT_EQ(pColorBlue(), 32);
  EXPECT_FLOAT_EQ(pelm::GUIManagerInstance.colour[0], 128 * 0.003921569f);
}

TEST_F(BackBuffer, StretchBackBufferCopiesIntoATextureRectangle) {
  ClearTo(0xFF00FF00);
  const PHandle t = pCreateTexture(16, 16, 0, 0);
  pStretchBackBuffer(t, 4, 4, 8, 8, 99);
  const auto texels = ReadFrame(reinterpret_cast<pelm::Texture*>(t)->frames[0]);
  EXPECT_EQ(texels[5 * 16 + 5], 0xFF00FF00u);
  EXPECT_EQ(texels[0], 0u);
  EXPECT_EQ(texels[8 * 16 + 8], 0u);
}

// Graphics at depth 16 keep an A1R5G5B5 back buffer; its pixels still come and go as ARGB.
class SixteenBitBackBuffer : public testing::Test {
 protected:
  void SetUp() override { pGraphics3D(64, 32, 16, 0, 0); }
};

TEST_F(SixteenBitBackBuffer, PixelsAreConvertedToAndFromArgb) {
  ASSERT_EQ(pelm::BackBufferCopy->format(), pgpu::D3DFMT_A1R5G5B5);
  ClearTo(0xFF000000);
  pWritePixel(3, 2, static_cast<int>(0xFFF88008u), 0);  // red 31, green 16, blue 1 in five bits
  EXPECT_EQ(static_cast<std::uint32_t>(pReadPixel(3, 2, 0)), 0xFFFF8408u);
  pWritePixel(4, 2, 0x00F80000, 0);  // alpha below half: the alpha bit clear
  EXPECT_EQ(static_cast<std::uint32_t>(pReadPixel(4, 2, 0)), 0x00FF0000u);
  EXPECT_TRUE(Near(Pixel(ReadBackBuffer(), 3, 2), 0xFFFF8408u, 8));
}

PHandle g_texture = 0;

TEST_F(BackBuffer, ReportsEndTheProcess) {
  g_texture = pCreateTexture(8, 8, 0, 0);
  ExpectEachReports({
      {[] { pSetBuffer(3); }, "pSetBuffer\\(\\)(.|\n)*Unknown buffer type!"},
      {[] { pImageBuffer(0, 0); }, "pImageBuffer\\(\\)(.|\n)*Image does not exists!"},
      {[] { pTextureBuffer(0, 0); }, "pTextureBuffer\\(\\)(.|\n)*Texture does not exists!"},
      {[] { pStretchRect(0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0); }, "pStretchRect\\(\\)(.|\n)*Destination texture does not exists!"},
      {[] { pStretchRect(0, 0, 0, 1, 1, g_texture, 0, 0, 1, 1, 0); }, "Source texture does not exists!"},
      {[] { pStretchBackBuffer(0, 0, 0, 1, 1, 0); }, "pStretchBackBuffer\\(\\)(.|\n)*Texture does not exists!"},
      {[] { pStretchBackBuffer(g_texture, 0, 0, 9, 9, 0); }, "StretchRect failed"},
      {[] { pLoadBuffer(0, "missing.bmp"); }, "pLoadBuffer\\(\\)(.|\n)*Can't load texture from file!"},
      {[] { pSaveBuffer(0, "no/such/folder/x.bmp"); }, "pSaveBuffer\\(\\)(.|\n)*Can't save texture to file!"},
      {[] { pUnlockBuffer(0); }, "pUnlockBuffer\\(\\)(.|\n)*Can't unlock back buffer!"},
      {[] { pTextureBuffer(g_texture, 0); pSetBuffer(2); pGetColor(0, 0); }, "pGetColor\\(\\)(.|\n)*Can't lock surface!"},
  });
}

}  // namespace
