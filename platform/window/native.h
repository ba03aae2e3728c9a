// The SDL window behind a window handle, for the other platform modules (the graphics device
// makes its OpenGL context on it). The engine never includes this header.
#pragma once

#include <SDL.h>

#include "platform/window/window.h"

namespace pwindow {

// Null for an unknown handle.
SDL_Window* NativeWindow(Window window);

}  // namespace pwindow
