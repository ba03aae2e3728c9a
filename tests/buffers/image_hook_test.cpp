// Code 1 reaches the image module through its operations table: which image frame each export
// hands over, and when.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "buffers/buffer_fixture.h"

namespace {

using namespace pelm_test;

std::vector<std::string> g_calls;
bool g_locked = false;

pelm::Sprite* ImageAt(int& storage) { return reinterpret_cast<pelm::Sprite*>(&storage); }
int g_a = 0, g_b = 0;

std::string Name(const pelm::Sprite* s) { return s == ImageAt(g_a) ? "A" : "B"; }

void InstallRecorder() {
  pelm::ImageBufferOps.lock = [](pelm::Sprite* s, int f) {
    g_locked = true;
    g_calls.push_back("lock " + Name(s) + std::to_string(f));
  };
  pelm::ImageBufferOps.unlock = [](pelm::Sprite* s, int f) {
    g_locked = false;
    g_calls.push_back("unlock " + Name(s) + std::to_string(f));
  };
  pelm::ImageBufferOps.is_locked = [](const pelm::Sprite*) { return g_locked; };
  pelm::ImageBufferOps.read_pixel = [](pelm::Sprite*, int x, int y, int) {
    return static_cast<std::uint32_t>(0xFF000000u | (y << 8) | x);
  };
  pelm::ImageBufferOps.write_pixel = [](pelm::Sprite* s, int x, int y, std::uint32_t p, int) {
    g_calls.push_back("write " + Name(s) + " " + std::to_string(x) + "," + std::to_string(y) + "=" +
                      std::to_string(p & 0xFFFF));
  };
  pelm::ImageBufferOps.set_target = [](pelm::Sprite* s, int f) { g_calls.push_back("set " + Name(s) + std::to_string(f)); };
  pelm::ImageBufferOps.unset_target = [](pelm::Sprite* s, int f) {
    g_calls.push_back("unset " + Name(s) + std::to_string(f));
  };
}

using ImageHooks = Buffers;

TEST_F(ImageHooks, TargetsAreLeftBeforeTheNextIsEnteredAndRectsLockOnce) {
  // Without the image module, code 1 reads 0 and does nothing else.
  pImageBuffer(pelm::HandleOf(ImageAt(g_a)), 0);
  EXPECT_EQ(pReadPixel(1, 1, 1), 0);
  pSetBuffer(1);
  EXPECT_EQ(pGraphicsBuffer(), 1);
  pSetBuffer(0);

  InstallRecorder();
  EXPECT_EQ(pImageBuffer(pelm::HandleOf(ImageAt(g_a)), 3), 1);
  pSetBuffer(1);
  pImageBuffer(pelm::HandleOf(ImageAt(g_b)), 0);
  pSetBuffer(1);
  pSetBuffer(0);
  pCopyRect(1, 2, 1, 2, 5, 5, 1, 1);
  pCopyRect(1, 2, 0, 2, 5, 5, 1, 1);
  const std::vector<std::string> expected = {"set A3", "unset A3", "set B0", "unset B0", "lock B0",
                                             "write B 5,5=513", "write B 5,6=769", "unlock B0"};
  EXPECT_EQ(g_calls, expected);
  pelm::ImageBufferOps = {};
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
