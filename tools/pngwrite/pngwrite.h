// Writes an 8-bit RGB PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pngw {

// `rgb` holds width x height pixels of three bytes, row 0 first. False when the file cannot
// be written.
bool WriteRgb(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb);

}  // namespace pngw
