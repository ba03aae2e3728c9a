// Loading a shared library by file name and looking up its exports by decorated name.
#pragma once

namespace pmodule {

// Opens a library by file name (as the dynamic loader finds it); null on failure.
void* LoadLibrary(const char* file_name);
void FreeLibrary(void* library);

// Looks up an export by its decorated name, such as "_pGraphics3D@20". The argument-byte
// count must match the export's: "_pGraphicsBuffer@4" does not find pGraphicsBuffer, which
// takes no arguments. A plain name without decoration is looked up as it is. Null when absent.
void* FindExport(void* library, const char* decorated_name);

// The library or program holding `address`, as LoadLibrary would return it; null if none.
void* ModuleOf(const void* address);

}  // namespace pmodule
