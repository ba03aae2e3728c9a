// Program texts (UTF-8) against the engine's 8-bit code page, with the system's iconv as the
// independent table of code pages 1251 and 866.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "demo/binding/engine_text.h"

namespace {

std::string Iconv(const char* to, const std::string& utf8) {
  iconv_t cd = iconv_open(to, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return "iconv_open failed";
  std::string in = utf8, out(utf8.size() * 4 + 4, '\0');
  char* src = in.data();
  char* dst = out.data();
  std::size_t left = in.size(), room = out.size();
  std::size_t r = iconv(cd, &src, &left, &dst, &room);
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1)) return "iconv failed";
  out.resize(out.size() - room);
  return out;
}

TEST(EngineText, CyrillicLettersBecomeTheirCodePage1251Bytes) {
  const std::string letters = "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя";
  EXPECT_EQ(demo::ToEngineText(letters), Iconv("CP1251", letters));
  EXPECT_EQ(demo::FromEngineText(demo::ToEngineText(letters)), letters);
}

TEST(EngineText, ShadingSignsBecomeTheirCodePage866Bytes) {
  const std::string signs = "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐";
  EXPECT_EQ(demo::ToEngineText(signs), Iconv("CP866", signs));
  EXPECT_EQ(demo::FromEngineText(demo::ToEngineText(signs)), signs);
}

TEST(EngineText, WhatTheEngineCannotShowBecomesAQuestionMark) {
  struct Case {
    const char* text;
    const char* engine;
  } cases[] = {
      {"TrisRendered: 1484", "TrisRendered: 1484"},
      {"Media\\Visual\\Scene1.b3d", "Media\\Visual\\Scene1.b3d"},
      // A character above U+00FF whose low byte is a letter: "Ł" (U+0141) must not become "A".
      {"\xC5\x81", "?"},
      {"caf\xC3\xA9", "caf?"},          // é: not in the engine's fonts
      {"\xE2\x82\xAC 5", "? 5"},        // €
      {"\xF0\x9F\x98\x80!", "?!"},      // a character beyond the 16-bit range
      {"\xFF\xC3", "??"},               // malformed bytes
      {"Ёж", "?\xE6"},                  // Ё has no place the engine draws
  };
  for (const Case& c : cases) EXPECT_EQ(demo::ToEngineText(c.text), c.engine) << c.text;
}

}  // namespace
