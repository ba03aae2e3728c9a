// Window classes and windows, shaped like their Win32 counterparts: a class names a window
// procedure, a window belongs to a class, and the procedure sees every message the queue
// dispatches to it (messages.h). Everything here runs on the thread that owns the windows.
//
// A window's size is its client size: frames and title bars belong to the window manager and
// lie outside it, so AdjustWindowRect leaves a rectangle as it is and a window created or
// sized at w x h has a client area of exactly w x h.
#pragma once

#include <cstdint>

namespace pwindow {

// An opaque window handle; null is none.
using Window = struct WindowObject*;

// The window procedure: (window, message, wParam, lParam) -> result.
using WindowProcedure = long (*)(Window window, unsigned message, std::uintptr_t wparam,
                                 std::intptr_t lparam);

// The cursor a class shows over its windows; kNoCursor hides it.
enum Cursor : int { kNoCursor = 0, kArrowCursor = 1 };

enum ClassStyle : unsigned {
  kClassVerticalRedraw = 0x0001,    // CS_VREDRAW
  kClassHorizontalRedraw = 0x0002,  // CS_HREDRAW
  kClassSaveBits = 0x0800,          // CS_SAVEBITS
};

enum WindowStyle : unsigned {
  kStyleOverlapped = 0x00000000,        // WS_OVERLAPPED
  kStyleThickFrame = 0x00040000,        // WS_THICKFRAME: the user may resize the window
  kStyleCaption = 0x00C00000,           // WS_CAPTION
  kStyleOverlappedWindow = 0x00CF0000,  // WS_OVERLAPPEDWINDOW
  kStyleVisible = 0x10000000,           // WS_VISIBLE
  kStylePopup = 0x80000000,             // WS_POPUP
};

enum ShowCommand : int { kHide = 0, kShow = 5 };  // SW_HIDE, SW_SHOW

enum WindowPositionFlags : unsigned {
  kNoSize = 0x0001,      // SWP_NOSIZE
  kNoMove = 0x0002,      // SWP_NOMOVE
  kNoZOrder = 0x0004,    // SWP_NOZORDER
  kShowWindow = 0x0040,  // SWP_SHOWWINDOW
  kHideWindow = 0x0080,  // SWP_HIDEWINDOW
};

struct Rect {
  int left, top, right, bottom;  // right and bottom exclusive
};

struct WindowClass {
  const char* name;  // compared without regard to ASCII case, as Win32 does
  unsigned style;
  WindowProcedure procedure;  // null: every message goes to DefWindowProc
  Cursor cursor;
};

// Registers a class. Returns a nonzero class number, or 0 when a class of that name exists
// already (or the name or procedure is missing).
std::uint16_t RegisterWindowClass(const WindowClass& window_class);
// Removes a class that no window uses any more; false otherwise.
bool UnregisterWindowClass(const char* name);

// A window at (x, y) of width x height client pixels, hidden unless the style has
// kStyleVisible, resizable when it has kStyleThickFrame, without decorations when it is a
// kStylePopup without kStyleCaption. The title is copied now. Every
// window can carry an OpenGL context. Null when the class is unknown or the window system
// refuses (no display).
Window CreateWindow(const char* class_name, const char* title, unsigned style, int x, int y,
                    int width, int height);
// A full-screen window of width x height (the display mode nearest to it). Client coordinates
// (messages, cursor) are pixels of width x height even when the display's mode differs.
Window CreateFullScreenWindow(const char* class_name, const char* title, unsigned style,
                              int width, int height);

// Wraps a window the host made; it has no class and no procedure (its messages go to
// DefWindowProc). `host_window` is either an SDL_Window* the host created with the same SDL
// library (give it SDL_WINDOW_OPENGL for drawing), or the display server's window id (an X11
// Window). Null when neither works. Adopting the same window again gives the same handle.
// DestroyWindow destroys an adopted SDL_Window* as it destroys any window; of a display
// server's window only the wrapper goes (SDL cannot destroy a window it did not make).
Window AdoptHostWindow(std::uintptr_t host_window);

// Sends WM_DESTROY to the window's procedure, then destroys it. False for an unknown handle.
bool DestroyWindow(Window window);
// True when the handle names a live window.
bool IsWindow(Window window);

// Returns whether the window was visible before.
bool ShowWindow(Window window, int command);
// Sends WM_PAINT to the procedure at once when the window needs painting.
bool UpdateWindow(Window window);
bool SetWindowPosition(Window window, int x, int y, int width, int height, unsigned flags);
// Leaves `rect` as it is (see the top of this file); always true.
bool AdjustWindowRect(Rect* rect, unsigned style, bool has_menu);
unsigned GetWindowStyle(Window window);
// (0, 0, client width, client height); false for an unknown handle.
bool GetClientRect(Window window, Rect* rect);
// The window's client rectangle in screen coordinates.
bool GetWindowRect(Window window, Rect* rect);
// The size of the primary display (SM_CXSCREEN, SM_CYSCREEN).
void GetScreenSize(int* width, int* height);

// Marks the whole client area painted: WM_PAINT stops until the window needs painting again.
bool ValidateRect(Window window);
// The default handling: WM_CLOSE destroys the window, WM_PAINT validates it, WM_SETCURSOR over
// the client area sets the class cursor, Alt+F4 (WM_SYSKEYDOWN) sends WM_CLOSE; everything
// else returns 0.
long DefWindowProc(Window window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam);

}  // namespace pwindow
