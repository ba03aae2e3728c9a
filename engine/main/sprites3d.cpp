// 3D sprites: creation, loading, view mode, handle, roll and scale.
#include <source_location>

#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/sprite3d.h"
#include "pelm3d.h"

using namespace pelm;

namespace {

constexpr const char* kNoSprite = "Sprite does not exists!";
constexpr const char* kNotSprite = "Entity is not sprite!";

PHandle Placed(Sprite3D* sprite, PHandle parent) {
  sprite->SetParent(Optional<Entity>(parent));
  EntityList.Add(sprite);
  return HandleOf(sprite);
}

}  // namespace

extern "C" {

PELM_API PHandle pCreateSprite(PHandle parent) {
  NeedGraphics();
  auto* sprite = new Sprite3D();
  sprite->Build();
  return Placed(sprite, parent);
}

PELM_API PHandle pLoadSprite(const char* file, int flags, PHandle parent) {
  NeedGraphics();
  file = file != nullptr ? file : "";
  auto* sprite = new Sprite3D();
  sprite->Load(file, flags);
  return Placed(sprite, parent);
}

PELM_API void pSpriteViewMode(PHandle sprite, int mode) {
  mode = Clamp(mode, 1, 4);
  Need<Sprite3D>(sprite, kNoSprite, kNotSprite)->view_mode = mode;
}

PELM_API void pHandleSprite(PHandle sprite, float x, float y) {
  Sprite3D* s = Need<Sprite3D>(sprite, kNoSprite, kNotSprite);
  s->handle_x = x;
  s->handle_y = y;
}

PELM_API void pRotateSprite(PHandle sprite, float angle) { Need<Sprite3D>(sprite, kNoSprite, kNotSprite)->Rotate(angle); }

PELM_API void pScaleSprite(PHandle sprite, float x, float y) { Need<Sprite3D>(sprite, kNoSprite, kNotSprite)->Scale(x, y); }

}  // extern "C"
