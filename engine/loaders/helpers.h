// What the model loaders share: opening a model file, the file-type test and the model
// directory that texture names of a model are resolved against.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace pelm {

// The one place a model file is opened (read-only, bytes as they are); null when it cannot be.
std::FILE* OpenModelFile(const char* file_name);

// The whole file into `out`; false when it cannot be opened.
bool ReadModelFile(const char* file_name, std::vector<std::uint8_t>& out);

// 0 when the file starts with "BB3D", 1 otherwise; a file that cannot be opened is reported.
int DX9_GetMeshFileType(const char* file_name);

// The directory of a model path up to its last separator ("\" or "/"), followed by "\";
// empty when the path has no separator.
std::string ModelDirectoryOf(const std::string& path);
// Sets ModelDirectory to ModelDirectoryOf(path).
void SetModelDirectory(const char* path);

// What follows the last separator ("/" or "\") of a texture name; the whole name without one.
std::string TextureFileName(const std::string& name);

}  // namespace pelm
