#include <gtest/gtest.h>

#include "platform/window/messagebox.h"

namespace {

TEST(MessageBox, WithoutADisplayCaptionAndTextGoToStandardError) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(pwindow::ShowMessageBox("Can't register window class!", "ENGINE::ERROR", pwindow::kIconHand), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ENGINE::ERROR\nCan't register window class!\n");
}

}  // namespace
