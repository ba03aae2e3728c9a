#include <SDL.h>
#include <strings.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/cursor.h"
#include "platform/window/messages.h"
#include "platform/window/native.h"
#include "platform/window/window.h"
#include "platform/window/window_internal.h"

namespace pwindow {
namespace {

struct ClassRecord {
  std::string name;
  unsigned style;
  WindowProcedure procedure;
  Cursor cursor;
  std::uint16_t number;
};

struct Registry {
  std::vector<ClassRecord> classes;
  std::vector<std::unique_ptr<WindowObject>> windows;
  std::vector<std::unique_ptr<WindowObject>> dead;
  WindowObject* active = nullptr;
  std::uint16_t next_class_number = 0xC000;  // where Win32 starts its class atoms
};

// Never destroyed: a window procedure may end the process from inside a call that is still
// walking the registry.
Registry& Windows() {
  static Registry* registry = new Registry;
  return *registry;
}

ClassRecord* FindClass(const char* name) {
  if (name == nullptr) return nullptr;
  for (ClassRecord& c : Windows().classes)
    if (strcasecmp(c.name.c_str(), name) == 0) return &c;
  return nullptr;
}

WindowObject* Register(std::unique_ptr<WindowObject> window) {
  WindowObject* raw = window.get();
  Windows().windows.push_back(std::move(window));
  return raw;
}

Window CreateWithFlags(const char* class_name, const char* title, unsigned style, int x, int y,
                       int width, int height, bool full_screen) {
  ClassRecord* window_class = FindClass(class_name);
  if (window_class == nullptr || !internal::EnsureVideo()) return nullptr;
  Uint32 flags = SDL_WINDOW_OPENGL;
  flags |= (style & kStyleVisible) ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
  if (full_screen) {
    flags |= SDL_WINDOW_FULLSCREEN;
  } else {
    if (style & kStyleThickFrame) flags |= SDL_WINDOW_RESIZABLE;
    if ((style & kStylePopup) && (style & kStyleCaption) == 0) flags |= SDL_WINDOW_BORDERLESS;
  }
  // A window's pixel format is chosen when it is made: the one a 32-bit back buffer with a
  // 24-bit depth and 8-bit stencil surface has, so that graphics can draw into it directly.
  // They stay set, so that the graphics device's context (and windows made after) agree.
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  // The title is copied by SDL: the caller's text may change or go away afterwards.
  SDL_Window* native = SDL_CreateWindow(title ? title : "", x, y, std::max(width, 1),
                                        std::max(height, 1), flags);
  if (native == nullptr) return nullptr;
  auto window = std::make_unique<WindowObject>();
  window->native = native;
  window->class_name = window_class->name;
  window->procedure = window_class->procedure;
  window->cursor = window_class->cursor;
  window->style = style;
  window->client_width = width;
  window->client_height = height;
  window->full_screen = full_screen;
  window->needs_paint = (style & kStyleVisible) != 0;
  WindowObject* raw = Register(std::move(window));
  if (style & kStyleVisible) internal::SetActiveWindow(raw);
  return raw;
}

}  // namespace

namespace internal {

WindowObject* Find(Window window) {
  if (window == nullptr) return nullptr;
  for (const auto& w : Windows().windows)
    if (w.get() == window) return w.get();
  return nullptr;
}

WindowObject* FindBySdlId(Uint32 window_id) {
  if (window_id == 0) return nullptr;
  for (const auto& w : Windows().windows)
    if (SDL_GetWindowID(w->native) == window_id) return w.get();
  return nullptr;
}

WindowObject* ActiveWindow() { return Windows().active; }
void SetActiveWindow(WindowObject* window) { Windows().active = window; }
int WindowCount() { return static_cast<int>(Windows().windows.size()); }
WindowObject* WindowAt(int index) { return Windows().windows[static_cast<std::size_t>(index)].get(); }

void ClientSize(const WindowObject& window, int* width, int* height) {
  if (window.full_screen) {
    *width = window.client_width;
    *height = window.client_height;
  } else {
    SDL_GetWindowSize(window.native, width, height);
  }
}

namespace {
// Floor division, so that positions left of or above the window stay outside it.
int ScaleFloor(int value, int to, int from) {
  long long product = static_cast<long long>(value) * to;
  long long quotient = product / from;
  if ((product % from != 0) && ((product < 0) != (from < 0))) --quotient;
  return static_cast<int>(quotient);
}
}  // namespace

void ToClient(const WindowObject& window, int* x, int* y) {
  if (!window.full_screen) return;
  int real_w = 0, real_h = 0;
  SDL_GetWindowSize(window.native, &real_w, &real_h);
  if (real_w > 0 && real_w != window.client_width) *x = ScaleFloor(*x, window.client_width, real_w);
  if (real_h > 0 && real_h != window.client_height) *y = ScaleFloor(*y, window.client_height, real_h);
}

void FromClient(const WindowObject& window, int* x, int* y) {
  if (!window.full_screen) return;
  int real_w = 0, real_h = 0;
  SDL_GetWindowSize(window.native, &real_w, &real_h);
  if (window.client_width > 0 && real_w != window.client_width)
    *x = ScaleFloor(*x, real_w, window.client_width);
  if (window.client_height > 0 && real_h != window.client_height)
    *y = ScaleFloor(*y, real_h, window.client_height);
}

void ClientOrigin(const WindowObject& window, int* x, int* y) {
  SDL_GetWindowPosition(window.native, x, y);
}

long CallWindow(WindowObject& window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  if (window.procedure != nullptr) return window.procedure(&window, message, wparam, lparam);
  return DefWindowProc(&window, message, wparam, lparam);
}

}  // namespace internal

std::uint16_t RegisterWindowClass(const WindowClass& window_class) {
  if (window_class.name == nullptr || window_class.name[0] == '\0') return 0;
  if (FindClass(window_class.name) != nullptr) return 0;
  Registry& registry = Windows();
  std::uint16_t number = registry.next_class_number++;
  registry.classes.push_back(
      {window_class.name, window_class.style, window_class.procedure, window_class.cursor, number});
  return number;
}

bool UnregisterWindowClass(const char* name) {
  ClassRecord* window_class = FindClass(name);
  if (window_class == nullptr) return false;
  Registry& registry = Windows();
  for (const auto& w : registry.windows)
    if (!w->adopted && strcasecmp(w->class_name.c_str(), window_class->name.c_str()) == 0) return false;
  registry.classes.erase(registry.classes.begin() + (window_class - registry.classes.data()));
  return true;
}

Window CreateWindow(const char* class_name, const char* title, unsigned style, int x, int y,
                    int width, int height) {
  return CreateWithFlags(class_name, title, style, x, y, width, height, false);
}

Window CreateFullScreenWindow(const char* class_name, const char* title, unsigned style,
                              int width, int height) {
  return CreateWithFlags(class_name, title, style, 0, 0, width, height, true);
}

Window AdoptHostWindow(std::uintptr_t host_window) {
  if (host_window == 0) return nullptr;
  if (WindowObject* ours = internal::Find(reinterpret_cast<Window>(host_window))) return ours;
  if (!internal::EnsureVideo()) return nullptr;
  // An SDL_Window* is recognised among the windows SDL knows, without touching the pointer
  // itself (it may be a window id). SDL numbers its windows from 1.
  SDL_Window* native = nullptr;
  for (Uint32 id = 1; id <= 0xFFFF && native == nullptr; ++id) {
    SDL_Window* candidate = SDL_GetWindowFromID(id);
    if (candidate != nullptr && reinterpret_cast<std::uintptr_t>(candidate) == host_window)
      native = candidate;
  }
  if (native != nullptr) {
    if (WindowObject* known = internal::FindBySdlId(SDL_GetWindowID(native))) return known;
  } else {
    // Display-server window ids are 32-bit (X11 uses 29 bits); anything larger is neither.
    if (host_window > 0xFFFFFFFFu) return nullptr;
    native = SDL_CreateWindowFrom(reinterpret_cast<const void*>(host_window));
    if (native == nullptr) return nullptr;
  }
  auto window = std::make_unique<WindowObject>();
  window->native = native;
  window->adopted = true;
  SDL_GetWindowSize(native, &window->client_width, &window->client_height);
  return Register(std::move(window));
}

bool IsWindow(Window window) { return internal::Find(window) != nullptr; }

bool DestroyWindow(Window handle) {
  WindowObject* window = internal::Find(handle);
  if (window == nullptr || window->destroying) return false;
  window->destroying = true;
  // The procedure may end the process here; it cannot destroy the window a second time.
  internal::CallWindow(*window, WM_DESTROY, 0, 0);
  internal::DropMessagesOf(handle);
  Registry& registry = Windows();
  if (registry.active == window) registry.active = nullptr;
  SDL_DestroyWindow(window->native);
  window->native = nullptr;
  // The record is kept, so that its address never names a later window: a stale handle
  // stays dead instead of reaching someone else's window.
  auto it = std::find_if(registry.windows.begin(), registry.windows.end(),
                         [&](const auto& w) { return w.get() == window; });
  registry.dead.push_back(std::move(*it));
  registry.windows.erase(it);
  return true;
}

bool ShowWindow(Window handle, int command) {
  WindowObject* window = internal::Find(handle);
  if (window == nullptr) return false;
  bool was_visible = (SDL_GetWindowFlags(window->native) & SDL_WINDOW_SHOWN) != 0;
  if (command == kHide) {
    SDL_HideWindow(window->native);
    window->style &= ~static_cast<unsigned>(kStyleVisible);
  } else {
    SDL_ShowWindow(window->native);
    window->style |= kStyleVisible;
    if (!was_visible) window->needs_paint = true;
    internal::SetActiveWindow(window);
  }
  return was_visible;
}

bool UpdateWindow(Window handle) {
  WindowObject* window = internal::Find(handle);
  if (window == nullptr) return false;
  if (window->needs_paint) internal::CallWindow(*window, WM_PAINT, 0, 0);
  return true;
}

bool SetWindowPosition(Window handle, int x, int y, int width, int height, unsigned flags) {
  WindowObject* window = internal::Find(handle);
  if (window == nullptr) return false;
  if ((flags & kNoMove) == 0 && !window->full_screen) SDL_SetWindowPosition(window->native, x, y);
  if ((flags & kNoSize) == 0) {
    window->client_width = width;
    window->client_height = height;
    if (!window->full_screen) SDL_SetWindowSize(window->native, std::max(width, 1), std::max(height, 1));
    window->needs_paint = true;
  }
  if (flags & kShowWindow) ShowWindow(handle, kShow);
  if (flags & kHideWindow) ShowWindow(handle, kHide);
  return true;
}

bool AdjustWindowRect(Rect* rect, unsigned, bool) { return rect != nullptr; }

unsigned GetWindowStyle(Window handle) {
  WindowObject* window = internal::Find(handle);
  return window ? window->style : 0;
}

bool GetClientRect(Window handle, Rect* rect) {
  WindowObject* window = internal::Find(handle);
  if (window == nullptr || rect == nullptr) return false;
  int w = 0, h = 0;
  internal::ClientSize(*window, &w, &h);
  *rect = {0, 0, w, h};
  return true;
}

bool GetWindowRect(Window handle, Rect* rect) {
  WindowObject* window = internal::Find(handle);
  if (window == nullptr || rect == nullptr) return false;
  int x = 0, y = 0, w = 0, h = 0;
  internal::ClientOrigin(*window, &x, &y);
  SDL_GetWindowSize(window->native, &w, &h);
  *rect = {x, y, x + w, y + h};
  return true;
}

void GetScreenSize(int* width, int* height) {
  SDL_DisplayMode mode{};
  if (!internal::EnsureVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) mode.w = mode.h = 0;
  if (width) *width = mode.w;
  if (height) *height = mode.h;
}

bool ValidateRect(Window handle) {
  WindowObject* window = internal::Find(handle);
  if (window == nullptr) return false;
  window->needs_paint = false;
  return true;
}

long DefWindowProc(Window handle, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  WindowObject* window = internal::Find(handle);
  if (window == nullptr) return 0;
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(handle);
      return 0;
    case WM_PAINT:
      window->needs_paint = false;
      return 0;
    case WM_SYSKEYDOWN:
      // Alt+F4 asks the window to close, as the system menu's Close does.
      if (wparam == 0x73 && ((static_cast<std::uint32_t>(lparam) >> 29) & 1u))
        internal::CallWindow(*window, WM_CLOSE, 0, 0);
      return 0;
    case WM_SETCURSOR:
      if ((lparam & 0xFFFF) == kHitClient && window->cursor != kNoCursor) {
        SetCursor(window->cursor);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

SDL_Window* NativeWindow(Window handle) {
  WindowObject* window = internal::Find(handle);
  return window ? window->native : nullptr;
}

}  // namespace pwindow
