#include "platform/window/messagebox.h"
#include "platform/window/window_internal.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pwindow {
namespace {

// A box can only be shown where a display exists; the offscreen and dummy drivers have none.
bool DisplayAvailable() {
  const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
  if (driver == nullptr) driver = std::getenv("SDL_VIDEODRIVER");
  if (driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
    return false;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// A box shown while a window covers the screen would sit behind it, leaving the user with a
// frozen picture and no way to answer: every full-screen window becomes a window again, and
// the box belongs to the active one, so that it is raised over it.
SDL_Window* ParentForBox() {
  internal::ForEachWindow([](WindowObject& window) {
    if (!window.full_screen) return;
    SDL_SetWindowFullscreen(window.native, 0);
    window.full_screen = false;
  });
  WindowObject* active = internal::ActiveWindow();
  return active != nullptr ? active->native : nullptr;
}

}  // namespace

int ShowMessageBox(const char* text, const char* caption, unsigned style) {
  std::fprintf(stderr, "%s\n%s\n", caption ? caption : "", text ? text : "");
  std::fflush(stderr);
  SDL_Window* parent = ParentForBox();
  if (DisplayAvailable()) {
    Uint32 flags = (style & kIconHand) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    SDL_ShowSimpleMessageBox(flags, caption ? caption : "", text ? text : "", parent);
  }
  return 1;
}

}  // namespace pwindow
