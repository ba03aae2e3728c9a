// Textures.
#include "engine/context.h"
#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/render.h"
#include "engine/texture.h"
#include "pelm3d.h"

using namespace pelm;

namespace {

constexpr const char* kNoTexture = "Texture does not exists!";

// A texture made by the texture exports is in TextureList; those of models and 3D sprites
// are not and cannot be freed by the host.
Texture* NeedListedTexture(PHandle handle,
                           const std::source_location& at = std::source_location::current()) {
  return NeedListed<Texture>(handle, TextureList, kNoTexture, at);
}

// The list holds the host's reference.
PHandle Listed(Texture* texture) {
  TextureList.Add(texture);
  texture->Retain();
  return HandleOf(texture);
}

}  // namespace

extern "C" {

PELM_API PHandle pCreateTexture(int width, int height, int flags, int unused) {
  NeedGraphics();
  auto* texture = new Texture();
  texture->Create(width, height, flags, unused);
  return Listed(texture);
}

// A null name is the empty name: nothing loads, and the load failure is reported.
PELM_API PHandle pLoadTexture(const char* file, int flags) {
  NeedGraphics();
  file = file != nullptr ? file : "";
  auto* texture = new Texture();
  DX9_LoadTexture(texture, file, flags, false);
  return Listed(texture);
}

PELM_API PHandle pLoadAnimTexture(const char* file, int flags, int frame_width, int frame_height,
                                  int first_frame, int frame_count) {
  NeedGraphics();
  file = file != nullptr ? file : "";
  auto* texture = new Texture();
  DX9_LoadAnimTexture(texture, file, flags, frame_width, frame_height, first_frame, frame_count);
  return Listed(texture);
}

PELM_API void pFreeTexture(PHandle texture) {
  Texture* t = NeedListedTexture(texture);
  TextureList.Remove(t);
  // The handle is dead from here on; what still draws with the texture keeps it, frames
  // included, and the last of them deletes it.
  t->Unlist();
  t->Drop();
}

PELM_API int pTextureWidth(PHandle texture) {
  return static_cast<int>(Need<Texture>(texture, kNoTexture)->Width());
}

PELM_API int pTextureHeight(PHandle texture) {
  return static_cast<int>(Need<Texture>(texture, kNoTexture)->Height());
}

PELM_API int pGetTextureFrames(PHandle texture) {
  Texture* t = Need<Texture>(texture, kNoTexture);
  if (t->transform.flags & (TextureFlags::Volume | TextureFlags::CubeMap)) return 1;
  return static_cast<int>(t->frames.size());
}

PELM_API void pTextureBlend(PHandle texture, int blend) {
  blend = Clamp(blend, 0, 6);
  Need<Texture>(texture, kNoTexture)->transform.blend = blend;
}

PELM_API void pTextureCoords(PHandle texture, int set) {
  set = Clamp(set, 0, 1);
  Need<Texture>(texture, kNoTexture)->transform.coordinate_set = set;
}

PELM_API void pPositionTexture(PHandle texture, float u, float v) {
  TextureTransform& t = Need<Texture>(texture, kNoTexture)->transform;
  t.position_u = u;
  t.position_v = v;
  t.Update();
}

PELM_API void pScaleTexture(PHandle texture, float u, float v) {
  TextureTransform& t = Need<Texture>(texture, kNoTexture)->transform;
  t.scale_u = u;
  t.scale_v = v;
  t.Update();
}

PELM_API void pRotateTexture(PHandle texture, float angle) {
  TextureTransform& t = Need<Texture>(texture, kNoTexture)->transform;
  t.rotation = angle;
  t.Update();
}

PELM_API const char* pTextureName(PHandle texture) {
  return Need<Texture>(texture, kNoTexture)->name.c_str();
}

PELM_API int pSetTextureFiltering(int mode) {
  RenderInstance.TextureFilterMode = TextureFilterModeFor(mode);
  return RenderInstance.TextureFilterMode;
}

}  // extern "C"
