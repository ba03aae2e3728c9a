#include "engine/drawn_pose.h"

#include <algorithm>

#include "engine/mesh.h"
#include "engine/surface.h"
#include "platform/gpukit/math.h"

namespace pelm {

const Skeleton* PosedSkeleton(Entity* entity) {
  if (entity == nullptr || entity->kind != kMeshKind) return nullptr;
  const Skeleton* skeleton = static_cast<Mesh*>(entity)->skeleton;
  return skeleton != nullptr && skeleton->posed() ? skeleton : nullptr;
}

DrawnPose::DrawnPose(Entity* entity, Surface* surface) : surface_(surface) {
  if (surface->vertex_buffer == nullptr || surface->vertex_count <= 0) return;
  count_ = std::min<int>(surface->vertex_count, static_cast<int>(surface->vertex_buffer->size() / sizeof(Vertex)));
  if (const Skeleton* skeleton = PosedSkeleton(entity)) {
    bind_ = surface->LockBindPose(&bind_count_);
    bind_count_ = std::min(bind_count_, count_);
    palette_ = skeleton->Palette();
    // Vertices added after the bind pose was taken have no rest place: they follow the entity
    // as the palette placed it.
    world_ = palette_.points[0];
  } else {
    world_ = entity->GetWorldMatrix();
  }
  if (bind_count_ < count_) vertices_ = surface->LockVB(pgpu::D3DLOCK_READONLY);
}

DrawnPose::~DrawnPose() {
  if (bind_ != nullptr) surface_->UnlockBindPose();
  if (vertices_ != nullptr) surface_->UnlockVB();
}

Vector3 DrawnPose::operator[](int i) const {
  Vector3 out;
  if (i < bind_count_) {
    const Vertex& v = bind_[i];
    const Vector3 p(v.x, v.y, v.z);
    pgpukit::Vec3TransformCoord(&out, &p, &palette_.points[palette_.slot_of[v.indices & 0xFFu]]);
  } else {
    const Vertex& v = vertices_[i];
    const Vector3 p(v.x, v.y, v.z);
    pgpukit::Vec3TransformCoord(&out, &p, &world_);
  }
  return out;
}

}  // namespace pelm
