// Animation: playing, timing, cutting and loading the sequences of animated meshes, and how
// skinned meshes are skinned.
#include <string>

#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/render.h"
#include "engine/mesh.h"
#include "engine/skeletal/animcontroller.h"
#include "pelm3d.h"

using namespace pelm;

namespace {

// A bone name from the host, copied; none is the whole skeleton.
std::string BoneName(const char* name) { return name != nullptr ? std::string(name) : std::string(); }

// The checks every animation export runs, in order; `controller_only` for the two speed
// exports, which have no meaning for node animation.
Mesh* NeedAnimated(PHandle entity, bool controller_only = false,
                   const std::source_location& at = std::source_location::current()) {
  Entity* e = Need<Entity>(entity, "Entity does not exists!", at);
  Check(e->kind == kMeshKind, "Entity is not mesh!", at);
  Mesh* mesh = static_cast<Mesh*>(e);
  Check(mesh->controller != nullptr || (!controller_only && mesh->self_animator != nullptr),
        "Entity is not animated mesh!", at);
  return mesh;
}

}  // namespace

extern "C" {

PELM_API void pAnimate(PHandle entity, int mode, float speed, int sequence, int transition, const char* bone_name) {
  mode = Clamp(mode, kAnimStop, kAnimOnce);
  NeedAnimated(entity)->Animate(sequence, mode, speed, transition, BoneName(bone_name));
}

PELM_API void pSetAnimSpeed(PHandle entity, float speed, const char* bone_name) {
  NeedAnimated(entity, true)->controller->SetTrackSpeed(speed, BoneName(bone_name));
}

PELM_API float pAnimSpeed(PHandle entity, const char* bone_name) {
  return NeedAnimated(entity, true)->controller->TrackSpeed(BoneName(bone_name));
}

PELM_API int pAnimating(PHandle entity, const char* bone_name) {
  return NeedAnimated(entity)->Animating(BoneName(bone_name)) ? 1 : 0;
}

PELM_API float pAnimTime(PHandle entity, const char* bone_name) {
  return NeedAnimated(entity)->AnimTime(BoneName(bone_name));
}

PELM_API int pAnimSeq(PHandle entity, const char* bone_name) { return NeedAnimated(entity)->AnimSeq(BoneName(bone_name)); }

PELM_API float pAnimLength(PHandle entity, const char* bone_name) {
  return NeedAnimated(entity)->AnimLength(BoneName(bone_name));
}

PELM_API void pSetAnimTime(PHandle entity, float time, const char* bone_name) {
  NeedAnimated(entity)->SetAnimTime(time, BoneName(bone_name));
}

PELM_API int pExtractAnimSeq(PHandle entity, int first_frame, int last_frame, int sequence) {
  return DX9_ExtractAnimSeq(NeedAnimated(entity), sequence, first_frame, last_frame);
}

PELM_API int pLoadAnimSeq(PHandle entity, const char* file_name) {
  return DX9_LoadAnimSeq(NeedAnimated(entity), file_name != nullptr ? file_name : "");
}

// The host numbers the methods 0 device blending, 1 shader skinning, anything else software
// skinning; models loaded from then on take it.
PELM_API void pSetSkinningMethod(int method) {
  RenderInstance.SkinningMethod = method == 0 ? 0 : (method == 1 ? 2 : 1);
}

PELM_API void pSetBonesArrayName(PHandle entity, const char* name) {
  Entity* e = Need<Entity>(entity, "Entity does not exists!");
  Check(e->kind == kMeshKind, "This function avaliable only for meshes with skeleton!");
  Mesh* mesh = static_cast<Mesh*>(e);
  const std::string array_name = name != nullptr ? name : "";
  mesh->BonesArrayName = array_name;
  // One level: the inner meshes directly below.
  mesh->ForEachInnerChild([&](Mesh* child) { child->BonesArrayName = array_name; });
}

}  // extern "C"
