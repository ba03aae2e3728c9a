#include "platform/files/files.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

namespace pfiles {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// The entry of `folder` equal to `name` without regard to ASCII case, first in byte order;
// "" when there is none.
std::string FindIgnoringCase(const std::string& folder, const std::string& name) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.empty() ? "." : folder.c_str()), closedir);
  if (!dir) return {};
  std::string best;
  while (const dirent* entry = readdir(dir.get())) {
    if (strcasecmp(entry->d_name, name.c_str()) != 0) continue;
    if (best.empty() || best.compare(entry->d_name) > 0) best = entry->d_name;
  }
  return best;
}

}  // namespace

std::string ResolvePath(std::string_view host_path) {
  std::string as_written(host_path);
  for (char& c : as_written)
    if (c == '\\') c = '/';
  if (as_written.empty() || Exists(as_written)) return as_written;  // the usual case, one call

  std::string resolved;
  resolved.reserve(host_path.size());
  std::size_t i = 0;
  if (!host_path.empty() && IsSeparator(host_path[0])) {
    resolved.push_back('/');
    while (i < host_path.size() && IsSeparator(host_path[i])) ++i;
  }
  bool missing = false;  // once a folder is missing, nothing below it can be matched
  while (i < host_path.size()) {
    std::size_t end = i;
    while (end < host_path.size() && !IsSeparator(host_path[end])) ++end;
    std::string name(host_path.substr(i, end - i));
    std::string candidate = resolved + name;
    if (!missing && name != "." && name != ".." && !Exists(candidate)) {
      std::string match = FindIgnoringCase(resolved, name);
      if (!match.empty())
        candidate = resolved + match;
      else
        missing = true;
    }
    resolved = std::move(candidate);
    if (end < host_path.size()) resolved += '/';
    i = end;
    while (i < host_path.size() && IsSeparator(host_path[i])) ++i;
  }
  return resolved;
}

std::FILE* OpenFile(const char* host_path, const char* mode) {
  if (host_path == nullptr || mode == nullptr) {
    errno = EINVAL;
    return nullptr;
  }
  return std::fopen(ResolvePath(host_path).c_str(), mode);
}

std::string CurrentDirectory() {
  std::unique_ptr<char, void (*)(void*)> path(getcwd(nullptr, 0), std::free);
  return path ? std::string(path.get()) : std::string();
}

std::string_view DirectoryPart(std::string_view path) {
  std::size_t last = path.find_last_of("\\/");
  return last == std::string_view::npos ? std::string_view() : path.substr(0, last + 1);
}

std::string_view FileNamePart(std::string_view path) {
  std::size_t last = path.find_last_of("\\/");
  return last == std::string_view::npos ? path : path.substr(last + 1);
}

}  // namespace pfiles
