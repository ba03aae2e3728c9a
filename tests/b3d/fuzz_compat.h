// Forced into every source of the fuzz target. clang 14 over libstdc++ 12 has no
// std::source_location (its header needs a builtin that clang gained later); the reporter's
// declarations only need the type's shape, and the fuzz target's reporter ignores the
// location anyway.
#pragma once

#include <version>

#if !defined(__cpp_lib_source_location)
#include <cstdint>
namespace std {
struct source_location {
  static constexpr source_location current() noexcept { return source_location(); }
  constexpr std::uint_least32_t line() const noexcept { return 0; }
  constexpr std::uint_least32_t column() const noexcept { return 0; }
  constexpr const char* file_name() const noexcept { return ""; }
  constexpr const char* function_name() const noexcept { return ""; }
};
}  // namespace std
#endif
