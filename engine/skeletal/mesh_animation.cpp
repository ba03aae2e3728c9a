// The animation layer of a mesh: each request goes to its node animator when it has one, else
// to its skeletal controller; starting, stopping, setting the time, cutting and loading reach
// the inner meshes of its model too. And the per-mesh step of the world update.
#include <cmath>

#include "engine/camera.h"
#include "engine/globals.h"
#include "engine/render.h"
#include "engine/mesh.h"
#include "engine/skeletal/animcontroller.h"
#include "engine/skeletal/selfanimator.h"
#include "engine/skeletal/skeleton.h"
#include "platform/gpukit/math.h"
#include "platform/window/clock.h"

namespace pelm {

bool SurfaceInView(const Surface& surface, const Camera* camera, const Matrix4& world, const Vector3& scale) {
  if (camera == nullptr || camera->frustum == nullptr) return false;
  const float k = LargestScale(scale);
  Vector3 c;
  pgpukit::Vec3TransformCoord(&c, &surface.Centre(), &world);
  return camera->frustum->ContainsSphere(c.x, c.y, c.z, surface.Radius() * k);
}

void Mesh::Animate(int index, int mode, float speed, int transition, const std::string& bone_name) {
  if (self_animator != nullptr) {
    if (mode < 1)
      self_animator->active = 0;
    else
      self_animator->Animate(index, mode, speed);
  } else if (controller != nullptr) {
    // Stopping always names the whole skeleton's track, whatever name was passed.
    if (mode < 1)
      controller->StopTrack(std::string());
    else
      controller->Animate(index, mode, speed, transition, bone_name);
  }
  ForEachInnerChild([&](Mesh* child) { child->Animate(index, mode, speed, transition, bone_name); });
}

int Mesh::AnimSeq(const std::string& bone_name) const {
  if (self_animator != nullptr) return self_animator->sequence_index;
  if (controller != nullptr) return controller->TrackSetIndex(bone_name);
  return 0;
}

float Mesh::AnimLength(const std::string& bone_name) const {
  if (self_animator != nullptr) return self_animator->length;
  if (controller != nullptr) return controller->TrackLength(bone_name);
  return 0.0f;
}

float Mesh::AnimTime(const std::string& bone_name) const {
  if (self_animator != nullptr) return self_animator->local_time;
  if (controller != nullptr) return controller->TrackTime(bone_name);
  return 0.0f;
}

bool Mesh::Animating(const std::string& bone_name) const {
  if (self_animator != nullptr) return false;
  if (controller != nullptr) return controller->IsAnimating(bone_name);
  return false;
}

void Mesh::SetAnimTime(float time, const std::string& bone_name) {
  if (self_animator != nullptr)
    self_animator->time = time;
  else if (controller != nullptr)
    controller->SetTrackTime(time, bone_name);
  ForEachInnerChild([&](Mesh* child) { child->SetAnimTime(time, bone_name); });
}

int DX9_ExtractAnimSeq(Mesh* mesh, int index, int first_frame, int last_frame) {
  mesh->ForEachInnerChild([&](Mesh* child) { DX9_ExtractAnimSeq(child, index, first_frame, last_frame); });
  if (mesh->self_animator != nullptr) return mesh->self_animator->ExtractAnimationSet(index, first_frame, last_frame);
  if (mesh->controller != nullptr) return mesh->controller->ExtractAnimationSet(index, first_frame, last_frame);
  return 0;
}

namespace {

// A sequence read from another file goes to the mesh and every inner mesh of its model, so
// that sequence i names the same motion on all of them. An inner mesh whose node or skeleton
// the file does not hold gets an empty set at that number, and playing it leaves that mesh
// where it is: the numbers stay aligned and the parts the file does animate move. Only the
// mesh asked for reports a file without its animation ("Animation does not found in file!").
int LoadAnimSeq(Mesh* mesh, const char* file_name, bool required) {
  mesh->ForEachInnerChild([&](Mesh* child) { LoadAnimSeq(child, file_name, false); });
  if (mesh->self_animator != nullptr) return mesh->self_animator->LoadAnimationSet(file_name, required);
  if (mesh->controller != nullptr) return mesh->controller->LoadAnimationSet(file_name, required);
  return 0;
}

}  // namespace

int DX9_LoadAnimSeq(Mesh* mesh, const char* file_name) { return LoadAnimSeq(mesh, file_name, true); }

float Mesh::AnimationStep() {
  const std::uint32_t now = pwindow::TimeGetTime();
  // Milliseconds are counted as integers from the library's start and subtracted without
  // sign, so the step stays exact after hours of uptime and across the clock's wrap.
  const float dt = last_animation_update < 0
                       ? 0.0f
                       : static_cast<float>(now - static_cast<std::uint32_t>(last_animation_update)) * 0.001f;
  last_animation_update = now;
  return dt;
}

void Mesh::UpdateAnimation() {
  if (MeshHasGeometry == 0) return;
  if (dirty) UpdateWorldMatrix();
  if (self_animator != nullptr) {
    self_animator->Update(AnimationStep());
    return;
  }
  if (skeleton == nullptr) return;
  visible_surfaces.clear();
  const Vector3 total_scale = TotalScale();
  for (Surface* s : surfaces)
    if (SurfaceInView(*s, RenderInstance.current_camera, world_matrix, total_scale)) visible_surfaces.push_back(s);
  // Unseen, the clock stands still: the next step that sees the mesh covers the hidden time.
  if (visible_surfaces.empty()) return;
  const float dt = AnimationStep();
  if (controller != nullptr && !controller->tracks.empty()) {
    controller->RemoveStoppedTracks();
    controller->Update(dt);
  }
  if (dirty) UpdateWorldMatrix();
  // A rigged model without sequences has no controller: it stands in its rest pose.
  skeleton->Pose(world_matrix);
}

}  // namespace pelm
