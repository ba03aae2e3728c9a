// Keyboard and mouse.
#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/input.h"
#include "pelm3d.h"
#include "platform/window/clock.h"
#include "platform/window/cursor.h"
#include "platform/window/keyboard.h"
#include "platform/window/messages.h"

using namespace pelm;

extern "C" {

PELM_API int pKeyDown(int scan_code) {
  return pwindow::GetKeyState(ScanToVirtualKey(scan_code)) < 0 ? 1 : 0;
}

PELM_API int pKeyHit(int scan_code) { return InputState.KeyHit(scan_code); }

PELM_API int pKeyUp(int scan_code) { return InputState.KeyUp(scan_code); }

PELM_API int pGetKey(void) { return LastKey; }

PELM_API int pWaitKey(void) {
  NeedGraphics();
  for (;;) {
    pwindow::Sleep(10);
    // The key state follows the messages taken from the queue, so the wait takes them: the
    // render window's procedure counts them and ends the process on a close request.
    pwindow::Message message;
    while (pwindow::PeekMessage(&message, nullptr, 0, 0, pwindow::kRemove)) {
      pwindow::TranslateMessage(&message);
      pwindow::DispatchMessage(&message);
    }
    bool held = false;
    for (int scan = 0; scan < 256 && !held; ++scan)
      held = pwindow::GetKeyState(ScanToVirtualKey(scan)) < 0;
    LastKey = 0;
    if (held) return 1;
  }
}

PELM_API int pMouseDown(int button) {
  int vk = button == 3 ? pwindow::VK_MBUTTON : button;
  return pwindow::GetKeyState(vk) < 0 ? 1 : 0;
}

PELM_API int pMouseHit(int button) {
  if (button < 0 || button > 7) return 0;
  int count = MouseCounters[button];
  MouseCounters[button] = 0;
  return count;
}

PELM_API int pMouseX(void) {
  int x, y;
  ClampedCursor(&x, &y);
  return x;
}

PELM_API int pMouseY(void) {
  int x, y;
  ClampedCursor(&x, &y);
  return y;
}

PELM_API int pMouseZ(void) { return MouseCounters[0]; }
PELM_API int pMouseXSpeed(void) { return InputState.mouse_speed_x; }
PELM_API int pMouseYSpeed(void) { return InputState.mouse_speed_y; }
PELM_API int pMouseZSpeed(void) { return WheelAccumulator; }

PELM_API int pMoveMouse(int x, int y) {
  InputState.last_mouse_x = static_cast<float>(x);
  InputState.last_mouse_y = static_cast<float>(y);
  return pwindow::SetCursorPosition(MainWindow, x, y) ? 1 : 0;
}

PELM_API void pUpdateIM(void) {
  ManualInputUpdate = 1;
  LastKey = 0;
  InputState.UpdateMouse();
}

}  // extern "C"
