// Node animation: a mesh of an animated model moved, turned and scaled by its own keys.
// Filled in with skeletal animation: until then an animator holds no keys and moves nothing.
#pragma once

namespace pelm {

class Mesh;
struct B3DNode;

class SelfAnimator {
 public:
  // The mesh's animator from the node's keys.
  static void Create(Mesh* mesh, const B3DNode& node);

  // An animator for a mesh copy, owned by `owner`.
  SelfAnimator* Clone(Mesh* owner) const;
};

}  // namespace pelm
