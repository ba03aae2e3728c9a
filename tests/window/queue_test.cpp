// The message queue as the engine's frame pump sees it: one message a call, merged motion,
// key state that follows the taken messages, and the Win32 encoding of each message.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "platform/window/input_events.h"
#include "platform/window/keyboard.h"
#include "platform/window/messages.h"
#include "window_fixture.h"

namespace {

using namespace pwindow;
using testwin::Log;
using Queue = testwin::WindowTest;

constexpr unsigned kScanQ = 16, kScanW = 17, kScanX = 45, kScanAlt = 56, kScanF10 = 0x44;

bool Held(int vk) { return GetKeyState(vk) < 0; }

TEST_F(Queue, TakesOneMessagePerCallInArrivalOrder) {
  ASSERT_TRUE(PushKeyEvent(window_, kScanQ, true));
  ASSERT_TRUE(PushKeyEvent(window_, kScanW, true));
  ASSERT_TRUE(PushKeyEvent(window_, kScanQ, false));
  struct Expected { unsigned message; std::uintptr_t vk; };
  for (Expected e : {Expected{WM_KEYDOWN, 'Q'}, {WM_KEYDOWN, 'W'}, {WM_KEYUP, 'Q'}}) {
    Message m = Take();
    EXPECT_EQ(m.window, window_);
    EXPECT_EQ(m.message, e.message);
    EXPECT_EQ(m.wparam, e.vk);
  }
  EXPECT_TRUE(NothingWaits());
  ASSERT_TRUE(PushKeyEvent(window_, kScanW, false));
  Take();
}

TEST_F(Queue, PeekWithoutRemovingLeavesTheMessageAndTheKeyState) {
  ASSERT_TRUE(PushKeyEvent(window_, kScanQ, true));
  Message m{};
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, kNoRemove));
  EXPECT_FALSE(Held('Q'));
  EXPECT_EQ(Take().message, WM_KEYDOWN);
  EXPECT_TRUE(Held('Q'));
  PushKeyEvent(window_, kScanQ, false);
  Take();
}

TEST_F(Queue, MotionIsMergedIntoOneWaitingMoveAtTheLatestPosition) {
  for (auto [x, y] : {std::pair{1, 2}, {30, 40}, {50, 60}}) ASSERT_TRUE(PushMouseMotionEvent(window_, x, y));
  Message m = Take();
  EXPECT_EQ(m.message, WM_MOUSEMOVE);
  EXPECT_EQ(m.lparam, MakeLParam(50, 60));
  EXPECT_TRUE(NothingWaits());

  // A click between moves keeps its place; the one move that waits is the newest.
  PushMouseMotionEvent(window_, 5, 5);
  PushMouseButtonEvent(window_, MouseButton::kLeft, true, 6, 7);
  PushMouseMotionEvent(window_, 70, 80);
  m = Take();
  EXPECT_EQ(m.message, WM_LBUTTONDOWN);
  EXPECT_EQ(m.lparam, MakeLParam(6, 7));
  m = Take();
  EXPECT_EQ(m.message, WM_MOUSEMOVE);
  EXPECT_EQ(m.lparam, MakeLParam(70, 80));
  EXPECT_EQ(m.wparam & kMouseLeft, kMouseLeft);
  EXPECT_TRUE(NothingWaits());
  PushMouseButtonEvent(window_, MouseButton::kLeft, false, 70, 80);
  Take();
}

// Each input is held from the moment its down message is taken until its up message is.
TEST_F(Queue, KeyStateChangesAsTheMessagesAreTaken) {
  struct Case {
    const char* name;
    std::function<void(bool)> push;
    std::vector<int> held_keys;
  };
  auto key = [this](unsigned scan) { return [this, scan](bool down) { PushKeyEvent(window_, scan, down); }; };
  auto button = [this](MouseButton b) {
    return [this, b](bool down) { PushMouseButtonEvent(window_, b, down, 10, 10); };
  };
  const Case cases[] = {
      {"Q", key(kScanQ), {0x51}},
      {"Escape", key(1), {0x1B}},
      {"left Shift", key(42), {0x10, 0xA0}},
      {"right Shift", key(54), {0x10, 0xA1}},
      {"right Control", key(0xE01D), {0x11, 0xA3}},
      {"left Alt", key(kScanAlt), {0x12, 0xA4}},
      {"Up arrow", key(0xE048), {0x26}},
      {"left button", button(MouseButton::kLeft), {1}},
      {"right button", button(MouseButton::kRight), {2}},
      {"middle button", button(MouseButton::kMiddle), {4}},
      {"X button 1", button(MouseButton::kX1), {5}},
      {"X button 2", button(MouseButton::kX2), {6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.push(true);
    c.push(false);
    Message m{};
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, kNoRemove));  // both events are read by now
    for (int vk : c.held_keys) EXPECT_FALSE(Held(vk)) << "before the press is taken";
    Take();
    for (int vk : c.held_keys) EXPECT_TRUE(Held(vk)) << "until the release is taken";
    Take();
    for (int vk : c.held_keys) EXPECT_FALSE(Held(vk));
    EXPECT_TRUE(NothingWaits());
  }
  EXPECT_EQ(GetKeyState(0), 0);
  EXPECT_EQ(GetKeyState(256), 0);
}

TEST_F(Queue, ShiftStaysHeldWhileEitherShiftKeyIs) {
  PushKeyEvent(window_, 42, true);
  PushKeyEvent(window_, 54, true);
  PushKeyEvent(window_, 42, false);
  Take(), Take(), Take();
  EXPECT_TRUE(Held(0x10));
  EXPECT_FALSE(Held(0xA0));
  EXPECT_TRUE(Held(0xA1));
  PushKeyEvent(window_, 54, false);
  Take();
  EXPECT_FALSE(Held(0x10));
}

TEST_F(Queue, AutoRepeatGivesAKeyDownEachWithThePreviousStateBit) {
  PushKeyEvent(window_, kScanQ, true);
  PushKeyEvent(window_, kScanQ, true, true);
  PushKeyEvent(window_, kScanQ, true, true);
  PushKeyEvent(window_, kScanQ, false);
  const std::uint32_t q = 16u << 16 | 1u;  // scan code and repeat count
  for (std::uint32_t lparam : {q, q | 1u << 30, q | 1u << 30, q | 3u << 30}) {
    Message m = Take();
    EXPECT_EQ(m.wparam, 'Q');
    EXPECT_EQ(static_cast<std::uint32_t>(m.lparam), lparam);
    EXPECT_EQ(m.message, lparam >> 31 ? WM_KEYUP : WM_KEYDOWN);
  }
  EXPECT_FALSE(Held('Q'));
}

TEST_F(Queue, AltAndF10AreSystemKeys) {
  struct Step { unsigned scan; bool down; unsigned message; std::uintptr_t vk; bool alt_bit; };
  const Step steps[] = {
      {kScanF10, true, WM_SYSKEYDOWN, 0x79, false},
      {kScanF10, false, WM_SYSKEYUP, 0x79, false},
      {kScanAlt, true, WM_SYSKEYDOWN, 0x12, true},
      {kScanX, true, WM_SYSKEYDOWN, 'X', true},
      {kScanX, false, WM_SYSKEYUP, 'X', true},
      {kScanAlt, false, WM_SYSKEYUP, 0x12, false},
      {kScanX, true, WM_KEYDOWN, 'X', false},
      {kScanX, false, WM_KEYUP, 'X', false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "scan " << s.scan << (s.down ? " down" : " up"));
    PushKeyEvent(window_, s.scan, s.down);
    Message m = Take();
    EXPECT_EQ(m.message, s.message);
    EXPECT_EQ(m.wparam, s.vk);
    EXPECT_EQ((static_cast<std::uint32_t>(m.lparam) >> 29) & 1u, s.alt_bit ? 1u : 0u);
    // System keys change the key state as well.
    EXPECT_EQ(Held(static_cast<int>(s.vk)), s.down);
  }
}

TEST_F(Queue, NumpadGivesDigitsWithNumLockAndNavigationWithout) {
  SDL_Keymod saved = SDL_GetModState();
  for (auto [numlock, vk] : {std::pair{false, 0x26}, {true, 0x68}}) {
    SDL_SetModState(numlock ? KMOD_NUM : KMOD_NONE);
    PushKeyEvent(window_, 0x48, true);
    PushKeyEvent(window_, 0x48, false);
    EXPECT_EQ(Take().wparam, static_cast<std::uintptr_t>(vk));
    EXPECT_EQ(Take().wparam, static_cast<std::uintptr_t>(vk));
  }
  SDL_SetModState(saved);
}

TEST_F(Queue, WheelNotchesCarryTheSignedDeltaInTheHighWord) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(PushMouseWheelEvent(window_, -1));  // towards the user
  ASSERT_TRUE(PushMouseWheelEvent(window_, 2));                               // away, two at once
  int total = 0;
  for (int expected : {-120, -120, -120, 240}) {
    Message m = Take();
    EXPECT_EQ(m.message, WM_MOUSEWHEEL);
    EXPECT_EQ(HighWordSigned(m.wparam), expected);
    total += HighWordSigned(m.wparam);
  }
  EXPECT_EQ(total, -120);
  EXPECT_TRUE(NothingWaits());
}

// Input faster than the pump: nothing is reordered or lost up to the queue's limit of 10000.
TEST_F(Queue, AQueueThatNeverRunsDryKeepsItsOrderUpToItsLimit) {
  int pushed = 0, taken = 0;
  auto notches = [](int n) { return n % 200 + 1; };
  auto take_next = [&] {
    Message m = Take();
    ASSERT_EQ(m.message, WM_MOUSEWHEEL);
    ASSERT_EQ(HighWordSigned(m.wparam), notches(taken) * 120) << "message " << taken;
    ++taken;
  };
  for (int step = 0; step < 3000; ++step) {
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(PushMouseWheelEvent(window_, notches(pushed++)));
    take_next();
  }
  for (int i = 0; i < 8000; ++i) ASSERT_TRUE(PushMouseWheelEvent(window_, notches(pushed++)));
  Message m{};
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, kNoRemove));  // reads them all
  while (taken < 3000 + 10000) take_next();
  EXPECT_TRUE(NothingWaits()) << "the newest 1000 were beyond the limit";
}

TEST_F(Queue, ButtonMessagesCarryTheirPositionAndFlags) {
  struct Case { MouseButton button; unsigned down, up; std::uintptr_t flag; int x_button; };
  const Case cases[] = {
      {MouseButton::kLeft, 0x201, 0x202, 0x01, 0},   {MouseButton::kRight, 0x204, 0x205, 0x02, 0},
      {MouseButton::kMiddle, 0x207, 0x208, 0x10, 0}, {MouseButton::kX1, 0x20B, 0x20C, 0x20, 1},
      {MouseButton::kX2, 0x20B, 0x20C, 0x40, 2},
  };
  for (const Case& c : cases) {
    PushMouseButtonEvent(window_, c.button, true, 12, 34);
    PushMouseButtonEvent(window_, c.button, false, 56, 78);
    Message down = Take(), up = Take();
    EXPECT_EQ(down.message, c.down);
    EXPECT_EQ(down.wparam, c.flag | static_cast<std::uintptr_t>(c.x_button) << 16);
    EXPECT_EQ(down.lparam, MakeLParam(12, 34));
    EXPECT_EQ(up.message, c.up);
    EXPECT_EQ(up.wparam, static_cast<std::uintptr_t>(c.x_button) << 16);
    EXPECT_EQ(up.lparam, MakeLParam(56, 78));
  }
}

TEST_F(Queue, DispatchRunsTheProcedureOnTheCallingThread) {
  static std::thread::id seen;
  static long (*const procedure)(Window, unsigned, std::uintptr_t, std::intptr_t) =
      [](Window, unsigned message, std::uintptr_t wparam, std::intptr_t) -> long {
    seen = std::this_thread::get_id();
    return message == WM_KEYDOWN ? static_cast<long>(wparam) + 1000 : 0;
  };
  ASSERT_NE(RegisterWindowClass({"DispatchThread", 0, procedure, kArrowCursor}), 0);
  Window w = CreateWindow("DispatchThread", "", kStyleVisible, 0, 0, 64, 64);
  ASSERT_NE(w, nullptr);
  ValidateRect(w);
  PushKeyEvent(w, kScanQ, true);
  Message m = Take();
  EXPECT_TRUE(TranslateMessage(&m));
  EXPECT_EQ(DispatchMessage(&m), 1000 + 'Q');
  EXPECT_EQ(seen, std::this_thread::get_id());
  PushKeyEvent(w, kScanQ, false);
  Take();
  DestroyWindow(w);
}

TEST_F(Queue, PaintComesLastAndKeepsComingUntilValidated) {
  PushExposeEvent(window_);
  PushKeyEvent(window_, kScanQ, true);
  EXPECT_EQ(Take().message, WM_KEYDOWN);
  EXPECT_EQ(Take().message, WM_PAINT);
  EXPECT_EQ(Take().message, WM_PAINT) << "taking WM_PAINT does not validate";
  ASSERT_TRUE(ValidateRect(window_));
  EXPECT_TRUE(NothingWaits());

  PushExposeEvent(window_);
  Message m = Take();
  DispatchMessage(&m);  // the recorder ends in DefWindowProc, which validates
  EXPECT_TRUE(NothingWaits());
  PushKeyEvent(window_, kScanQ, false);
  Take();
}

TEST_F(Queue, CloseBoxGivesWmCloseWhichDefWindowProcTurnsIntoDestroy) {
  ASSERT_TRUE(PushCloseEvent(window_));
  Message m = Take();
  EXPECT_EQ(m.message, WM_CLOSE);
  EXPECT_EQ(m.window, window_);
  DispatchMessage(&m);
  ASSERT_EQ(Log().size(), 2u);
  EXPECT_EQ(Log()[0].message, WM_CLOSE);
  EXPECT_EQ(Log()[1].message, WM_DESTROY);
  EXPECT_FALSE(IsWindow(window_));
  EXPECT_EQ(DispatchMessage(&m), 0);
}

TEST_F(Queue, AltF4ClosesThroughDefWindowProc) {
  PushKeyEvent(window_, kScanAlt, true);
  PushKeyEvent(window_, 0x3E, true);  // F4
  PushKeyEvent(window_, 0x3E, false);
  PushKeyEvent(window_, kScanAlt, false);
  for (int i = 0; i < 2; ++i) {
    Message m = Take();
    DispatchMessage(&m);
  }
  std::vector<unsigned> seen;
  for (const testwin::Received& r : Log()) seen.push_back(r.message);
  EXPECT_EQ(seen, (std::vector<unsigned>{WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_CLOSE, WM_DESTROY}));
  EXPECT_FALSE(IsWindow(window_));
  EXPECT_TRUE(NothingWaits()) << "the releases went with the window";
}

TEST_F(Queue, SetCursorIsSentBeforeAMouseMessageOverTheClientArea) {
  PushMouseMotionEvent(window_, 10, 20);
  Message m = Take();
  ASSERT_EQ(Log().size(), 1u) << "sent while the message is taken, before any dispatch";
  EXPECT_EQ(Log()[0].message, WM_SETCURSOR);
  EXPECT_EQ(Log()[0].wparam, reinterpret_cast<std::uintptr_t>(window_));
  EXPECT_EQ(Log()[0].lparam, MakeLParam(kHitClient, WM_MOUSEMOVE));
  EXPECT_EQ(m.message, WM_MOUSEMOVE);

  Log().clear();
  PushMouseMotionEvent(window_, -5, 20);  // outside, as while a button is held
  Take();
  EXPECT_TRUE(Log().empty());
}

TEST_F(Queue, MessagesOfADestroyedWindowAreDroppedAndTheRestKept) {
  Window other = CreateWindow(testwin::ClassName(), "", kStyleVisible, 0, 0, 64, 64);
  ASSERT_NE(other, nullptr);
  ValidateRect(other);
  for (unsigned scan : {kScanQ, kScanW, kScanX}) PushKeyEvent(window_, scan, true);
  EXPECT_EQ(Take().wparam, 'Q');  // the queue's front has moved on
  DestroyWindow(window_);
  EXPECT_TRUE(NothingWaits());
  PushKeyEvent(other, kScanQ, false);
  Message m = Take();
  EXPECT_EQ(m.window, other);
  EXPECT_EQ(m.message, WM_KEYUP);
  for (unsigned scan : {kScanW, kScanX}) PushKeyEvent(other, scan, false);
  Take(), Take();
  DestroyWindow(other);
}

}  // namespace
