// Image frames as pixel buffers: pixels written and read through code 1 land in the cell of the
// frame named (checked on the image's texture itself), drawing while an image is the render
// target reaches the image, rectangles move between an image and the back buffer, and a saved
// frame reads back equal through stb_image.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "buffers/buffer_fixture.h"
#include "engine/sprite.h"

namespace {

using namespace pelm_test;

constexpr std::uint32_t kBackground = 0xFF203040u;

// A distinct opaque colour for every pixel of a frame.
std::uint32_t Pattern(int x, int y, int frame = 0) {
  return 0xFF000000u | static_cast<std::uint32_t>(x * 20 + 5) << 16 | static_cast<std::uint32_t>(y * 20 + 5) << 8 |
         static_cast<std::uint32_t>(frame * 40 + 10);
}

class ImageBuffers : public Buffers {
 protected:
  void TearDown() override {
    Buffers::TearDown();
    for (pelm::Sprite* image : pelm::ImageList) {
      image->Release();
      delete image;
    }
    pelm::ImageList.Clear();
  }
  static pelm::Sprite* ImageOf(PHandle handle) { return reinterpret_cast<pelm::Sprite*>(handle); }
  // The image's whole texture, row 0 at the top.
  static std::vector<std::uint32_t> Texels(PHandle image) { return ReadFrame(ImageOf(image)->texture); }
  static std::uint32_t At(const std::vector<std::uint32_t>& texels, int width, int x, int y) {
    return texels[static_cast<std::size_t>(y * width + x)];
  }
};

TEST_F(ImageBuffers, PixelsWrittenToAFrameLandInThatFramesCellAndReadBack) {
  // Four 8 x 8 frames side by side in a 32 x 8 texture.
  const PHandle image = pCreateImage(8, 8, 4);
  for (int frame = 0; frame < 4; ++frame) {
    ASSERT_EQ(pImageBuffer(image, frame), 1);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) pWritePixel(x, y, static_cast<int>(Pattern(x, y, frame)), 1);
  }
  EXPECT_FALSE(ImageOf(image)->locked);
  const auto texels = Texels(image);
  for (int frame = 0; frame < 4; ++frame)
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(At(texels, 32, frame * 8 + x, y), Pattern(x, y, frame)) << frame << ": " << x << ", " << y;
  // Read back through the buffer, managed and, with the frame locked, fast.
  pImageBuffer(image, 2);
  EXPECT_EQ(static_cast<std::uint32_t>(pReadPixel(3, 4, 1)), Pattern(3, 4, 2));
  pLockBuffer(1);
  EXPECT_EQ(static_cast<std::uint32_t>(pReadPixelFast(7, 7, 1)), Pattern(7, 7, 2));
  pWritePixelFast(0, 0, static_cast<int>(0xFF0000FFu), 1);
  pCopyPixel(0, 0, 1, 1, 0, 1);
  // Outside the frame: reads 0, writes nothing.
  EXPECT_EQ(pReadPixel(8, 0, 1), 0);
  EXPECT_EQ(pReadPixel(0, -1, 1), 0);
  pWritePixel(8, 0, -1, 1);
  pWritePixel(-1, 3, -1, 1);
  // The lock belongs to the frame it was taken on, whichever frame is chosen at the unlock.
  pImageBuffer(image, 3);
  pUnlockBuffer(1);
  const auto after = Texels(image);
  EXPECT_EQ(At(after, 32, 16, 0), 0xFF0000FFu);
  EXPECT_EQ(At(after, 32, 17, 0), 0xFF0000FFu);
  EXPECT_EQ(At(after, 32, 24, 0), Pattern(0, 0, 3));
  EXPECT_EQ(At(after, 32, 15, 0), Pattern(7, 0, 1));
  EXPECT_EQ(At(after, 32, 24, 3), Pattern(0, 3, 3));
}

TEST_F(ImageBuffers, DrawingIntoAnImageReachesItAndDrawingTheImageShowsIt) {
  const PHandle image = pCreateImage(32, 24, 1);
  pImageBuffer(image, 0);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 32; ++x) pWritePixel(x, y, static_cast<int>(0xFF00FF00u), 1);
  pSetBuffer(1);
  EXPECT_EQ(pGraphicsBuffer(), 1);
  pColor(255, 0, 0);
  pRect(4, 6, 10, 5, 1);
  // What was drawn is read back while the image is still the target.
  EXPECT_EQ(static_cast<std::uint32_t>(pGetColor(5, 7)), 0xFFFF0000u);
  EXPECT_EQ(static_cast<std::uint32_t>(pGetColor(1, 1)), 0xFF00FF00u);
  pSetBuffer(0);
  EXPECT_EQ(pGraphicsBuffer(), 0);
  // The image holds the drawing: through its buffer and its texture.
  EXPECT_EQ(static_cast<std::uint32_t>(pReadPixel(5, 7, 1)), 0xFFFF0000u);
  EXPECT_EQ(static_cast<std::uint32_t>(pReadPixel(3, 7, 1)), 0xFF00FF00u);
  // A write goes through a copy of what the device holds, so the drawing stays around it.
  pWritePixel(31, 23, static_cast<int>(0xFF0000FFu), 1);
  const auto texels = Texels(image);
  EXPECT_EQ(At(texels, 32, 31, 23), 0xFF0000FFu);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 32; ++x) {
      if (x == 31 && y == 23) continue;
      const bool inside = x >= 4 && x <= 14 && y >= 6 && y <= 11;  // a box covers width + 1 by height + 1
      ASSERT_EQ(At(texels, 32, x, y), inside ? 0xFFFF0000u : 0xFF00FF00u) << x << ", " << y;
    }
  ClearTo(kBackground);
  pDrawImage(image, 50, 60, 0);
  const auto screen = ReadBackBuffer();
  EXPECT_EQ(Pixel(screen, 50 + 4, 60 + 6), 0xFFFF0000u);
  EXPECT_EQ(Pixel(screen, 50 + 13, 60 + 10), 0xFFFF0000u);
  EXPECT_EQ(Pixel(screen, 50 + 3, 60 + 6), 0xFF00FF00u);
  EXPECT_EQ(Pixel(screen, 49, 60), kBackground);
  EXPECT_EQ(Pixel(screen, 50 + 32, 60), kBackground);
}

TEST_F(ImageBuffers, ChoosingAnotherImageCopiesTheFirstOnesDrawingBack) {
  const PHandle a = pCreateImage(16, 16, 1);
  const PHandle b = pCreateImage(16, 16, 2);
  pImageBuffer(a, 0);
  pSetBuffer(1);
  pColor(0, 0, 255);
  pRect(0, 0, 16, 16, 1);
  pImageBuffer(b, 1);
  pSetBuffer(1);
  pColor(255, 255, 0);
  pRect(2, 2, 4, 4, 1);
  pSetBuffer(0);
  EXPECT_EQ(At(Texels(a), 16, 8, 8), 0xFF0000FFu);
  const auto tb = Texels(b);
  EXPECT_EQ(At(tb, 32, 16 + 3, 3), 0xFFFFFF00u);
  EXPECT_EQ(At(tb, 32, 3, 3), 0u);  // frame 0 of b untouched
}

TEST_F(ImageBuffers, CopyRectMovesPixelsBetweenAnImageAndTheBackBuffer) {
  const PHandle image = pCreateImage(8, 8, 2);
  pImageBuffer(image, 1);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pWritePixel(x, y, static_cast<int>(Pattern(x, y)), 1);
  ClearTo(kBackground);
  pLockBuffer(0);
  pCopyRect(1, 2, 5, 4, 100, 90, 1, 0);
  pUnlockBuffer(0);
  EXPECT_FALSE(ImageOf(image)->locked);
  const auto screen = ReadBackBuffer();
  for (int y = 88; y < 96; ++y)
    for (int x = 98; x < 108; ++x) {
      const bool inside = x >= 100 && x < 105 && y >= 90 && y < 94;
      ASSERT_EQ(Pixel(screen, x, y), inside ? Pattern(x - 100 + 1, y - 90 + 2) : kBackground) << x << ", " << y;
    }
  // And back: a part of the screen into frame 0.
  pLockBuffer(0);
  pCopyRect(100, 90, 3, 3, 4, 5, 0, 1);
  pImageBuffer(image, 0);
  pCopyRect(98, 90, 3, 3, 0, 0, 0, 1);
  pUnlockBuffer(0);
  const auto texels = Texels(image);
  EXPECT_EQ(At(texels, 16, 8 + 4, 5), Pattern(1, 2));  // the first copy went to frame 1
  EXPECT_EQ(At(texels, 16, 8 + 6, 7), Pattern(3, 4));
  EXPECT_EQ(At(texels, 16, 0, 0), kBackground);
  EXPECT_EQ(At(texels, 16, 2, 0), Pattern(1, 2));
}

TEST_F(ImageBuffers, ASavedFrameReadsBackEqualThroughStbAndLoadingFillsTheFrame) {
  const PHandle image = pCreateImage(8, 8, 3);
  pImageBuffer(image, 2);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pWritePixel(x, y, static_cast<int>(Pattern(x, y)), 1);
  pSaveBuffer(1, "frame.bmp");
  int w = 0, h = 0;
  const auto saved = ReadWithStb("frame.bmp", &w, &h);
  ASSERT_EQ(w, 8);
  ASSERT_EQ(h, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      ASSERT_EQ(saved[static_cast<std::size_t>(y * 8 + x)] | 0xFF000000u, Pattern(x, y)) << x << ", " << y;
  // The saved file loaded into frame 0 fills exactly that cell (a size loads keep as it is).
  pImageBuffer(image, 0);
  pLoadBuffer(1, "frame.bmp");
  const auto texels = Texels(image);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      ASSERT_EQ(At(texels, 24, x, y) | 0xFF000000u, Pattern(x, y)) << x << ", " << y;
      ASSERT_EQ(At(texels, 24, 8 + x, y), 0u);
    }
}

using ImageBufferReports = ImageBuffers;

PHandle g_image = 0;

TEST_F(ImageBufferReports, MissingImagesAndFramesEndTheProcess) {
  g_image = pCreateImage(8, 8, 2);
  ExpectEachReports({
      {[] { pImageBuffer(0, 0); }, "pImageBuffer\\(\\).*Image does not exists!"},
      {[] {
         pImageBuffer(g_image, 2);
         pSaveBuffer(1, "x.bmp");
       },
       "DX9_SaveImage\\(\\).*Frame does not exists!"},
      {[] {
         pImageBuffer(g_image, 0);
         pLoadBuffer(1, "missing.bmp");
       },
       "DX9_LoadBuffer\\(\\).*Can't read data from file!"},
      {[] { pSetBuffer(5); }, "pSetBuffer\\(\\).*Unknown buffer type!"},
  });
}

}  // namespace
