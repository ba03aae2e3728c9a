// The bone tree of a skinned mesh, posed by its animation and used to deform the surfaces as
// they are drawn or picked. Filled in with skeletal animation: until then a skeleton holds no
// bones and a skinned mesh draws and picks in its bind pose.
#pragma once

#include "engine/math.h"

namespace pgpu {
class VertexBuffer;
}

namespace pelm {

class Bone;
class Mesh;
class Surface;
struct B3DNode;

class Skeleton {
 public:
  // Builds a bone and its bone descendants from a model's bone node, below `parent`; without
  // a parent the mesh gets a new skeleton holding the bone as its root.
  static void CreateBone(Mesh* mesh, const B3DNode& bone_node, Bone* parent);

  // A copy for a mesh copy.
  Skeleton* Clone() const;
  // A new temporary vertex buffer holding the surface's posed vertices, which the caller
  // releases; null when the surface is to be used as it is.
  pgpu::VertexBuffer* ApplySkin(Surface* surface);
};

// Draws a skinned mesh's surfaces by its skinning mode (queueing the transparent ones); false
// when the mesh is not drawn as skinned, so that its own surface list is drawn.
bool DrawSkinned(Mesh* mesh, const Matrix4& world);

}  // namespace pelm
