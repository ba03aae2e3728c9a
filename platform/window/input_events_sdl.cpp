#include <SDL.h>

#include "platform/window/input_events.h"
#include "platform/window/keymap.h"
#include "platform/window/window_internal.h"

namespace pwindow {
namespace {

bool Push(SDL_Event& event) { return SDL_PushEvent(&event) == 1; }

// The SDL id of a live window, or 0.
Uint32 IdOf(Window handle, WindowObject** found = nullptr) {
  WindowObject* window = internal::Find(handle);
  if (found) *found = window;
  return window ? SDL_GetWindowID(window->native) : 0;
}

}  // namespace

bool PushKeyEvent(Window window, unsigned scan_code, bool pressed, bool repeat) {
  const internal::KeyInfo* key = internal::KeyFromScanCode(scan_code);
  Uint32 id = IdOf(window);
  if (key == nullptr || id == 0) return false;
  SDL_Event event{};
  event.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.windowID = id;
  event.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym.scancode = key->sdl;
  event.key.keysym.sym = SDL_GetKeyFromScancode(key->sdl);
  event.key.keysym.mod = static_cast<Uint16>(SDL_GetModState());
  return Push(event);
}

bool PushMouseButtonEvent(Window window, MouseButton button, bool pressed, int x, int y) {
  WindowObject* target = nullptr;
  Uint32 id = IdOf(window, &target);
  if (id == 0) return false;
  static constexpr Uint8 kButtons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE,
                                       SDL_BUTTON_X1, SDL_BUTTON_X2};
  internal::FromClient(*target, &x, &y);
  SDL_Event event{};
  event.type = pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.windowID = id;
  event.button.button = kButtons[static_cast<int>(button)];
  event.button.state = pressed ? SDL_PRESSED : SDL_RELEASED;
  event.button.clicks = 1;
  event.button.x = x;
  event.button.y = y;
  return Push(event);
}

bool PushMouseMotionEvent(Window window, int x, int y) {
  WindowObject* target = nullptr;
  Uint32 id = IdOf(window, &target);
  if (id == 0) return false;
  internal::FromClient(*target, &x, &y);
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.windowID = id;
  event.motion.x = x;
  event.motion.y = y;
  return Push(event);
}

bool PushMouseWheelEvent(Window window, int notches) {
  Uint32 id = IdOf(window);
  if (id == 0) return false;
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.windowID = id;
  event.wheel.y = notches;
  event.wheel.preciseY = static_cast<float>(notches);
  event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  return Push(event);
}

namespace {
bool PushWindowEvent(Window window, Uint8 what) {
  Uint32 id = IdOf(window);
  if (id == 0) return false;
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = id;
  event.window.event = what;
  return Push(event);
}
}  // namespace

bool PushCloseEvent(Window window) { return PushWindowEvent(window, SDL_WINDOWEVENT_CLOSE); }
bool PushExposeEvent(Window window) { return PushWindowEvent(window, SDL_WINDOWEVENT_EXPOSED); }

}  // namespace pwindow
