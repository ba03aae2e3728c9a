// Input driven by events pushed into the render window's queue, as a real window would post
// them, and dispatched one per flip.
#include "world_fixture.h"

#include "engine/input.h"
#include "platform/window/clock.h"
#include "platform/window/input_events.h"
#include "platform/window/messages.h"

namespace {

using namespace pelm;

constexpr int kSpace = 57, kEscape = 1;

class Input : public pelm_test::World {
 protected:
  // Takes every waiting message, one per flip.
  static void Pump(int flips = 8) {
    for (int i = 0; i < flips; ++i) pFlip();
  }
};

TEST_F(Input, KeyHitReportsAHeldKeyOnceThenAgainAfterARelease) {
  pwindow::PushKeyEvent(MainWindow, kSpace, true);
  Pump();
  EXPECT_EQ(pKeyDown(kSpace), 1);
  EXPECT_GE(pKeyHit(kSpace), 1);
  pwindow::PushKeyEvent(MainWindow, kSpace, true, true);  // auto-repeat while held
  Pump();
  EXPECT_EQ(pKeyHit(kSpace), 0);
  EXPECT_EQ(pKeyHit(kSpace), 0);
  pwindow::PushKeyEvent(MainWindow, kSpace, false);
  Pump();
  EXPECT_EQ(pKeyDown(kSpace), 0);
  EXPECT_EQ(pKeyHit(kSpace), 0);  // this call sees the release and re-arms the key
  pwindow::PushKeyEvent(MainWindow, kSpace, true);
  Pump();
  EXPECT_EQ(pKeyHit(kSpace), 1);
  EXPECT_EQ(pGetKey(), 0);  // cleared by the flips that found no message waiting
}

TEST_F(Input, AStaleReleaseDoesNotReportAHeldKeyTwice) {
  // Press, release and press again before the host looks, then keep the key held.
  pwindow::PushKeyEvent(MainWindow, kSpace, true);
  pwindow::PushKeyEvent(MainWindow, kSpace, false);
  pwindow::PushKeyEvent(MainWindow, kSpace, true);
  Pump();
  EXPECT_EQ(pKeyHit(kSpace), 2);
  EXPECT_EQ(pKeyHit(kSpace), 0);
  pwindow::PushKeyEvent(MainWindow, kSpace, true, true);
  Pump();
  EXPECT_EQ(pKeyHit(kSpace), 0);  // still the same press
}

TEST_F(Input, KeyUpCountsAfterTheRelease) {
  pwindow::PushKeyEvent(MainWindow, kEscape, true);
  Pump();
  EXPECT_EQ(pKeyUp(kEscape), 0);
  pwindow::PushKeyEvent(MainWindow, kEscape, false);
  Pump();
  EXPECT_EQ(pKeyUp(kEscape), 1);
  EXPECT_EQ(pKeyUp(kEscape), 1);
}

TEST_F(Input, WheelAndButtons) {
  for (int i = 0; i < 3; ++i) pwindow::PushMouseWheelEvent(MainWindow, -1);
  pwindow::PushMouseButtonEvent(MainWindow, pwindow::MouseButton::kLeft, true, 5, 5);
  pwindow::PushMouseButtonEvent(MainWindow, pwindow::MouseButton::kMiddle, true, 5, 5);
  Pump();
  EXPECT_EQ(pMouseZ(), -3);
  EXPECT_EQ(pMouseZSpeed(), -3);
  EXPECT_EQ(pMouseDown(1), 1);
  EXPECT_EQ(pMouseDown(3), 1);
  EXPECT_EQ(pMouseHit(1), 1);
  EXPECT_EQ(pMouseHit(1), 0);
  EXPECT_EQ(pMouseHit(3), 1);
  EXPECT_EQ(pMouseHit(0), -3);
  EXPECT_EQ(pMouseZ(), 0);
  EXPECT_EQ(pMouseZSpeed(), -3);
  EXPECT_EQ(pMouseHit(-1), 0);
  EXPECT_EQ(pMouseHit(8), 0);
}

TEST_F(Input, MoveMouseLeavesNoSpeedAndPositionsAreClamped) {
  pMoveMouse(10, 12);
  Pump(2);
  pUpdateIM();
  EXPECT_EQ(pMouseXSpeed(), 0);
  EXPECT_EQ(pMouseYSpeed(), 0);
  EXPECT_EQ(pMouseX(), 10);
  EXPECT_EQ(pMouseY(), 12);
  pMoveMouse(-40, 500);
  Pump(2);
  EXPECT_EQ(pMouseX(), 0);
  EXPECT_EQ(pMouseY(), 119);
  // Moved to the ends of the integers, the cursor stays on the window and the speeds of the
  // next update are as large as the integers allow.
  pMoveMouse(INT_MIN, INT_MAX);
  pUpdateIM();
  EXPECT_EQ(pMouseXSpeed(), INT_MAX);  // 0 - INT_MIN does not fit
  EXPECT_EQ(pMouseYSpeed(), 119 - 2147483648LL);
}

TEST_F(Input, KeyMessagesBeyondTheKeyTableAreIgnored) {
  WindowProc(MainWindow, pwindow::WM_KEYDOWN, 300, 0);
  WindowProc(MainWindow, pwindow::WM_KEYUP, 70000, 0);
  EXPECT_EQ(pGetKey(), 0);
}

TEST_F(Input, WaitKeyReturnsOnceAKeyIsHeld) {
  pwindow::PushKeyEvent(MainWindow, kEscape, true);
  EXPECT_EQ(pWaitKey(), 1);
  EXPECT_EQ(pGetKey(), 0);
}

TEST_F(Input, ClosingTheWindowEndsTheProcess) {
  EXPECT_EXIT(
      {
        pwindow::PushCloseEvent(MainWindow);
        Pump();
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        pwindow::PushCloseEvent(MainWindow);
        pWaitKey();
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
