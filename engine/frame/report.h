// The one error reporter and the argument checks every export runs through.
//
// A failed check never returns: it shows the error box and ends the process with exit code 1.
// The checks take the caller's source location, so a report names the export (or the
// Class::Method) and the line of the statement that made it, and an export reads like the
// row of its table:
//
//   PELM_API void pPositionEntity(PHandle entity, float x, float y, float z, int global) {
//     global = pelm::Flag(global);
//     Entity* e = pelm::Need<Entity>(entity, "Entity does not exists!");
//     Mesh* m = pelm::Need<Mesh>(entity, "Entity does not exists!", "Entity is not mesh!");
//     ...
#pragma once

#include <cstdint>
#include <source_location>
#include <string>

#include "engine/frame/live.h"
#include "pelm3d.h"

namespace pelm {

// Shows "Error has occured at ..." in a modal box captioned "ENGINE::ERROR" and exits with
// code 1 (0 is kept for a normal end). A line of -1 is shown as "Unknow".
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

// Graphics: the device and its GL context belong to the thread that started them (the host's
// thread). Every export that makes, loads, reads, changes or draws with a device object, the
// back buffer or the window (textures, images, geometry buffers, shaders, effects, pixels,
// 2D drawing, the frame) needs them and reports a call made before pGraphics3D: it is the
// first check such an export makes. Exports on objects that only exist once graphics have
// started (a texture, a surface, an image) reach the device only through such an object, so
// their handle checks stand for it.
void MarkGraphicsStarted();
bool GraphicsStarted();
// True on the thread that started graphics; false everywhere before they start.
bool OnHostThread();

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

inline void NeedGraphics(const std::source_location& at = std::source_location::current()) {
  Check(GraphicsStarted(), "Graphics are not started!", at);
}

// A report made on a thread other than the host's would end the process under the host's
// feet: work that runs there (reading a model file) holds its report instead, and the host's
// thread makes it later. HoldReports runs `work` and returns true, or returns false with the
// report it made in `held`.
struct HeldReport {
  std::string message, function, file;
  int line = -1;
};
bool HoldReports(void (*work)(void*), void* context, HeldReport* held);
[[noreturn]] void Report(const HeldReport& held);

// Handle arguments. Every handle an export takes goes through Resolve, the one place that
// decides which object a handle names: the live object of the family at that address, null
// for 0, for a freed object and for an object of another family (engine/frame/live.h). An
// export whose handle the interface leaves unchecked calls Resolve itself.
template <class T>
inline T* Resolve(PHandle handle) {
  T* object = reinterpret_cast<T*>(handle);
  return IsLive(object) ? object : nullptr;
}

// A handle that may be 0 (a parent, the world, no brush): the object or null.
template <class T>
inline T* Optional(PHandle handle) {
  return Resolve<T>(handle);
}

// A required handle: one that names no object reports `missing` ("Entity does not exists!",
// "Texture does not exists!" ...).
template <class T>
inline T* Need(PHandle handle, const char* missing, const std::source_location& at = std::source_location::current()) {
  T* object = Resolve<T>(handle);
  if (object == nullptr) [[unlikely]]
    Fail(missing, at);
  return object;
}

// An entity of one kind (a class with its kKind): first `missing`, then `wrong_kind` ("Entity is
// not mesh!") for an entity of another kind.
template <class T>
  requires requires { T::kKind; }
inline T* Need(PHandle handle, const char* missing, const char* wrong_kind,
               const std::source_location& at = std::source_location::current()) {
  auto* entity = Need<typename T::EntityBase>(handle, missing, at);
  if (entity->kind != T::kKind) [[unlikely]]
    Fail(wrong_kind, at);
  return static_cast<T*>(entity);
}

// The same checks reported as `function`, for exports whose report names another function.
template <class T>
inline T* NeedAs(PHandle handle, const char* function, const char* missing,
                 const std::source_location& at = std::source_location::current()) {
  T* object = Resolve<T>(handle);
  if (object == nullptr) [[unlikely]]
    FailAs(function, missing, at);
  return object;
}

template <class T>
  requires requires { T::kKind; }
inline T* NeedAs(PHandle handle, const char* function, const char* missing, const char* wrong_kind,
                 const std::source_location& at = std::source_location::current()) {
  auto* entity = NeedAs<typename T::EntityBase>(handle, function, missing, at);
  if (entity->kind != T::kKind) [[unlikely]]
    FailAs(function, wrong_kind, at);
  return static_cast<T*>(entity);
}

// A handle of a family whose live objects are listed: one missing from `list` reports
// `missing` as well.
template <class T, class List>
inline T* NeedListed(PHandle handle, const List& list, const char* missing,
                     const std::source_location& at = std::source_location::current()) {
  T* object = Resolve<T>(handle);
  if (object == nullptr || !list.Contains(object)) [[unlikely]]
    Fail(missing, at);
  return object;
}

// Numeric arguments are clamped into range, never rejected.
constexpr int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
// NaN fails every comparison: it becomes `lo` rather than reaching an int conversion.
constexpr float Clamp(float v, float lo, float hi) { return !(v >= lo) ? lo : (v > hi ? hi : v); }
// A flag argument is clamped to 0..1.
constexpr int Flag(int v) { return Clamp(v, 0, 1); }

template <class T>
inline PHandle HandleOf(T* object) {
  return reinterpret_cast<PHandle>(object);
}

}  // namespace pelm
