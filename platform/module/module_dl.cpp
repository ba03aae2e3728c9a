#include "platform/module/module.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace pmodule {

void* LoadLibrary(const char* file_name) {
  if (file_name == nullptr) return nullptr;
  return dlopen(file_name, RTLD_NOW | RTLD_LOCAL);
}

void FreeLibrary(void* library) {
  if (library != nullptr) dlclose(library);
}

void* FindExport(void* library, const char* decorated_name) {
  if (library == nullptr || decorated_name == nullptr) return nullptr;
  const char* at = std::strrchr(decorated_name, '@');
  if (decorated_name[0] != '_' || at == nullptr) return dlsym(library, decorated_name);
  // "_name@N": the symbol is "name" with the version node PELM3D_N.
  std::string name(decorated_name + 1, at);
  const char* digits = at + 1;
  if (*digits == '\0' || std::strspn(digits, "0123456789") != std::strlen(digits)) return nullptr;
  std::string version = std::string("PELM3D_") + digits;
  return dlvsym(library, name.c_str(), version.c_str());
}

void* ModuleOf(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return nullptr;
  // RTLD_NOLOAD gives the handle of the already loaded object without loading anything.
  void* handle = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
  if (handle != nullptr) dlclose(handle);  // keep no extra reference
  return handle;
}

}  // namespace pmodule
