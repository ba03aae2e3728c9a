// The one place image files are opened and written, so that the host's file rules (both
// separators, and what platform/files adds) apply to every image in one step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pgpukit {

// A name the host gave, with '\' read as a separator like '/'.
std::string LocalPathOf(const char* host_name);

// The whole file; false when it is missing, unreadable or larger than images can be.
bool ReadImageFile(const char* host_name, std::vector<std::uint8_t>* bytes);

// Creates or replaces the file with `size` bytes; false when it cannot be written completely.
bool WriteImageFile(const char* host_name, const void* data, std::size_t size);

}  // namespace pgpukit
