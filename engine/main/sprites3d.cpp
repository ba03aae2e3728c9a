// 3D sprites: creation, loading, view mode, handle, roll and scale.
#include <source_location>

#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/sprite3d.h"
#include "pelm3d.h"

using namespace pelm;

namespace {

Sprite3D* NeedSprite(PHandle sprite, const std::source_location& at = std::source_location::current()) {
  Entity* e = Need<Entity>(sprite, "Sprite does not exists!", at);
  Check(e->kind == kSpriteKind, "Entity is not sprite!", at);
  return static_cast<Sprite3D*>(e);
}

PHandle Placed(Sprite3D* sprite, PHandle parent) {
  sprite->SetParent(reinterpret_cast<Entity*>(parent));
  EntityList.Add(sprite);
  return HandleOf(sprite);
}

}  // namespace

extern "C" {

PELM_API PHandle pCreateSprite(PHandle parent) {
  auto* sprite = new Sprite3D();
  sprite->Build();
  return Placed(sprite, parent);
}

PELM_API PHandle pLoadSprite(const char* file, int flags, PHandle parent) {
  auto* sprite = new Sprite3D();
  sprite->Load(file, flags);
  return Placed(sprite, parent);
}

PELM_API void pSpriteViewMode(PHandle sprite, int mode) {
  mode = Clamp(mode, 1, 4);
  NeedSprite(sprite)->view_mode = mode;
}

PELM_API void pHandleSprite(PHandle sprite, float x, float y) {
  Sprite3D* s = NeedSprite(sprite);
  s->handle_x = x;
  s->handle_y = y;
}

PELM_API void pRotateSprite(PHandle sprite, float angle) { NeedSprite(sprite)->Rotate(angle); }

PELM_API void pScaleSprite(PHandle sprite, float x, float y) { NeedSprite(sprite)->Scale(x, y); }

}  // extern "C"
