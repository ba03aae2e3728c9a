#include "engine/input.h"

#include <algorithm>
#include <cstdlib>

#include "engine/globals.h"
#include "engine/render.h"
#include "platform/window/cursor.h"
#include "platform/window/keyboard.h"
#include "platform/window/messages.h"

namespace pelm {

int KeyDownCounts[256];
int KeyUpCounts[256];
int MouseCounters[8];
int LastKey;
int WheelAccumulator;
unsigned char ManualInputUpdate;
InputManager InputState;

namespace {

bool Held(int virtual_key) { return pwindow::GetKeyState(virtual_key) < 0; }

}  // namespace

int ScanToVirtualKey(int scan_code) {
  if (scan_code < 0) return 0;
  return static_cast<int>(
      pwindow::MapVirtualKey(static_cast<unsigned>(scan_code), pwindow::kScanCodeToVirtualKey));
}

long WindowProc(pwindow::Window window, unsigned message, std::uintptr_t wparam,
                std::intptr_t lparam) {
  switch (message) {
    case pwindow::WM_DESTROY:
    case pwindow::WM_CLOSE:
      std::exit(0);
    case pwindow::WM_PAINT:
      pwindow::ValidateRect(window);
      return 0;
    case pwindow::WM_SETCURSOR:
      return 0;
    case pwindow::WM_KEYDOWN:
      // Virtual keys are below 256; anything else is not a key the counters can hold.
      if (wparam < 256) {
        KeyDownCounts[wparam] += 1;
        LastKey = static_cast<int>(wparam);
      }
      return 0;
    case pwindow::WM_KEYUP:
      if (wparam < 256) KeyUpCounts[wparam] += 1;
      return 0;
    case pwindow::WM_LBUTTONDOWN:
      MouseCounters[1] += 1;
      return 0;
    case pwindow::WM_RBUTTONDOWN:
      MouseCounters[2] += 1;
      return 0;
    case pwindow::WM_MBUTTONDOWN:
      MouseCounters[3] += 1;
      return 0;
    case pwindow::WM_MOUSEWHEEL: {
      int notches = pwindow::HighWordSigned(wparam) / pwindow::kWheelDelta;
      MouseCounters[0] += notches;
      WheelAccumulator += notches;
      return 0;
    }
    default:
      return pwindow::DefWindowProc(window, message, wparam, lparam);
  }
}

void InputManager::Reset() {
  for (unsigned char& hit : hit_reported) hit = 0;
  for (int& count : KeyDownCounts) count = 0;
}

int InputManager::KeyHit(int scan_code) {
  if (scan_code < 0 || scan_code > 255) return 0;
  int vk = ScanToVirtualKey(scan_code);
  // Re-arm once the release has been seen and the key is really up: a release counted before
  // a later press that is still held must not let that press be reported a second time.
  if (KeyUpCounts[vk] > 0 && hit_reported[scan_code] == 1 && !Held(vk)) {
    hit_reported[scan_code] = 0;
    KeyDownCounts[vk] = 0;
    KeyUpCounts[vk] = 0;
  }
  if (KeyDownCounts[vk] > 0 && hit_reported[scan_code] == 0) {
    hit_reported[scan_code] = 1;
    return KeyDownCounts[vk];
  }
  return 0;
}

int InputManager::KeyUp(int scan_code) {
  if (scan_code < 0 || scan_code > 255) return 0;
  int vk = ScanToVirtualKey(scan_code);
  if (KeyDownCounts[vk] > 0 && !Held(vk)) {
    hit_reported[scan_code] = 1;
    return KeyDownCounts[vk];
  }
  return 0;
}

void ClampedCursor(int* x, int* y) {
  int px = 0, py = 0;
  pwindow::GetCursorPosition(MainWindow, &px, &py);
  int width = RenderInstance.width, height = RenderInstance.height;
  if (px < 0) px = 0;
  if (py < 0) py = 0;
  if (px >= width) px = width - 1;
  if (py >= height) py = height - 1;
  *x = px;
  *y = py;
}

bool InputManager::UpdateMouse() {
  int x, y;
  ClampedCursor(&x, &y);
  // The host may have put the mouse anywhere (pMoveMouse): a move from the far end of the
  // integers is the largest speed there is.
  auto speed = [](int now, float last) {
    return static_cast<int>(std::clamp(double(now) - double(last), -2147483648.0, 2147483647.0));
  };
  mouse_speed_x = speed(x, last_mouse_x);
  mouse_speed_y = speed(y, last_mouse_y);
  last_mouse_x = static_cast<float>(x);
  last_mouse_y = static_cast<float>(y);
  return true;
}

}  // namespace pelm
