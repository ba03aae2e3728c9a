// Code 1 reaches the chosen image frame through the image's own buffer operations: which
// frame each export hands over, and which one is the render target.
#include <gtest/gtest.h>

#include "buffers/buffer_fixture.h"
#include "engine/sprite.h"

namespace {

using namespace pelm_test;

using ImageHooks = Buffers;

TEST_F(ImageHooks, TheChosenFrameIsAddressedAndTargetsAreLeftBeforeTheNextIsEntered) {
  const PHandle a = pCreateImage(8, 8, 4);
  const PHandle b = pCreateImage(8, 8, 1);
  auto* image_a = reinterpret_cast<pelm::Sprite*>(a);
  auto* image_b = reinterpret_cast<pelm::Sprite*>(b);
  EXPECT_EQ(pImageBuffer(a, 3), 1);
  EXPECT_EQ(pelm::SelectedImageBuffer.image, image_a);
  EXPECT_EQ(pelm::SelectedImageBuffer.frame, 3);
  pSetBuffer(1);
  EXPECT_EQ(pGraphicsBuffer(), 1);
  EXPECT_EQ(pelm::CurrentImageTarget.image, image_a);
  EXPECT_EQ(pelm::CurrentImageTarget.frame, 3);
  pImageBuffer(b, 0);
  pSetBuffer(1);
  EXPECT_EQ(pelm::CurrentImageTarget.image, image_b);
  EXPECT_EQ(pelm::CurrentImageTarget.frame, 0);
  pSetBuffer(0);
  EXPECT_EQ(pGraphicsBuffer(), 0);
  EXPECT_EQ(pelm::CurrentImageTarget.image, nullptr);
  // A rectangle copy locks the image for its run and leaves it as it found it.
  pCopyRect(1, 2, 1, 2, 5, 5, 1, 1);
  EXPECT_FALSE(image_b->locked);
  pFreeImage(a);
  pFreeImage(b);
}

}  // namespace

namespace {

struct FrameRectCase {
  int image_width, image_height;
  float frame_width, frame_height;
  int count, first, frame;
  bool fits;
  pgpu::RECT expected;
};

const FrameRectCase kFrameRects[] = {
    {64, 64, 32, 32, 4, 0, 3, true, {32, 32, 64, 64}},
    {64, 64, 32, 32, 4, 1, 0, true, {32, 0, 64, 32}},
    {64, 64, 32, 32, 1, 0, 3, true, {0, 0, 64, 64}},   // one frame: the whole image
    {100, 40, 30.5f, 20, 6, 0, 4, true, {30, 20, 60, 40}},  // 3 a row of 30-pixel cells
    {16, 16, 32, 32, 2, 0, 0, false, {}},              // not one frame across
    {16, 16, -4, 4, 2, 0, 0, false, {}},
};

TEST(ImageFrameRects, CellsRunLeftToRightThenDown) {
  for (const FrameRectCase& c : kFrameRects) {
    SCOPED_TRACE(c.frame_width);
    pgpu::RECT r{};
    ASSERT_EQ(pelm::ImageFrameRect(c.image_width, c.image_height, c.frame_width, c.frame_height, c.count, c.first,
                                   c.frame, &r),
              c.fits);
    if (!c.fits) continue;
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.right, c.expected.right);
    EXPECT_EQ(r.bottom, c.expected.bottom);
  }
}

}  // namespace
