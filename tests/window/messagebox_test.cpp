#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/window/messagebox.h"
#include "platform/window/native.h"
#include "platform/window/window.h"

namespace {

TEST(MessageBox, WithoutADisplayCaptionAndTextGoToStandardError) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(pwindow::ShowMessageBox("Can't register window class!", "ENGINE::ERROR", pwindow::kIconHand), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ENGINE::ERROR\nCan't register window class!\n");
}

// An error reported from a full-screen program must not leave the user before a frozen
// full-screen picture with the box hidden behind it.
TEST(MessageBox, FullScreenWindowsLeaveFullScreenFirst) {
  using namespace pwindow;
  ASSERT_NE(RegisterWindowClass({"BoxOwnerClass", 0, &DefWindowProc, kArrowCursor}), 0);
  Window window = CreateFullScreenWindow("BoxOwnerClass", "fs", kStyleVisible, 800, 600);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(SDL_GetWindowFlags(NativeWindow(window)) & SDL_WINDOW_FULLSCREEN);
  testing::internal::CaptureStderr();
  EXPECT_EQ(ShowMessageBox("Can't load mesh! File does not exists!", "ENGINE::ERROR", kIconHand), 1);
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(SDL_GetWindowFlags(NativeWindow(window)) & SDL_WINDOW_FULLSCREEN);
  DestroyWindow(window);
  UnregisterWindowClass("BoxOwnerClass");
}

}  // namespace
