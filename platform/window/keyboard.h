// Key state and the keyboard layout. Keys are named three ways: PC set-1 scan codes (Escape 1,
// Q 16 ... Space 57; keys sent with the 0xE0 prefix written 0xE000 | code), Win32 virtual-key
// codes, and the window system's own codes (internal). One table, that of the US layout,
// answers every direction.
#pragma once

#include <cstdint>

namespace pwindow {

// Win32 virtual-key codes. Letters and digits are their upper-case ASCII codes ('A', '0').
enum VirtualKey : int {
  VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_MBUTTON = 0x04, VK_XBUTTON1 = 0x05, VK_XBUTTON2 = 0x06,
  VK_BACK = 0x08, VK_TAB = 0x09, VK_CLEAR = 0x0C, VK_RETURN = 0x0D,
  VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14,
  VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23,
  VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28,
  VK_SNAPSHOT = 0x2C, VK_INSERT = 0x2D, VK_DELETE = 0x2E,
  VK_LWIN = 0x5B, VK_RWIN = 0x5C, VK_APPS = 0x5D,
  VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E,
  VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_F10 = 0x79, VK_F11 = 0x7A, VK_F12 = 0x7B, VK_F13 = 0x7C,
  VK_NUMLOCK = 0x90, VK_SCROLL = 0x91,
  VK_LSHIFT = 0xA0, VK_RSHIFT = 0xA1, VK_LCONTROL = 0xA2, VK_RCONTROL = 0xA3, VK_LMENU = 0xA4,
  VK_RMENU = 0xA5,
  VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD,
  VK_OEM_PERIOD = 0xBE, VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB, VK_OEM_5 = 0xDC,
  VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE, VK_OEM_102 = 0xE2,
};

// Bit 15 (the value is negative) while the key is held, bit 0 toggled by each press, as of
// the last key or button message taken from the queue (not as the hardware is now). Mouse
// buttons are keys VK_LBUTTON ... VK_XBUTTON2. Shift, Control and Alt answer both as the
// generic key and as their left and right keys. 0 for codes outside 1..255.
short GetKeyState(int virtual_key);

enum MapType : unsigned {
  kVirtualKeyToScanCode = 0,    // MAPVK_VK_TO_VSC
  kScanCodeToVirtualKey = 1,    // MAPVK_VSC_TO_VK: Shift, Control, Alt as the generic keys
  kScanCodeToVirtualKeyEx = 3,  // MAPVK_VSC_TO_VK_EX: left and right keys told apart
};

// MapVirtualKey for the types above. Scan codes are the single byte 1..0x7F (the numpad block
// 0x47..0x53 gives the navigation keys: 0x48 is VK_UP); for type 3, 0xE000 | code also names
// an extended key. 0 for 0, unmapped codes, codes from 0x80 on, and other types.
unsigned MapVirtualKey(unsigned code, unsigned type);

}  // namespace pwindow
