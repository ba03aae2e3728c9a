// The library frame's own exports.
#include <cstdio>

#include "pelm3d.h"

extern "C" {

PELM_API int IsItAPelm3D(void) {
  std::fputs("1\n", stdout);
  std::fflush(stdout);
  return 1;
}

PELM_API void pInitialize(void) {}

PELM_API void pStartDebug(int) {}

}  // extern "C"
