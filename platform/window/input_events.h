// Input for tests: each call posts the very event the window system posts for a real key,
// button or wheel, so it takes the same path into the message queue (merging, key state,
// the order of messages). Coordinates are client coordinates of the window.
#pragma once

#include "platform/window/window.h"

namespace pwindow {

enum class MouseButton { kLeft, kRight, kMiddle, kX1, kX2 };

// scan_code is a set-1 scan code (0xE000 | code for extended keys); false when it names no
// key. `repeat` marks an auto-repeat of a key already held.
bool PushKeyEvent(Window window, unsigned scan_code, bool pressed, bool repeat = false);
bool PushMouseButtonEvent(Window window, MouseButton button, bool pressed, int x, int y);
bool PushMouseMotionEvent(Window window, int x, int y);
// Positive notches turn the wheel away from the user.
bool PushMouseWheelEvent(Window window, int notches);
// The user closed the window (its close box).
bool PushCloseEvent(Window window);
// Part of the window was uncovered and must be painted.
bool PushExposeEvent(Window window);

}  // namespace pwindow
