#include <SDL.h>

#include "platform/window/window_internal.h"

namespace pwindow::internal {

bool EnsureVideo() {
  constexpr Uint32 kSystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
  if (SDL_WasInit(kSystems) == kSystems) return true;
  // A host keeps its own Ctrl+C: SDL would otherwise turn the signal into a quit event that
  // only a pumping program ever sees.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Closing a window is that window's WM_CLOSE, nothing more.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // A host's native window must carry the graphics device's OpenGL context.
  SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, "1");
  // The click that brings a window to the front is a click, as on Windows.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_InitSubSystem(kSystems) != 0) return false;
  // No character messages are made, so no input method needs to see the keys.
  SDL_StopTextInput();
  // Load OpenGL once for the process: SDL would otherwise unload it with the last OpenGL
  // window and load it again with the next. Where there is none, windows are made without.
  SDL_GL_LoadLibrary(nullptr);
  return true;
}

}  // namespace pwindow::internal
