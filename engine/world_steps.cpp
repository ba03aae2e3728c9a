#include "engine/world_steps.h"

#include "engine/collision.h"

namespace pelm {

// Meshes animate once that subsystem is in; until then the step has nothing to do.
void AnimateMesh(Mesh*, float) {}

void UpdateCollisions() {
  if (Collisions != nullptr) Collisions->Update();
}

}  // namespace pelm
