// Files the host names. Hosts write paths as on Windows: "Media\Shaders\SMPoint.fx",
// "models\Tank.b3d". Here both `\` and `/` separate folders, and since Windows' file names
// ignore case, a name that does not exist exactly is looked for without regard to ASCII case:
// each folder and the file itself, one component at a time, in the folder found so far.
// An exact match always wins; among several case-insensitive matches the one first in byte
// order is taken, so the choice never depends on the directory's order. Relative paths start
// at the current directory. Drive letters ("C:") have no meaning here and are not treated
// specially.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace pfiles {

// The path to hand to the system for a host's path: separators made `/`, and each component
// that does not exist as written replaced by its case-insensitive match when there is one.
// Components without any match are kept as written (a file about to be created keeps its
// name). "" for "".
std::string ResolvePath(std::string_view host_path);

// fopen of the resolved path; null, with errno set, when that fails.
std::FILE* OpenFile(const char* host_path, const char* mode);

// The current directory, as long as it is ("" when it cannot be read).
std::string CurrentDirectory();

// The folder part of a path, up to and including its last separator of either kind ("" when
// it has none), and the file name after it.
std::string_view DirectoryPart(std::string_view path);
std::string_view FileNamePart(std::string_view path);

}  // namespace pfiles
