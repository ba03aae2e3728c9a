#include "platform/gpukit/image_file.h"

#include <cstdio>
#include <memory>

#include "platform/files/files.h"

namespace pgpukit {

namespace {
// Larger files are refused rather than read: no texture the device can hold needs more.
constexpr long kMaxImageFileBytes = 1L << 30;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;
}  // namespace

std::string LocalPathOf(const char* host_name) {
  std::string path = host_name ? host_name : "";
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

bool ReadImageFile(const char* host_name, std::vector<std::uint8_t>* bytes) {
  bytes->clear();
  if (!host_name || !*host_name) return false;
  File f(pfiles::OpenFile(host_name, "rb"));
  if (!f) return false;
  if (std::fseek(f.get(), 0, SEEK_END) != 0) return false;
  const long size = std::ftell(f.get());
  if (size < 0 || size > kMaxImageFileBytes || std::fseek(f.get(), 0, SEEK_SET) != 0) return false;
  bytes->resize(static_cast<std::size_t>(size));
  if (size > 0 && std::fread(bytes->data(), 1, bytes->size(), f.get()) != bytes->size()) {
    bytes->clear();
    return false;
  }
  return true;
}

bool WriteImageFile(const char* host_name, const void* data, std::size_t size) {
  if (!host_name || !*host_name) return false;
  File f(pfiles::OpenFile(host_name, "wb"));
  if (!f) return false;
  if (size > 0 && std::fwrite(data, 1, size, f.get()) != size) return false;
  return std::fclose(f.release()) == 0;
}

}  // namespace pgpukit
