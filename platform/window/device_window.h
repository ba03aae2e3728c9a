// The handle the graphics device takes for a window, without the window system's headers.
#pragma once

#include "platform/window/window.h"

namespace pwindow {

// What the device's creation expects as its window (the window system's own window); null
// for an unknown handle.
void* DeviceWindowHandle(Window window);

}  // namespace pwindow
