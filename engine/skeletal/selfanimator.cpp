#include "engine/skeletal/selfanimator.h"

#include "engine/mesh.h"

namespace pelm {

// Filled in with skeletal animation.
void SelfAnimator::Create(Mesh* mesh, const B3DNode& /*node*/) {
  if (mesh->self_animator == nullptr) mesh->self_animator = new SelfAnimator();
}

SelfAnimator* SelfAnimator::Clone(Mesh* /*owner*/) const { return new SelfAnimator(); }

}  // namespace pelm
