// What the window module's files share. SDL appears here and in the .cpp files only.
#pragma once

#include <SDL.h>

#include <string>

#include "platform/window/messages.h"
#include "platform/window/window.h"

namespace pwindow {

struct WindowObject {
  SDL_Window* native = nullptr;
  bool adopted = false;  // a host's window: no class, no procedure
  std::string class_name;
  WindowProcedure procedure = nullptr;
  Cursor cursor = kNoCursor;
  unsigned style = 0;
  // Client size as the engine sees it; a full-screen window keeps it even when the display's
  // mode makes the real window larger, and its coordinates are scaled to it.
  int client_width = 0;
  int client_height = 0;
  bool full_screen = false;
  bool needs_paint = false;
  bool destroying = false;
};

namespace internal {

// Starts SDL's video and events on first use. False when there is no video at all.
bool EnsureVideo();

// The live window of a handle, or null.
WindowObject* Find(Window window);
// The window SDL knows by this id, or null.
WindowObject* FindBySdlId(Uint32 window_id);
// The window keyboard input goes to when an event names none: the last one shown or focused.
WindowObject* ActiveWindow();
void SetActiveWindow(WindowObject* window);
int WindowCount();
WindowObject* WindowAt(int index);

// Real window pixels <-> client coordinates.
void ToClient(const WindowObject& window, int* x, int* y);
void FromClient(const WindowObject& window, int* x, int* y);
// The window's client origin in screen coordinates.
void ClientOrigin(const WindowObject& window, int* x, int* y);

// The pointer in screen coordinates as last reported by events or moves; for window systems
// that cannot be asked directly.
void NoteCursorScreenPosition(int x, int y);
void LastCursorScreenPosition(int* x, int* y);
// True when SDL can tell where the pointer is on the whole desktop.
bool DesktopPointerAvailable();
void CursorScreenPosition(int* x, int* y);

// Queue hooks for windows that go away: forget their waiting messages.
void DropMessagesOf(Window window);
// The key state follows each key or button message as it is taken from the queue.
void UpdateKeyState(const Message& taken);
// The window's procedure, or DefWindowProc when it has none. The window may be gone after.
long CallWindow(WindowObject& window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam);
// The client size: the real one, or the full-screen size the engine asked for.
void ClientSize(const WindowObject& window, int* width, int* height);

// Calls f for every live window, in creation order.
template <class F> void ForEachWindow(F&& f) {
  for (int i = 0; i < WindowCount(); ++i) f(*WindowAt(i));
}

}  // namespace internal
}  // namespace pwindow
