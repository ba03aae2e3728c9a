// The one key table: set-1 scan codes, SDL scancodes and Win32 virtual keys of the US layout.
#pragma once

#include <SDL.h>

namespace pwindow::internal {

struct KeyInfo {
  unsigned scan_code;  // set 1; 0xE000 | code for extended keys
  SDL_Scancode sdl;
  int virtual_key;          // as MapVirtualKey type 1 gives it (generic Shift, Control, Alt)
  int numlock_virtual_key;  // numpad keys with NumLock on (VK_NUMPAD0 ...); else 0
  int sided_virtual_key;    // VK_LSHIFT ... for the modifier keys; else 0
};

// Null when the key is not in the table.
const KeyInfo* KeyFromSdl(SDL_Scancode sdl);
const KeyInfo* KeyFromScanCode(unsigned scan_code);
// The entry MapVirtualKey type 0 uses: the first row with that key, without the prefix
// preferred (VK_UP answers 0x48, as Win32 does).
const KeyInfo* KeyFromVirtualKey(int virtual_key);

}  // namespace pwindow::internal
