#include "engine/skeletal/skeleton.h"

#include "engine/mesh.h"

namespace pelm {

// Filled in with skeletal animation.
void Skeleton::CreateBone(Mesh* mesh, const B3DNode& /*bone_node*/, Bone* parent) {
  if (parent == nullptr && mesh->skeleton == nullptr) mesh->skeleton = new Skeleton();
}

Skeleton* Skeleton::Clone() const { return new Skeleton(); }

pgpu::VertexBuffer* Skeleton::ApplySkin(Surface* /*surface*/) { return nullptr; }

bool DrawSkinned(Mesh* /*mesh*/, const Matrix4& /*world*/) { return false; }

}  // namespace pelm
