// The program's binding to the engine: the library is loaded by its file name at start-up and
// every function is looked up by its decorated export name into one table of entry points.
// Nothing links against the engine.
//
// Engine functions are called through the table (Engine.pHideEntity(e)) or through a
// forwarder of the same name (pPositionEntity(e, x, y, z, 0)), which takes the program's
// texts (UTF-8) and turns them into the engine's 8-bit strings for the length of the call.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "demo/binding/engine_entries.h"
#include "demo/binding/engine_text.h"

namespace demo {

using PHandle = std::uintptr_t;

inline constexpr const char* kEngineLibraryName = "libPelm3D.so";

// An error nothing catches: its text goes to standard error (no line end) and the process
// ends with exit code -1.
[[noreturn]] void RaiseUncaughtError(std::string_view text);

namespace detail {
// What every slot holds until its export is found: each slot gets a stub of its own type.
template <class F> struct UnboundEntry;
template <class R, class... A> struct UnboundEntry<R(A...)> {
  static R Call(A...) { RaiseUncaughtError("Attempt to call uninitialized function pointer"); }
};
}  // namespace detail

struct EngineEntryTable {
#define PELM_ENTRY_SLOT(result, name, bytes, params) \
  result(*name) params = &detail::UnboundEntry<result params>::Call;
  PELM_ENGINE_ENTRIES(PELM_ENTRY_SLOT)
#undef PELM_ENTRY_SLOT
};

inline EngineEntryTable Engine;

// The decorated names, in binding order.
inline constexpr const char* kEngineEntryNames[] = {
#define PELM_ENTRY_NAME(result, name, bytes, params) "_" #name "@" #bytes,
    PELM_ENGINE_ENTRIES(PELM_ENTRY_NAME)
#undef PELM_ENTRY_NAME
};
inline constexpr std::size_t kEngineEntryCount = std::size(kEngineEntryNames);
static_assert(kEngineEntryCount == 405);

// Loads the library and binds every entry; raises "Invalid libPelm3D.so" when the library
// cannot be loaded. Names the library does not export stay unbound without a word. Runs once:
// later calls return 0 at once.
int InitEngineBinding();

// Whether a slot holds an export rather than its stub, by index in binding order.
bool IsEntryBound(std::size_t index);

// ---- Records the program passes by value -----------------------------------------------
struct Vector4D {
  float x = 0, y = 0, z = 0, w = 1;
};
struct Matrix {
  std::array<float, 16> e{};  // e11, e12 ... e44, row by row; all 0 when made
};

// ---- Forwarders ----------------------------------------------------------------------------
// An engine string made from a program text, alive until the end of the call it is made for.
class EngineString {
 public:
  explicit EngineString(std::string_view text) : bytes_(ToEngineText(text)) {}
  operator const char*() const { return bytes_.c_str(); }  // NOLINT: passed as the export's argument

 private:
  std::string bytes_;
};

inline EngineString EngineArg(std::string_view text) { return EngineString(text); }
inline EngineString EngineArg(const char* text) { return EngineString(text); }
inline EngineString EngineArg(const std::string& text) { return EngineString(text); }
template <class T>
  requires std::is_arithmetic_v<T>
inline T EngineArg(T value) {
  return value;
}

#define PELM_FORWARD_RESULT(name)                  \
  template <class... A>                            \
  inline auto name(const A&... a) {                \
    return Engine.name(EngineArg(a)...);           \
  }
#define PELM_FORWARD_ZERO(name)                    \
  template <class... A>                            \
  inline int name(const A&... a) {                 \
    Engine.name(EngineArg(a)...);                  \
    return 0;                                      \
  }

PELM_FORWARD_RESULT(pLoadAnimMesh) PELM_FORWARD_RESULT(pLoadMesh) PELM_FORWARD_RESULT(pCopyEntity)
PELM_FORWARD_RESULT(pEntityX) PELM_FORWARD_RESULT(pEntityY) PELM_FORWARD_RESULT(pEntityZ)
PELM_FORWARD_RESULT(pEntityRoll) PELM_FORWARD_RESULT(pEntityYaw) PELM_FORWARD_RESULT(pEntityPitch)
PELM_FORWARD_RESULT(pCreateCamera) PELM_FORWARD_RESULT(pCreateImage) PELM_FORWARD_RESULT(pReadPixel)
PELM_FORWARD_RESULT(pReadPixelFast) PELM_FORWARD_RESULT(pCreateParticleSystem)
PELM_FORWARD_RESULT(pCreateParticle) PELM_FORWARD_RESULT(pAddVertex) PELM_FORWARD_RESULT(pCreateSurface)
PELM_FORWARD_RESULT(pVertexU) PELM_FORWARD_RESULT(pVertexV) PELM_FORWARD_RESULT(pVertexW)
PELM_FORWARD_RESULT(pLoadTexture) PELM_FORWARD_RESULT(pCreateTexture) PELM_FORWARD_RESULT(pCreateCube)
PELM_FORWARD_RESULT(pCreateSphere) PELM_FORWARD_RESULT(pCreateCylinder) PELM_FORWARD_RESULT(pCreatePivot)
PELM_FORWARD_RESULT(pCreateCone) PELM_FORWARD_RESULT(pExtractAnimSeq) PELM_FORWARD_RESULT(pCreateLight)
PELM_FORWARD_RESULT(pCreateMesh) PELM_FORWARD_RESULT(pCopyMesh) PELM_FORWARD_RESULT(pLoadTerrain)
PELM_FORWARD_RESULT(pCreateTerrain) PELM_FORWARD_RESULT(pCreateBrush) PELM_FORWARD_RESULT(pLoadBrush)
PELM_FORWARD_RESULT(pImageBuffer) PELM_FORWARD_RESULT(pTextureBuffer) PELM_FORWARD_RESULT(pSetEffectVector)
PELM_FORWARD_RESULT(pLoadSprite) PELM_FORWARD_RESULT(pLinePick) PELM_FORWARD_RESULT(pCreateListener)
PELM_FORWARD_RESULT(pLoadFont)
// The animation forwarders convert their bone-name or file text themselves.
PELM_FORWARD_RESULT(pAnimating) PELM_FORWARD_RESULT(pAnimTime) PELM_FORWARD_RESULT(pAnimSeq)
PELM_FORWARD_RESULT(pAnimLength) PELM_FORWARD_RESULT(pSetAnimTime) PELM_FORWARD_RESULT(pAnimSpeed)
PELM_FORWARD_RESULT(pSetAnimSpeed) PELM_FORWARD_RESULT(pLoadAnimSeq)
// Their slots are never bound: calling one raises the unbound-entry error.
PELM_FORWARD_RESULT(pLoadDXmesh) PELM_FORWARD_RESULT(pCreateDXCube) PELM_FORWARD_RESULT(pAlignToVector)

PELM_FORWARD_ZERO(pPositionEntity) PELM_FORWARD_ZERO(pMoveEntity) PELM_FORWARD_ZERO(pScaleEntity)
PELM_FORWARD_ZERO(pRotateEntity) PELM_FORWARD_ZERO(pTurnEntity) PELM_FORWARD_ZERO(pEntityParent)
PELM_FORWARD_ZERO(pEntityPickMode) PELM_FORWARD_ZERO(pTranslateEntity) PELM_FORWARD_ZERO(pPointEntity)
PELM_FORWARD_ZERO(pDrawImage) PELM_FORWARD_ZERO(pDrawImageRect) PELM_FORWARD_ZERO(pSaveImage)
PELM_FORWARD_ZERO(pTileImage) PELM_FORWARD_ZERO(pWritePixel) PELM_FORWARD_ZERO(pWritePixelFast)
PELM_FORWARD_ZERO(pCopyPixel) PELM_FORWARD_ZERO(pCopyPixelFast) PELM_FORWARD_ZERO(pParticleSystemTexture)
PELM_FORWARD_ZERO(pVertexTexCoords) PELM_FORWARD_ZERO(pClearSurface) PELM_FORWARD_ZERO(pEntityTexture)
PELM_FORWARD_ZERO(pSetPostEffect) PELM_FORWARD_ZERO(pSetPostEffectVector)
PELM_FORWARD_ZERO(pSetPixelShaderVector) PELM_FORWARD_ZERO(pSetVertexShaderVector)
PELM_FORWARD_ZERO(pSetPixelShaderTexture) PELM_FORWARD_ZERO(pSetPixelShaderEntityTexture)
PELM_FORWARD_ZERO(pModifyTerrain) PELM_FORWARD_ZERO(pBrushTexture) PELM_FORWARD_ZERO(pSetEffectTexture)
PELM_FORWARD_ZERO(pRenderWorld) PELM_FORWARD_ZERO(pUpdateWorld) PELM_FORWARD_ZERO(pRect)
PELM_FORWARD_ZERO(pOval) PELM_FORWARD_ZERO(pText) PELM_FORWARD_ZERO(pAnimate)

#undef PELM_FORWARD_RESULT
#undef PELM_FORWARD_ZERO

// Starts graphics, then loads "Arial" 12, which becomes the current font. Returns 0.
int pGraphics3D(int width, int height, int depth, int mode, int vertical_sync);
// 1 on the first call after the button was seen down and then released, else 0; 0 for a
// button code outside 0..7.
int pMouseUp(int button);
// The engine keeps the title's address, so its string is never released. Returns 0.
int pAppTitle(std::string_view title);
// "1.1", "1.2", "1.3", "1.4", "2.0", "3.0" for the engine's codes 0..5, else "0".
std::string pGetMaxPixelShaderVersion();
// "1.1", "2.0", "3.0" for the engine's codes 0..2, else "0".
std::string pGetMaxVertexShaderVersion();

int pSetPostEffectVector4D(PHandle post_effect, std::string_view name, const Vector4D& v);
int pSetPixelShaderVector4D(PHandle entity, std::string_view name, const Vector4D& v);
int pSetVertexShaderVector4D(PHandle entity, std::string_view name, const Vector4D& v);
void pSetEffectVector4D(PHandle entity, std::string_view name, const Vector4D& v);

// The font pGraphics3D loads; nothing reads it.
PHandle BindingFont();

}  // namespace demo
