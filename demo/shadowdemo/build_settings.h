// What the four builds of the program differ in.
#pragma once

namespace demo {

struct BuildSettings {
  const char* effect_file;
  int shadow_map_size;
  float shadow_epsilon;
};

// Build 1 is the plain shadow map; 2 and 3 filter it (percentage-closer filtering) at two
// sizes; 4 is the plain one at its smallest.
inline constexpr BuildSettings kBuilds[4] = {
    {"Media\\Shaders\\SMPoint.fx", 256, 0.03f},
    {"Media\\Shaders\\SMPoint_S.fx", 512, 0.008f},
    {"Media\\Shaders\\SMPoint_S.fx", 256, 0.01f},
    {"Media\\Shaders\\SMPoint.fx", 128, 0.03f},
};

}  // namespace demo
