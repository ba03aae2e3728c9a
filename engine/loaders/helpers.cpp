#include "engine/loaders/helpers.h"

#include <cstring>

#include "engine/frame/report.h"
#include "engine/globals.h"
#include "platform/files/files.h"

namespace pelm {

std::FILE* OpenModelFile(const char* file_name) {
  if (file_name == nullptr) return nullptr;
  // Hosts name models as they name textures: either separator, any case.
  return pfiles::OpenFile(file_name, "rb");
}

bool ReadModelFile(const char* file_name, std::vector<std::uint8_t>& out) {
  std::FILE* file = OpenModelFile(file_name);
  if (file == nullptr) return false;
  out.clear();
  // Read to the end rather than trusting a size taken beforehand: the file may be a pipe
  // or change while it is read.
  std::uint8_t block[1 << 16];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;)
    out.insert(out.end(), block, block + n);
  std::fclose(file);
  return true;
}

int DX9_GetMeshFileType(const char* file_name) {
  std::FILE* file = OpenModelFile(file_name);
  if (file == nullptr) FailAs("DX9_LoadMesh", "Can't load mesh! File does not exists!");
  char tag[4];
  std::size_t n = std::fread(tag, 1, sizeof tag, file);
  std::fclose(file);
  return n == sizeof tag && std::memcmp(tag, "BB3D", 4) == 0 ? 0 : 1;
}

std::string ModelDirectoryOf(const std::string& path) {
  std::size_t cut = path.find_last_of("\\/");
  if (cut == std::string::npos) return std::string();
  return path.substr(0, cut) + "\\";
}

void SetModelDirectory(const char* path) { ModelDirectory = ModelDirectoryOf(path ? path : ""); }

std::string TextureFileName(const std::string& name) {
  std::size_t cut = name.find_last_of("\\/");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

}  // namespace pelm
