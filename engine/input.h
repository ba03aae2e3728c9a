// Keyboard and mouse input: counters fed by the render window's procedure as the frame pump
// dispatches messages, and the input manager that reads them and polls the cursor.
#pragma once

#include <cstdint>

#include "platform/window/window.h"

namespace pelm {

extern int KeyDownCounts[256];
extern int KeyUpCounts[256];
// [0] wheel notches (signed), [1] left, [2] right, [3] middle button presses.
extern int MouseCounters[8];
extern int LastKey;
extern int WheelAccumulator;
extern unsigned char ManualInputUpdate;

// The render window's procedure.
long WindowProc(pwindow::Window window, unsigned message, std::uintptr_t wparam,
                std::intptr_t lparam);

class InputManager {
 public:
  unsigned char hit_reported[256] = {};
  int mouse_speed_x = 0, mouse_speed_y = 0;
  float last_mouse_x = 0, last_mouse_y = 0;

  void Reset();
  int KeyHit(int scan_code);
  int KeyUp(int scan_code);
  bool UpdateMouse();
};

extern InputManager InputState;

// The virtual key a scan code maps to in the keyboard layout (0 when none).
int ScanToVirtualKey(int scan_code);
// The cursor in client coordinates of the render window, limited to the graphics mode.
void ClampedCursor(int* x, int* y);

}  // namespace pelm
