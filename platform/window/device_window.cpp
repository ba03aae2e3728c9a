#include "platform/window/device_window.h"

#include "platform/window/native.h"

namespace pwindow {

void* DeviceWindowHandle(Window window) { return NativeWindow(window); }

}  // namespace pwindow
