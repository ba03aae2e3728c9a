/* A C host that, like the demonstration, opens the library by file name and binds an export
   by its decorated name: "_IsItAPelm3D@0" is the symbol IsItAPelm3D of version PELM3D_0. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

static void* bind(void* library, const char* decorated) {
  char name[128], version[32];
  const char* at = strrchr(decorated, '@');
  if (decorated[0] != '_' || at == NULL || (size_t)(at - decorated) >= sizeof name) return NULL;
  memcpy(name, decorated + 1, (size_t)(at - decorated - 1));
  name[at - decorated - 1] = '\0';
  snprintf(version, sizeof version, "PELM3D_%s", at + 1);
  return dlvsym(library, name, version);
}

int main(int argc, char** argv) {
  const char* file = argc > 1 ? argv[1] : "libPelm3D.so";
  void* library = dlopen(file, RTLD_NOW);
  if (library == NULL) {
    fprintf(stderr, "Invalid %s\n", file);
    return 2;
  }
  int (*is_it)(void) = (int (*)(void))bind(library, "_IsItAPelm3D@0");
  if (is_it == NULL || !is_it()) return 1;
  /* The byte count is part of the name: a wrong one binds nothing. */
  if (bind(library, "_IsItAPelm3D@4") != NULL) return 3;
  printf("loaded host done\n");
  dlclose(library);
  return 0;
}
