#include "demo/binding/engine_text.h"

#include <cstdint>

namespace demo {
namespace {

// Code page 866 at 176..191. Bytes 128..175 are Cyrillic letters there too, but the engine's
// own form of a letter is its 1251 byte, so those are never produced.
constexpr char32_t kShadingAndBoxes[16] = {0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561,
                                           0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
                                           0x255D, 0x255C, 0x255B, 0x2510};
constexpr char32_t kCapitalA = 0x0410, kSmallYa = 0x044F;
constexpr char32_t kMalformed = 0xFFFFFFFF;

char32_t Decode(std::string_view text, std::size_t* at) {
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  std::uint8_t lead = byte(*at);
  int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
  ++*at;
  if (extra < 0) return kMalformed;
  char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    if (*at >= text.size() || (byte(*at) & 0xC0) != 0x80) return kMalformed;
    c = (c << 6) | (byte(*at) & 0x3F);
    ++*at;
  }
  return c;
}

void Encode(char32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

char EngineByte(char32_t c) {
  if (c < 0x80) return static_cast<char>(c);
  if (c >= kCapitalA && c <= kSmallYa) return static_cast<char>(192 + (c - kCapitalA));
  for (int i = 0; i < 16; ++i)
    if (kShadingAndBoxes[i] == c) return static_cast<char>(176 + i);
  return '?';
}

}  // namespace

std::string ToEngineText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) out.push_back(EngineByte(Decode(text, &at)));
  return out;
}

std::string FromEngineText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char b : bytes) {
    auto byte = static_cast<std::uint8_t>(b);
    if (byte < 0x80)
      out.push_back(b);
    else if (byte >= 192)
      Encode(kCapitalA + (byte - 192), &out);
    else if (byte >= 176)
      Encode(kShadingAndBoxes[byte - 176], &out);
    else
      Encode(kCapitalA + (byte - 128), &out);  // 866's А..п
  }
  return out;
}

}  // namespace demo
