// The key table. Scan codes come from Linux's input codes (the kernel numbers the main block
// of keys by their set-1 scan codes), virtual keys are the documented Win32 values, and the
// SDL side is checked against SDL's own US key map.
#include <SDL.h>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <cctype>
#include <utility>

#include "platform/window/keyboard.h"
#include "platform/window/keymap.h"
#include "platform/window/window.h"

namespace {

using pwindow::MapVirtualKey;

struct Mapping {
  unsigned scan;
  unsigned vk;
};

TEST(KeyTable, ScanCodeToVirtualKeyAsTheUsLayout) {
  const Mapping cases[] = {
      {KEY_ESC, 0x1B},        {KEY_SPACE, 0x20},     {KEY_Q, 'Q'},          {KEY_W, 'W'},
      {KEY_E, 'E'},           {KEY_A, 'A'},          {KEY_S, 'S'},          {KEY_D, 'D'},
      {KEY_Z, 'Z'},           {KEY_M, 'M'},          {KEY_P, 'P'},          {KEY_L, 'L'},
      {KEY_1, '1'},           {KEY_0, '0'},          {KEY_LEFTSHIFT, 0x10}, {KEY_RIGHTSHIFT, 0x10},
      {KEY_LEFTCTRL, 0x11},   {KEY_LEFTALT, 0x12},   {KEY_ENTER, 0x0D},     {KEY_BACKSPACE, 0x08},
      {KEY_TAB, 0x09},        {KEY_CAPSLOCK, 0x14},  {KEY_F1, 0x70},        {KEY_F10, 0x79},
      {KEY_F11, 0x7A},        {KEY_F12, 0x7B},       {KEY_MINUS, 0xBD},     {KEY_EQUAL, 0xBB},
      {KEY_LEFTBRACE, 0xDB},  {KEY_RIGHTBRACE, 0xDD}, {KEY_SEMICOLON, 0xBA}, {KEY_APOSTROPHE, 0xDE},
      {KEY_GRAVE, 0xC0},      {KEY_BACKSLASH, 0xDC}, {KEY_COMMA, 0xBC},     {KEY_DOT, 0xBE},
      {KEY_SLASH, 0xBF},      {KEY_102ND, 0xE2},     {KEY_KPASTERISK, 0x6A}, {KEY_KPMINUS, 0x6D},
      {KEY_KPPLUS, 0x6B},     {KEY_NUMLOCK, 0x90},   {KEY_SCROLLLOCK, 0x91},
      // The numpad block answers the navigation keys.
      {KEY_KP7, 0x24}, {KEY_KP8, 0x26}, {KEY_KP9, 0x21}, {KEY_KP4, 0x25}, {KEY_KP5, 0x0C},
      {KEY_KP6, 0x27}, {KEY_KP1, 0x23}, {KEY_KP2, 0x28}, {KEY_KP3, 0x22}, {KEY_KP0, 0x2D},
      {KEY_KPDOT, 0x2E},
      // Nothing, unmapped, and the codes from 0x80 on (up arrow as some engines number it).
      {0, 0}, {0x55, 0}, {0x7F, 0}, {0x80, 0}, {0x81, 0}, {0xC8, 0}, {0xE048, 0}, {0x1FF, 0},
  };
  for (const Mapping& c : cases)
    EXPECT_EQ(MapVirtualKey(c.scan, pwindow::kScanCodeToVirtualKey), c.vk) << "scan " << c.scan;
}

TEST(KeyTable, ExtendedMappingTellsLeftFromRight) {
  const Mapping cases[] = {
      {KEY_LEFTSHIFT, 0xA0}, {KEY_RIGHTSHIFT, 0xA1}, {KEY_LEFTCTRL, 0xA2}, {0xE01D, 0xA3},
      {KEY_LEFTALT, 0xA4},   {0xE038, 0xA5},         {0xE048, 0x26},       {KEY_Q, 'Q'},
      {0xE0FF, 0},           {0x80, 0},
  };
  for (const Mapping& c : cases)
    EXPECT_EQ(MapVirtualKey(c.scan, pwindow::kScanCodeToVirtualKeyEx), c.vk) << "scan " << c.scan;
}

TEST(KeyTable, VirtualKeyToScanCodeAnswersTheMainBlock) {
  const Mapping cases[] = {{KEY_ESC, 0x1B},   {KEY_Q, 'Q'},        {KEY_LEFTSHIFT, 0x10},
                           {KEY_RIGHTSHIFT, 0xA1}, {KEY_KP8, 0x26}, {KEY_KP8, 0x68},
                           {0, 0},             {0, 0xFF},           {0, 7}};
  for (const Mapping& c : cases)
    EXPECT_EQ(MapVirtualKey(c.vk, pwindow::kVirtualKeyToScanCode), c.scan) << "vk " << c.vk;
  EXPECT_EQ(MapVirtualKey(KEY_Q, 2), 0u) << "unsupported types map nothing";
}

TEST(KeyTable, EveryScanCodeRoundTripsThroughItsVirtualKey) {
  int mapped = 0;
  for (unsigned scan = 1; scan < 0x80; ++scan) {
    unsigned vk = MapVirtualKey(scan, pwindow::kScanCodeToVirtualKey);
    if (vk == 0) continue;
    ++mapped;
    unsigned back = MapVirtualKey(vk, pwindow::kVirtualKeyToScanCode);
    EXPECT_EQ(MapVirtualKey(back, pwindow::kScanCodeToVirtualKey), vk) << "scan " << scan;
  }
  EXPECT_GE(mapped, 85);
}

TEST(KeyTable, SdlSideAgreesWithSdlsUsKeyMap) {
  pwindow::GetScreenSize(nullptr, nullptr);  // starts the video system, and with it SDL's key map
  ASSERT_TRUE(SDL_WasInit(SDL_INIT_VIDEO));
  // Each character key's SDL scancode types the character its virtual key stands for.
  const std::pair<unsigned, char> punctuation[] = {
      {0xBA, ';'}, {0xBB, '='}, {0xBC, ','}, {0xBD, '-'}, {0xBE, '.'}, {0xBF, '/'},
      {0xC0, '`'}, {0xDB, '['}, {0xDC, '\\'}, {0xDD, ']'}, {0xDE, '\''}, {0x20, ' '}};
  int checked = 0;
  for (unsigned scan = 1; scan < 0x80; ++scan) {
    const pwindow::internal::KeyInfo* key = pwindow::internal::KeyFromScanCode(scan);
    if (key == nullptr) continue;
    EXPECT_EQ(pwindow::internal::KeyFromSdl(key->sdl), key) << "scan " << scan;
    SDL_Keycode typed = SDL_GetKeyFromScancode(key->sdl);
    int vk = key->virtual_key;
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) {
      EXPECT_EQ(std::toupper(static_cast<int>(typed)), vk) << "scan " << scan;
      ++checked;
    }
    for (auto [p_vk, c] : punctuation)
      if (static_cast<int>(p_vk) == vk && key->numlock_virtual_key == 0) {
        EXPECT_EQ(typed, static_cast<SDL_Keycode>(c)) << "scan " << scan;
        ++checked;
      }
  }
  EXPECT_EQ(checked, 26 + 10 + 12);
  // The extended keys and their SDL names.
  const std::pair<unsigned, const char*> extended[] = {
      {0xE048, "Up"},     {0xE050, "Down"},   {0xE04B, "Left"},     {0xE04D, "Right"},
      {0xE047, "Home"},   {0xE04F, "End"},    {0xE049, "PageUp"},   {0xE051, "PageDown"},
      {0xE052, "Insert"}, {0xE053, "Delete"}, {0xE01D, "Right Ctrl"}, {0xE038, "Right Alt"},
      {0xE01C, "Keypad Enter"}, {0xE035, "Keypad /"}, {0x48, "Keypad 8"}, {0x01, "Escape"}};
  for (auto [scan, name] : extended) {
    const pwindow::internal::KeyInfo* key = pwindow::internal::KeyFromScanCode(scan);
    ASSERT_NE(key, nullptr) << name;
    EXPECT_STREQ(SDL_GetScancodeName(key->sdl), name);
  }
}

}  // namespace
