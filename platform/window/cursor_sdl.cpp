#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/window/cursor.h"
#include "platform/window/input_events.h"
#include "platform/window/window_internal.h"

namespace pwindow {
namespace {

struct CursorState {
  Cursor current = kArrowCursor;
  int show_count = 0;
  int screen_x = 0, screen_y = 0;  // the pointer as events and moves last placed it
};

CursorState& State() {
  static CursorState state;
  return state;
}

void Apply() {
  const CursorState& s = State();
  SDL_ShowCursor(s.current != kNoCursor && s.show_count >= 0 ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace

namespace internal {

void NoteCursorScreenPosition(int x, int y) {
  State().screen_x = x;
  State().screen_y = y;
}

void LastCursorScreenPosition(int* x, int* y) {
  *x = State().screen_x;
  *y = State().screen_y;
}

bool DesktopPointerAvailable() {
  // The drivers whose pointer can be read anywhere on the desktop; the others (offscreen,
  // dummy, Wayland) only tell where it is over one of our windows.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return false;
  for (const char* name : {"x11", "windows", "cocoa"})
    if (std::strcmp(driver, name) == 0) return true;
  return false;
}

void CursorScreenPosition(int* x, int* y) {
  if (DesktopPointerAvailable()) {
    SDL_GetGlobalMouseState(x, y);
    NoteCursorScreenPosition(*x, *y);
  } else {
    LastCursorScreenPosition(x, y);
  }
}

}  // namespace internal

bool GetCursorPosition(Window handle, int* x, int* y) {
  WindowObject* window = internal::Find(handle);
  if (window == nullptr) return false;
  int sx = 0, sy = 0, ox = 0, oy = 0;
  internal::CursorScreenPosition(&sx, &sy);
  internal::ClientOrigin(*window, &ox, &oy);
  int cx = sx - ox, cy = sy - oy;
  internal::ToClient(*window, &cx, &cy);
  if (x) *x = cx;
  if (y) *y = cy;
  return true;
}

bool SetCursorPosition(Window handle, int x, int y) {
  WindowObject* window = internal::Find(handle);
  if (window == nullptr) return false;
  // No desktop reaches this far: a point beyond it is held there, which keeps the screen
  // arithmetic below inside the integers.
  constexpr int kFar = 1 << 24;
  x = std::clamp(x, -kFar, kFar);
  y = std::clamp(y, -kFar, kFar);
  int rx = x, ry = y, ox = 0, oy = 0;
  internal::FromClient(*window, &rx, &ry);
  internal::ClientOrigin(*window, &ox, &oy);
  internal::NoteCursorScreenPosition(ox + rx, oy + ry);
  if (internal::DesktopPointerAvailable()) {
    SDL_WarpMouseInWindow(window->native, rx, ry);
    return true;
  }
  // Without a desktop pointer SDL could only clamp the point into its focused window. The
  // position is remembered instead, and a move inside the window is announced as the window
  // system would announce it.
  int w = 0, h = 0;
  SDL_GetWindowSize(window->native, &w, &h);
  if (rx >= 0 && ry >= 0 && rx < w && ry < h) PushMouseMotionEvent(handle, x, y);
  return true;
}

Cursor SetCursor(Cursor cursor) {
  Cursor previous = State().current;
  State().current = cursor;
  if (internal::EnsureVideo()) Apply();
  return previous;
}

int ShowCursor(bool show) {
  State().show_count += show ? 1 : -1;
  if (internal::EnsureVideo()) Apply();
  return State().show_count;
}

}  // namespace pwindow
