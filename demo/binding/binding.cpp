#include "demo/binding/binding.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/module/module.h"

namespace demo {
namespace {

void* EngineLibrary = nullptr;
bool Bound = false;
std::array<int, 8> MouseButtonState{};
PHandle BindingFontHandle = 0;

template <class F>
void Bind(F*& slot, const char* decorated_name) {
  if (void* address = pmodule::FindExport(EngineLibrary, decorated_name))
    slot = reinterpret_cast<F*>(address);
}

}  // namespace

void RaiseUncaughtError(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
  std::exit(-1);
}

int InitEngineBinding() {
  if (Bound) return 0;
  if (EngineLibrary == nullptr) EngineLibrary = pmodule::LoadLibrary(EngineString(kEngineLibraryName));
  if (EngineLibrary == nullptr) RaiseUncaughtError(std::string("Invalid ") + kEngineLibraryName);
#define PELM_BIND_ENTRY(result, name, bytes, params) Bind(Engine.name, "_" #name "@" #bytes);
  PELM_ENGINE_ENTRIES(PELM_BIND_ENTRY)
#undef PELM_BIND_ENTRY
  MouseButtonState = {};
  Bound = true;
  return 0;
}

bool IsEntryBound(std::size_t index) {
  std::size_t i = 0;
  bool bound = false;
#define PELM_ENTRY_IS_BOUND(result, name, bytes, params) \
  if (i++ == index) bound = Engine.name != &detail::UnboundEntry<result params>::Call;
  PELM_ENGINE_ENTRIES(PELM_ENTRY_IS_BOUND)
#undef PELM_ENTRY_IS_BOUND
  return bound;
}

int pGraphics3D(int width, int height, int depth, int mode, int vertical_sync) {
  Engine.pGraphics3D(width, height, depth, mode, vertical_sync);
  BindingFontHandle = pLoadFont("Arial", 12, 0, 0, 0);
  return 0;
}

int pMouseUp(int button) {
  if (button < 0 || button >= static_cast<int>(MouseButtonState.size())) return 0;
  int& seen_down = MouseButtonState[static_cast<std::size_t>(button)];
  if (Engine.pMouseDown(button) != 0) {
    seen_down = 1;
    return 0;
  }
  if (seen_down == 1) {
    seen_down = 0;
    return 1;
  }
  return 0;
}

int pAppTitle(std::string_view title) {
  std::string bytes = ToEngineText(title);
  char* kept = new char[bytes.size() + 1];
  std::memcpy(kept, bytes.c_str(), bytes.size() + 1);
  static char* current = nullptr;  // the engine holds the pointer from now on
  current = kept;
  Engine.pAppTitle(current);
  return 0;
}

std::string pGetMaxPixelShaderVersion() {
  static constexpr const char* kVersions[] = {"1.1", "1.2", "1.3", "1.4", "2.0", "3.0"};
  int code = Engine.pGetMaxPixelShaderVersion();
  return code >= 0 && code < 6 ? kVersions[code] : "0";
}

std::string pGetMaxVertexShaderVersion() {
  static constexpr const char* kVersions[] = {"1.1", "2.0", "3.0"};
  int code = Engine.pGetMaxVertexShaderVersion();
  return code >= 0 && code < 3 ? kVersions[code] : "0";
}

int pSetPostEffectVector4D(PHandle post_effect, std::string_view name, const Vector4D& v) {
  Engine.pSetPostEffectVector(post_effect, EngineString(name), v.x, v.y, v.z, v.w);
  return 0;
}

int pSetPixelShaderVector4D(PHandle entity, std::string_view name, const Vector4D& v) {
  Engine.pSetPixelShaderVector(entity, EngineString(name), v.x, v.y, v.z, v.w);
  return 0;
}

int pSetVertexShaderVector4D(PHandle entity, std::string_view name, const Vector4D& v) {
  Engine.pSetVertexShaderVector(entity, EngineString(name), v.x, v.y, v.z, v.w);
  return 0;
}

void pSetEffectVector4D(PHandle entity, std::string_view name, const Vector4D& v) {
  Engine.pSetEffectVector(entity, EngineString(name), v.x, v.y, v.z, v.w);
}

PHandle BindingFont() { return BindingFontHandle; }

}  // namespace demo
