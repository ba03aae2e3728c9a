// A test window whose procedure records what it is sent, then answers as DefWindowProc does.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/window/messages.h"
#include "platform/window/window.h"

namespace testwin {

struct Received {
  pwindow::Window window;
  unsigned message;
  std::uintptr_t wparam;
  std::intptr_t lparam;
};

inline std::vector<Received>& Log() {
  static std::vector<Received> log;
  return log;
}

inline long Recorder(pwindow::Window w, unsigned m, std::uintptr_t wp, std::intptr_t lp) {
  Log().push_back({w, m, wp, lp});
  return pwindow::DefWindowProc(w, m, wp, lp);
}

inline const char* ClassName() {
  static bool registered = [] {
    pwindow::RegisterWindowClass({"PelmTestWindow", 0, Recorder, pwindow::kArrowCursor});
    return true;
  }();
  (void)registered;
  return "PelmTestWindow";
}

// Takes every waiting message (paints are validated by DefWindowProc).
inline void Drain() {
  pwindow::Message m;
  for (int i = 0; i < 1000 && pwindow::PeekMessage(&m, nullptr, 0, 0, pwindow::kRemove); ++i)
    pwindow::DispatchMessage(&m);
}

class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    window_ = pwindow::CreateWindow(ClassName(), "test", pwindow::kStyleOverlappedWindow | pwindow::kStyleVisible,
                                    0, 0, kWidth, kHeight);
    ASSERT_NE(window_, nullptr);
    Drain();
    Log().clear();
  }
  void TearDown() override {
    if (pwindow::IsWindow(window_)) pwindow::DestroyWindow(window_);
    Drain();
    Log().clear();
  }

  // The next message, which must exist, taken from the queue.
  pwindow::Message Take() {
    pwindow::Message m{};
    EXPECT_TRUE(pwindow::PeekMessage(&m, nullptr, 0, 0, pwindow::kRemove));
    return m;
  }
  bool NothingWaits() {
    pwindow::Message m{};
    return !pwindow::PeekMessage(&m, nullptr, 0, 0, pwindow::kNoRemove);
  }

  static constexpr int kWidth = 320;
  static constexpr int kHeight = 240;
  pwindow::Window window_ = nullptr;
};

}  // namespace testwin
