// Two model files written out byte by byte from the chunk layout, without the writer.
// Ints are little-endian; floats are spelled as their IEEE 754 bytes.
#pragma once

#include <cstdint>

namespace fixtures {

#define I(v) std::uint8_t((v) & 0xFF), std::uint8_t(((v) >> 8) & 0xFF), \
             std::uint8_t(((v) >> 16) & 0xFF), std::uint8_t(((v) >> 24) & 0xFF)
#define F_0 0x00, 0x00, 0x00, 0x00
#define F_1 0x00, 0x00, 0x80, 0x3F
#define F_2 0x00, 0x00, 0x00, 0x40
#define F_3 0x00, 0x00, 0x40, 0x40
#define F_4 0x00, 0x00, 0x80, 0x40
#define F_M1 0x00, 0x00, 0x80, 0xBF
#define F_HALF 0x00, 0x00, 0x00, 0x3F
#define F_QUARTER 0x00, 0x00, 0x80, 0x3E
#define F_3QUARTERS 0x00, 0x00, 0x40, 0x3F
#define F_25 0x00, 0x00, 0xC8, 0x41
#define F_30 0x00, 0x00, 0xF0, 0x41
#define F_90 0x00, 0x00, 0xB4, 0x42
#define F_TINY 0xBD, 0x37, 0x86, 0x35  // 0.000001: below the snap threshold

// Version 1: two textures, one brush of two ids, a root node with a mesh of three coloured
// vertices and one triangle, position and rotation keys, an ANIM, and one child node.
inline const std::uint8_t kVersion1[] = {
    'B', 'B', '3', 'D', I(551),
    I(1),
    'T', 'E', 'X', 'S', I(84),
      'm', 'a', 'p', 's', '/', 'w', 'o', 'o', 'd', '.', 'p', 'n', 'g', 0,
      I(3), I(5), F_HALF, F_M1, F_2, F_4, F_90,
      'm', 'a', 'p', 's', '\\', 'r', 'o', 'c', 'k', '.', 'p', 'n', 'g', 0,
      I(1), I(2), F_0, F_0, F_1, F_1, F_0,
    'B', 'R', 'U', 'S', I(44),
      I(2),
      'R', 'e', 'd', 0,
      F_1, F_HALF, F_QUARTER, F_3QUARTERS, F_HALF, I(3), I(17), I(1), I(0),
    'N', 'O', 'D', 'E', I(395),
      'R', 'o', 'o', 't', 0,
      F_1, F_2, F_TINY,            // position
      F_2, F_3, F_4,               // scale
      F_HALF, F_HALF, F_0, F_M1,   // rotation w, x, y, z
      'M', 'E', 'S', 'H', I(192),
        I(0),                       // brush id
        'V', 'R', 'T', 'S', I(156),
          I(3), I(1), I(2),         // normals and colours; one set of two coordinates
          F_0, F_0, F_0,  F_0, F_1, F_0,  F_1, F_HALF, F_0, F_1,   F_QUARTER, F_3QUARTERS,
          F_1, F_0, F_0,  F_0, F_1, F_0,  F_1, F_1, F_1, F_HALF,   F_1, F_0,
          F_0, F_0, F_1,  F_0, F_0, F_M1, F_2, F_M1, F_1, F_1,     F_0, F_1,
        'T', 'R', 'I', 'S', I(16),
          I(-1), I(0), I(1), I(2),
      'K', 'E', 'Y', 'S', I(68),
        I(5),                       // position and rotation
        I(0), F_1, F_2, F_3, F_1, F_0, F_0, F_0,
        I(10), F_0, F_4, F_0, F_HALF, F_HALF, F_HALF, F_HALF,
      'A', 'N', 'I', 'M', I(12),
        I(0), I(31), F_30,
      'N', 'O', 'D', 'E', I(46),
        'C', 'h', 'i', 'l', 'd', 0,
        F_0, F_0, F_0, F_1, F_1, F_1, F_1, F_0, F_0, F_0,
};

// Version 2: the ANIM length counts only its two records, not the flags word before them;
// the child after it is found only when that is honoured.
inline const std::uint8_t kVersion2[] = {
    'B', 'B', '3', 'D', I(140),
    I(2),
    'N', 'O', 'D', 'E', I(128),
      'N', 0,
      F_0, F_0, F_0, F_1, F_1, F_1, F_1, F_0, F_0, F_0,
      'A', 'N', 'I', 'M', I(24),
        I(7),
        I(0), I(10), F_25,
        I(10), I(20), F_0,
      'N', 'O', 'D', 'E', I(42),
        'C', 0,
        F_0, F_0, F_0, F_1, F_1, F_1, F_1, F_0, F_0, F_0,
};

#undef I

}  // namespace fixtures
