// Loads libPelm3D.so by file name, binds exports by decorated name and calls them.
// Usage: library_host <library> [decorated export ...]; each export must take no arguments.
// Prints "missing <name>" for an export the library does not have.
#include <cstdio>

#include "platform/module/module.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  void* library = pmodule::LoadLibrary(argv[1]);
  if (library == nullptr) {
    std::fprintf(stderr, "Invalid %s\n", argv[1]);
    return -1;
  }
  for (int i = 2; i < argc; ++i) {
    auto fn = reinterpret_cast<int (*)()>(pmodule::FindExport(library, argv[i]));
    if (fn == nullptr) {
      std::printf("missing %s\n", argv[i]);
      std::fflush(stdout);
      continue;
    }
    fn();
  }
  pmodule::FreeLibrary(library);
  return 0;
}
