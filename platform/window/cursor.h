// The mouse cursor, in client coordinates of a window.
#pragma once

#include "platform/window/window.h"

namespace pwindow {

// The cursor relative to the window's client area, also when it is outside the window (the
// values then lie outside 0..size-1). Where the window system cannot be asked for the pointer
// (SDL's offscreen driver, Wayland), the last position the event stream or SetCursorPosition
// gave. False for an unknown window.
bool GetCursorPosition(Window window, int* x, int* y);
// Moves the cursor to client (x, y); the move shows up as a WM_MOUSEMOVE like any other.
// False for an unknown window.
bool SetCursorPosition(Window window, int x, int y);

// SetCursor: kNoCursor hides the cursor until a cursor is set again. Returns the one before.
Cursor SetCursor(Cursor cursor);
// ShowCursor's display counter: the cursor shows while it is at least 0 and a cursor is set.
// Returns the new count.
int ShowCursor(bool show);

}  // namespace pwindow
