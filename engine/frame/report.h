// The one error reporter and the argument checks every export runs through.
//
// A failed check never returns: it shows the error box and ends the process with exit code 0.
// The checks take the caller's source location, so a report names the export (or the
// Class::Method) and the line of the statement that made it, and an export reads like the
// row of its table:
//
//   PELM_API void pPositionEntity(PHandle entity, float x, float y, float z, int global) {
//     global = pelm::Flag(global);
//     Entity* e = pelm::Need<Entity>(entity, "Entity does not exists!");
//     ...
#pragma once

#include <cstdint>
#include <source_location>

#include "pelm3d.h"

namespace pelm {

// Shows "Error has occured at ..." in a modal box captioned "ENGINE::ERROR" and exits with
// code 0. A line of -1 is shown as "Unknow".
[[noreturn]] void ReportError(const char* message, const char* function, const char* file, int line);

// The function text of a report for a source location: an export's own name or Class::Method,
// followed by "()". Written into `out` (at least `size` bytes); returns out.
const char* FunctionText(const std::source_location& at, char* out, std::size_t size);

// Reports `message` from the calling function.
[[noreturn]] void Fail(const char* message, const std::source_location& at = std::source_location::current());

// Reports `message` naming `function` (without "()"), for reports whose function text is
// not the C++ function making them, such as "Render::Create" or "SoundManager::Create".
[[noreturn]] void FailAs(const char* function, const char* message,
                         const std::source_location& at = std::source_location::current());

inline void Check(bool ok, const char* message,
                  const std::source_location& at = std::source_location::current()) {
  if (!ok) [[unlikely]]
    Fail(message, at);
}

inline void CheckAs(bool ok, const char* function, const char* message,
                    const std::source_location& at = std::source_location::current()) {
  if (!ok) [[unlikely]]
    FailAs(function, message, at);
}

// A handle argument: 0 reports `message` ("Entity does not exists!", "Texture does not
// exists!" ...); any other value is trusted to be a live object of the family.
template <class T>
inline T* Need(PHandle handle, const char* message,
               const std::source_location& at = std::source_location::current()) {
  if (handle == 0) [[unlikely]]
    Fail(message, at);
  return reinterpret_cast<T*>(handle);
}

// Numeric arguments are clamped into range, never rejected.
constexpr int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
// A flag argument is clamped to 0..1.
constexpr int Flag(int v) { return Clamp(v, 0, 1); }

template <class T>
inline PHandle HandleOf(T* object) {
  return reinterpret_cast<PHandle>(object);
}

}  // namespace pelm
