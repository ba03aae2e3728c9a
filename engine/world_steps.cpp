#include "engine/world_steps.h"

namespace pelm {

// Meshes animate and entities collide once those subsystems are in; until then the steps
// have nothing to do.
void AnimateMesh(Mesh*, float) {}
void UpdateCollisions() {}

}  // namespace pelm
