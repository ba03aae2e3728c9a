// Where a surface's vertices are as its entity was last drawn, in world space: what polygon
// collisions and mesh intersections meet, so that they meet what the screen shows.
//
// A skinned mesh whose skeleton has been posed is drawn from the surface's bind pose moved by
// the bones' palette (which holds the entity's world matrix as of that pose), in every skinning
// mode: the device, the shaders and software skinning all move the bind pose by the same
// matrices, and software skinning's copy in the vertex buffer is not read. Every other surface,
// and a skinned mesh before its first pose, is drawn from its vertex buffer placed by the
// entity's world matrix.
#pragma once

#include "engine/math.h"
#include "engine/skeletal/skeleton.h"

namespace pelm {

class Entity;
class Surface;
struct Vertex;

// The skeleton that places the entity's surfaces, when the entity is a mesh whose skeleton has
// been posed; null otherwise.
const Skeleton* PosedSkeleton(Entity* entity);

class DrawnPose {
 public:
  // Reads the surface's buffers until destroyed.
  DrawnPose(Entity* entity, Surface* surface);
  ~DrawnPose();
  DrawnPose(const DrawnPose&) = delete;
  DrawnPose& operator=(const DrawnPose&) = delete;

  // The vertices the surface holds.
  int count() const { return count_; }
  // Vertex i (below count()) in world space.
  Vector3 operator[](int i) const;

 private:
  Surface* surface_;
  int count_ = 0;
  const Vertex* vertices_ = nullptr;  // the vertex buffer, when read
  const Vertex* bind_ = nullptr;      // the bind pose of a posed skinned surface
  int bind_count_ = 0;
  SkinPalette palette_;
  Matrix4 world_;  // places the vertex buffer's vertices
};

}  // namespace pelm
