#include "platform/window/keymap.h"

#include <iterator>

#include "platform/window/keyboard.h"

namespace pwindow::internal {
namespace {

constexpr unsigned kExtended = 0xE000;

// The US layout. Rows without the 0xE0 prefix come first where a virtual key has two keys, so
// that the virtual-key lookup answers the main block's code.
constexpr KeyInfo kKeys[] = {
    {0x01, SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0, 0},
    {0x02, SDL_SCANCODE_1, '1', 0, 0},
    {0x03, SDL_SCANCODE_2, '2', 0, 0},
    {0x04, SDL_SCANCODE_3, '3', 0, 0},
    {0x05, SDL_SCANCODE_4, '4', 0, 0},
    {0x06, SDL_SCANCODE_5, '5', 0, 0},
    {0x07, SDL_SCANCODE_6, '6', 0, 0},
    {0x08, SDL_SCANCODE_7, '7', 0, 0},
    {0x09, SDL_SCANCODE_8, '8', 0, 0},
    {0x0A, SDL_SCANCODE_9, '9', 0, 0},
    {0x0B, SDL_SCANCODE_0, '0', 0, 0},
    {0x0C, SDL_SCANCODE_MINUS, VK_OEM_MINUS, 0, 0},
    {0x0D, SDL_SCANCODE_EQUALS, VK_OEM_PLUS, 0, 0},
    {0x0E, SDL_SCANCODE_BACKSPACE, VK_BACK, 0, 0},
    {0x0F, SDL_SCANCODE_TAB, VK_TAB, 0, 0},
    {0x10, SDL_SCANCODE_Q, 'Q', 0, 0},
    {0x11, SDL_SCANCODE_W, 'W', 0, 0},
    {0x12, SDL_SCANCODE_E, 'E', 0, 0},
    {0x13, SDL_SCANCODE_R, 'R', 0, 0},
    {0x14, SDL_SCANCODE_T, 'T', 0, 0},
    {0x15, SDL_SCANCODE_Y, 'Y', 0, 0},
    {0x16, SDL_SCANCODE_U, 'U', 0, 0},
    {0x17, SDL_SCANCODE_I, 'I', 0, 0},
    {0x18, SDL_SCANCODE_O, 'O', 0, 0},
    {0x19, SDL_SCANCODE_P, 'P', 0, 0},
    {0x1A, SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, 0, 0},
    {0x1B, SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, 0, 0},
    {0x1C, SDL_SCANCODE_RETURN, VK_RETURN, 0, 0},
    {0x1D, SDL_SCANCODE_LCTRL, VK_CONTROL, 0, VK_LCONTROL},
    {0x1E, SDL_SCANCODE_A, 'A', 0, 0},
    {0x1F, SDL_SCANCODE_S, 'S', 0, 0},
    {0x20, SDL_SCANCODE_D, 'D', 0, 0},
    {0x21, SDL_SCANCODE_F, 'F', 0, 0},
    {0x22, SDL_SCANCODE_G, 'G', 0, 0},
    {0x23, SDL_SCANCODE_H, 'H', 0, 0},
    {0x24, SDL_SCANCODE_J, 'J', 0, 0},
    {0x25, SDL_SCANCODE_K, 'K', 0, 0},
    {0x26, SDL_SCANCODE_L, 'L', 0, 0},
    {0x27, SDL_SCANCODE_SEMICOLON, VK_OEM_1, 0, 0},
    {0x28, SDL_SCANCODE_APOSTROPHE, VK_OEM_7, 0, 0},
    {0x29, SDL_SCANCODE_GRAVE, VK_OEM_3, 0, 0},
    {0x2A, SDL_SCANCODE_LSHIFT, VK_SHIFT, 0, VK_LSHIFT},
    {0x2B, SDL_SCANCODE_BACKSLASH, VK_OEM_5, 0, 0},
    {0x2C, SDL_SCANCODE_Z, 'Z', 0, 0},
    {0x2D, SDL_SCANCODE_X, 'X', 0, 0},
    {0x2E, SDL_SCANCODE_C, 'C', 0, 0},
    {0x2F, SDL_SCANCODE_V, 'V', 0, 0},
    {0x30, SDL_SCANCODE_B, 'B', 0, 0},
    {0x31, SDL_SCANCODE_N, 'N', 0, 0},
    {0x32, SDL_SCANCODE_M, 'M', 0, 0},
    {0x33, SDL_SCANCODE_COMMA, VK_OEM_COMMA, 0, 0},
    {0x34, SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 0, 0},
    {0x35, SDL_SCANCODE_SLASH, VK_OEM_2, 0, 0},
    {0x36, SDL_SCANCODE_RSHIFT, VK_SHIFT, 0, VK_RSHIFT},
    {0x37, SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0, 0},
    {0x38, SDL_SCANCODE_LALT, VK_MENU, 0, VK_LMENU},
    {0x39, SDL_SCANCODE_SPACE, VK_SPACE, 0, 0},
    {0x3A, SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0, 0},
    {0x3B, SDL_SCANCODE_F1, VK_F1, 0, 0},
    {0x3C, SDL_SCANCODE_F2, VK_F1 + 1, 0, 0},
    {0x3D, SDL_SCANCODE_F3, VK_F1 + 2, 0, 0},
    {0x3E, SDL_SCANCODE_F4, VK_F1 + 3, 0, 0},
    {0x3F, SDL_SCANCODE_F5, VK_F1 + 4, 0, 0},
    {0x40, SDL_SCANCODE_F6, VK_F1 + 5, 0, 0},
    {0x41, SDL_SCANCODE_F7, VK_F1 + 6, 0, 0},
    {0x42, SDL_SCANCODE_F8, VK_F1 + 7, 0, 0},
    {0x43, SDL_SCANCODE_F9, VK_F1 + 8, 0, 0},
    {0x44, SDL_SCANCODE_F10, VK_F10, 0, 0},
    {0x45, SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, 0, 0},
    {0x46, SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0, 0},
    // The numpad: navigation keys with NumLock off, digits with it on.
    {0x47, SDL_SCANCODE_KP_7, VK_HOME, VK_NUMPAD0 + 7, 0},
    {0x48, SDL_SCANCODE_KP_8, VK_UP, VK_NUMPAD0 + 8, 0},
    {0x49, SDL_SCANCODE_KP_9, VK_PRIOR, VK_NUMPAD0 + 9, 0},
    {0x4A, SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0, 0},
    {0x4B, SDL_SCANCODE_KP_4, VK_LEFT, VK_NUMPAD0 + 4, 0},
    {0x4C, SDL_SCANCODE_KP_5, VK_CLEAR, VK_NUMPAD0 + 5, 0},
    {0x4D, SDL_SCANCODE_KP_6, VK_RIGHT, VK_NUMPAD0 + 6, 0},
    {0x4E, SDL_SCANCODE_KP_PLUS, VK_ADD, 0, 0},
    {0x4F, SDL_SCANCODE_KP_1, VK_END, VK_NUMPAD0 + 1, 0},
    {0x50, SDL_SCANCODE_KP_2, VK_DOWN, VK_NUMPAD0 + 2, 0},
    {0x51, SDL_SCANCODE_KP_3, VK_NEXT, VK_NUMPAD0 + 3, 0},
    {0x52, SDL_SCANCODE_KP_0, VK_INSERT, VK_NUMPAD0, 0},
    {0x53, SDL_SCANCODE_KP_PERIOD, VK_DELETE, VK_DECIMAL, 0},
    {0x56, SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, 0, 0},
    {0x57, SDL_SCANCODE_F11, VK_F11, 0, 0},
    {0x58, SDL_SCANCODE_F12, VK_F12, 0, 0},
    {0x64, SDL_SCANCODE_F13, VK_F13, 0, 0},
    {0x65, SDL_SCANCODE_F14, VK_F13 + 1, 0, 0},
    {0x66, SDL_SCANCODE_F15, VK_F13 + 2, 0, 0},
    {0x67, SDL_SCANCODE_F16, VK_F13 + 3, 0, 0},
    {0x68, SDL_SCANCODE_F17, VK_F13 + 4, 0, 0},
    {0x69, SDL_SCANCODE_F18, VK_F13 + 5, 0, 0},
    {0x6A, SDL_SCANCODE_F19, VK_F13 + 6, 0, 0},
    {0x6B, SDL_SCANCODE_F20, VK_F13 + 7, 0, 0},
    {0x6C, SDL_SCANCODE_F21, VK_F13 + 8, 0, 0},
    {0x6D, SDL_SCANCODE_F22, VK_F13 + 9, 0, 0},
    {0x6E, SDL_SCANCODE_F23, VK_F13 + 10, 0, 0},
    {0x76, SDL_SCANCODE_F24, VK_F13 + 11, 0, 0},
    // Keys sent with the 0xE0 prefix.
    {kExtended | 0x1C, SDL_SCANCODE_KP_ENTER, VK_RETURN, 0, 0},
    {kExtended | 0x1D, SDL_SCANCODE_RCTRL, VK_CONTROL, 0, VK_RCONTROL},
    {kExtended | 0x35, SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0, 0},
    {kExtended | 0x37, SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, 0, 0},
    {kExtended | 0x38, SDL_SCANCODE_RALT, VK_MENU, 0, VK_RMENU},
    {kExtended | 0x47, SDL_SCANCODE_HOME, VK_HOME, 0, 0},
    {kExtended | 0x48, SDL_SCANCODE_UP, VK_UP, 0, 0},
    {kExtended | 0x49, SDL_SCANCODE_PAGEUP, VK_PRIOR, 0, 0},
    {kExtended | 0x4B, SDL_SCANCODE_LEFT, VK_LEFT, 0, 0},
    {kExtended | 0x4D, SDL_SCANCODE_RIGHT, VK_RIGHT, 0, 0},
    {kExtended | 0x4F, SDL_SCANCODE_END, VK_END, 0, 0},
    {kExtended | 0x50, SDL_SCANCODE_DOWN, VK_DOWN, 0, 0},
    {kExtended | 0x51, SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0, 0},
    {kExtended | 0x52, SDL_SCANCODE_INSERT, VK_INSERT, 0, 0},
    {kExtended | 0x53, SDL_SCANCODE_DELETE, VK_DELETE, 0, 0},
    {kExtended | 0x5B, SDL_SCANCODE_LGUI, VK_LWIN, 0, 0},
    {kExtended | 0x5C, SDL_SCANCODE_RGUI, VK_RWIN, 0, 0},
    {kExtended | 0x5D, SDL_SCANCODE_APPLICATION, VK_APPS, 0, 0},
    // Pause sends E1 1D 45; it is named by its first code after the prefix.
    {0xE100 | 0x1D, SDL_SCANCODE_PAUSE, VK_PAUSE, 0, 0},
};

}  // namespace

const KeyInfo* KeyFromSdl(SDL_Scancode sdl) {
  for (const KeyInfo& key : kKeys)
    if (key.sdl == sdl) return &key;
  return nullptr;
}

const KeyInfo* KeyFromScanCode(unsigned scan_code) {
  if (scan_code == 0) return nullptr;
  for (const KeyInfo& key : kKeys)
    if (key.scan_code == scan_code) return &key;
  return nullptr;
}

const KeyInfo* KeyFromVirtualKey(int virtual_key) {
  if (virtual_key <= 0) return nullptr;
  for (const KeyInfo& key : kKeys)
    if (key.virtual_key == virtual_key || key.numlock_virtual_key == virtual_key ||
        key.sided_virtual_key == virtual_key)
      return &key;
  return nullptr;
}

}  // namespace pwindow::internal

namespace pwindow {

unsigned MapVirtualKey(unsigned code, unsigned type) {
  using internal::KeyFromScanCode;
  switch (type) {
    case kVirtualKeyToScanCode: {
      const internal::KeyInfo* key = internal::KeyFromVirtualKey(static_cast<int>(code));
      return key ? (key->scan_code & 0xFF) : 0;
    }
    case kScanCodeToVirtualKey: {
      // A single byte only: the prefixed codes (and 0x80 and up, the release codes of set 1)
      // map to nothing.
      if (code >= 0x80) return 0;
      const internal::KeyInfo* key = KeyFromScanCode(code);
      return key ? static_cast<unsigned>(key->virtual_key) : 0;
    }
    case kScanCodeToVirtualKeyEx: {
      if (code >= 0x80 && (code & 0xFF00) != 0xE000) return 0;
      const internal::KeyInfo* key = KeyFromScanCode(code);
      if (key == nullptr) return 0;
      return static_cast<unsigned>(key->sided_virtual_key ? key->sided_virtual_key : key->virtual_key);
    }
    default:
      return 0;
  }
}

}  // namespace pwindow
