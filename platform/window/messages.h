// The message queue: input and window events become Win32-shaped messages with their Win32
// numbers. Events are read from the window system as the queue is looked at, so nothing
// arrives between two calls of PeekMessage. Mouse motion is merged: at most one WM_MOUSEMOVE
// waits at any time, holding the latest position, so a busy mouse cannot flood a pump that
// takes one message a frame. WM_PAINT is made only when nothing else waits, and it keeps
// coming until the window is validated (ValidateRect or DefWindowProc).
#pragma once

#include <cstdint>

#include "platform/window/window.h"

namespace pwindow {

enum MessageNumber : unsigned {
  WM_DESTROY = 0x0002,
  WM_PAINT = 0x000F,
  WM_CLOSE = 0x0010,
  WM_SETCURSOR = 0x0020,
  WM_KEYDOWN = 0x0100,
  WM_KEYUP = 0x0101,
  WM_SYSKEYDOWN = 0x0104,
  WM_SYSKEYUP = 0x0105,
  WM_MOUSEMOVE = 0x0200,
  WM_LBUTTONDOWN = 0x0201,
  WM_LBUTTONUP = 0x0202,
  WM_RBUTTONDOWN = 0x0204,
  WM_RBUTTONUP = 0x0205,
  WM_MBUTTONDOWN = 0x0207,
  WM_MBUTTONUP = 0x0208,
  WM_MOUSEWHEEL = 0x020A,
  WM_XBUTTONDOWN = 0x020B,
  WM_XBUTTONUP = 0x020C,
};

// Key and button flags in the wParam of mouse messages (MK_...).
enum MouseKeyFlags : unsigned {
  kMouseLeft = 0x0001,
  kMouseRight = 0x0002,
  kMouseShift = 0x0004,
  kMouseControl = 0x0008,
  kMouseMiddle = 0x0010,
  kMouseX1 = 0x0020,
  kMouseX2 = 0x0040,
};

constexpr int kWheelDelta = 120;  // one notch of the wheel
constexpr int kHitClient = 1;     // HTCLIENT, the low word of WM_SETCURSOR's lParam

enum PeekFlags : unsigned { kNoRemove = 0, kRemove = 1 };  // PM_NOREMOVE, PM_REMOVE

// Key messages: wParam is the virtual key; lParam holds the repeat count (bits 0-15), the
// scan code (16-23), the extended-key flag (24), Alt held (29), the previous key state (30)
// and the transition (31, set for releases). A press and every auto-repeat make a WM_KEYDOWN;
// with Alt held, and for Alt and F10 themselves, the messages are WM_SYSKEYDOWN/UP.
// Mouse messages: lParam holds the client x (low word) and y (high word), signed; wParam the
// MouseKeyFlags; X buttons name the button (1, 2) in wParam's high word. WM_MOUSEWHEEL: the
// signed delta in wParam's high word, 120 a notch, positive away from the user; lParam is the
// cursor in screen coordinates.
struct Message {
  Window window;
  unsigned message;
  std::uintptr_t wparam;
  std::intptr_t lparam;
  std::uint32_t time;  // TimeGetTime when the event was read
  int x, y;            // the cursor in screen coordinates then
};

// Takes at most one message for `window` (null: any window) in [first, last] (0, 0: all).
// With kRemove the message leaves the queue and, for key and button messages, the key state
// (GetKeyState) changes now. Before a mouse message over a client area is taken, WM_SETCURSOR
// goes to its window's procedure. False when no message waits.
bool PeekMessage(Message* message, Window window, unsigned first, unsigned last, unsigned flags);
// Makes no character messages; nonzero for key messages, as Win32 answers.
bool TranslateMessage(const Message* message);
// Calls the window's procedure on the calling thread and returns its result; 0 when the
// window is gone.
long DispatchMessage(const Message* message);

constexpr std::intptr_t MakeLParam(int low, int high) {
  return static_cast<std::intptr_t>(static_cast<std::uint32_t>((low & 0xFFFF) | ((high & 0xFFFF) << 16)));
}
constexpr int LowWordSigned(std::uintptr_t value) { return static_cast<std::int16_t>(value & 0xFFFF); }
constexpr int HighWordSigned(std::uintptr_t value) {
  return static_cast<std::int16_t>((value >> 16) & 0xFFFF);
}

}  // namespace pwindow
