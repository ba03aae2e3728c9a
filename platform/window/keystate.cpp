#include <array>
#include <cstdint>

#include "platform/window/keyboard.h"
#include "platform/window/messages.h"
#include "platform/window/window_internal.h"

namespace pwindow {
namespace {

constexpr std::uint8_t kHeld = 0x80;
constexpr std::uint8_t kToggled = 0x01;

std::array<std::uint8_t, 256>& States() {
  static std::array<std::uint8_t, 256> states{};
  return states;
}

void Set(int vk, bool held) {
  std::uint8_t& s = States()[static_cast<std::size_t>(vk)];
  if (held && (s & kHeld) == 0) s ^= kToggled;
  s = static_cast<std::uint8_t>(held ? (s | kHeld) : (s & ~kHeld));
}

bool Held(int vk) { return (States()[static_cast<std::size_t>(vk)] & kHeld) != 0; }

// Shift, Control and Alt are held while either of their keys is.
void SetModifier(int generic, int left, int right, bool is_right, bool held) {
  Set(is_right ? right : left, held);
  Set(generic, Held(left) || Held(right));
}

}  // namespace

namespace internal {

void UpdateKeyState(const Message& m) {
  switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      bool held = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
      int vk = static_cast<int>(m.wparam & 0xFF);
      auto lparam = static_cast<std::uint32_t>(m.lparam);
      bool extended = (lparam >> 24) & 1u;
      unsigned scan = (lparam >> 16) & 0xFFu;
      if (vk == VK_SHIFT)
        SetModifier(VK_SHIFT, VK_LSHIFT, VK_RSHIFT, scan == 0x36, held);
      else if (vk == VK_CONTROL)
        SetModifier(VK_CONTROL, VK_LCONTROL, VK_RCONTROL, extended, held);
      else if (vk == VK_MENU)
        SetModifier(VK_MENU, VK_LMENU, VK_RMENU, extended, held);
      else if (vk != 0)
        Set(vk, held);
      break;
    }
    case WM_LBUTTONDOWN: Set(VK_LBUTTON, true); break;
    case WM_LBUTTONUP: Set(VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN: Set(VK_RBUTTON, true); break;
    case WM_RBUTTONUP: Set(VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN: Set(VK_MBUTTON, true); break;
    case WM_MBUTTONUP: Set(VK_MBUTTON, false); break;
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
      Set(HighWordSigned(m.wparam) == 2 ? VK_XBUTTON2 : VK_XBUTTON1, m.message == WM_XBUTTONDOWN);
      break;
    default:
      break;
  }
}

}  // namespace internal

short GetKeyState(int virtual_key) {
  if (virtual_key < 1 || virtual_key > 255) return 0;
  // Sign-extended from the state byte, as Win32 gives it: held keys read negative.
  return static_cast<short>(static_cast<std::int8_t>(States()[static_cast<std::size_t>(virtual_key)]));
}

}  // namespace pwindow
