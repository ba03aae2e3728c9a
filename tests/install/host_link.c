/* A C host linked against the installed library: the header compiles as C and the exports
   are reached by their plain names. */
#include <pelm3d.h>
#include <stdio.h>

int main(void) {
  if (!IsItAPelm3D()) return 1;
  printf("linked host done\n");
  return 0;
}
