// Benchmarks run without a display or a sound card: SDL's offscreen video and dummy audio and
// OpenAL Soft's null output. `software_gl` also asks Mesa for its software rasteriser, for the
// figures that should not depend on the machine's GPU. Variables the user set are kept.
#pragma once

#include <cstdlib>

namespace pelm_bench {

inline void Headless(bool software_gl) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  if (software_gl) setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
}

}  // namespace pelm_bench
