// The engine's texts are 8-bit: its fonts draw bytes below 192 as the OEM code page 866 and
// move the Cyrillic letters of code page 1251 (bytes 192 to 255) onto their 866 glyphs. The
// program's texts are UTF-8; these turn one into the other.
#pragma once

#include <string>
#include <string_view>

namespace demo {

// Each character becomes the byte the engine draws it with: ASCII as it is, the Cyrillic
// letters А..я as 192..255, the shading and box-drawing signs of 866's 176..191 as those
// bytes, and '?' for every character the engine cannot show (or a malformed UTF-8 byte).
std::string ToEngineText(std::string_view text);

// The characters the engine's bytes stand for, as UTF-8 (the inverse of ToEngineText).
std::string FromEngineText(std::string_view bytes);

}  // namespace demo
