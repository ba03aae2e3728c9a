// The cursor in client coordinates, inside and outside the window.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/window/cursor.h"
#include "platform/window/input_events.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "window_fixture.h"

namespace {

using namespace pwindow;
using Cursor = testwin::WindowTest;

TEST_F(Cursor, ReadsBackWhereItWasPutAlsoOutsideTheWindow) {
  const std::pair<int, int> points[] = {{10, 10}, {0, 0}, {kWidth - 1, kHeight - 1},
                                        {-20, 30}, {kWidth + 5, kHeight + 7}, {-1, -1}};
  for (auto [x, y] : points) {
    SCOPED_TRACE(testing::Message() << x << ", " << y);
    EXPECT_TRUE(SetCursorPosition(window_, x, y));
    testwin::Drain();  // whatever the move makes, it must not move the cursor elsewhere
    int rx = 0, ry = 0;
    ASSERT_TRUE(GetCursorPosition(window_, &rx, &ry));
    EXPECT_EQ(rx, x);
    EXPECT_EQ(ry, y);
  }
}

TEST_F(Cursor, AMoveInsideTheWindowIsAMouseMessage) {
  SetCursorPosition(window_, 33, 44);
  Message m = Take();
  EXPECT_EQ(m.message, WM_MOUSEMOVE);
  EXPECT_EQ(m.lparam, MakeLParam(33, 44));
}

TEST_F(Cursor, ClientCoordinatesFollowTheWindowsPlace) {
  Window other = CreateWindow(testwin::ClassName(), "", kStyleVisible, 0, 0, 50, 50);
  ASSERT_NE(other, nullptr);
  SetWindowPosition(window_, 100, 50, 0, 0, kNoSize | kNoZOrder);
  SetWindowPosition(other, 300, 200, 0, 0, kNoSize | kNoZOrder);
  SetCursorPosition(window_, 10, 20);
  Message m = Take();
  EXPECT_EQ(m.window, window_) << "the move belongs to the window it was made in";
  EXPECT_EQ(m.lparam, MakeLParam(10, 20));
  int x = 0, y = 0;
  ASSERT_TRUE(GetCursorPosition(other, &x, &y));
  EXPECT_EQ(x, 10 + 100 - 300);
  EXPECT_EQ(y, 20 + 50 - 200);
  DestroyWindow(other);
}

TEST_F(Cursor, PointerEventsMoveTheCursor) {
  PushMouseMotionEvent(window_, 7, 9);
  testwin::Drain();
  int x = 0, y = 0;
  ASSERT_TRUE(GetCursorPosition(window_, &x, &y));
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 9);
  EXPECT_FALSE(GetCursorPosition(nullptr, &x, &y));
  EXPECT_FALSE(SetCursorPosition(nullptr, 1, 1));
}

TEST_F(Cursor, ShowsOnlyWithACursorSetAndANonNegativeCount) {
  struct Step { bool set; pwindow::Cursor cursor; bool show; int count; int visible; };
  const Step steps[] = {
      {true, kNoCursor, false, 0, SDL_DISABLE},   {true, kArrowCursor, false, 0, SDL_ENABLE},
      {false, kArrowCursor, false, -1, SDL_DISABLE}, {false, kArrowCursor, true, 0, SDL_ENABLE},
  };
  for (const Step& s : steps) {
    if (s.set)
      SetCursor(s.cursor);
    else
      EXPECT_EQ(ShowCursor(s.show), s.count);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), s.visible);
  }
  EXPECT_EQ(SetCursor(kNoCursor), kArrowCursor);
  SetCursor(kArrowCursor);
}

}  // namespace
