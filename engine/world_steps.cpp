#include "engine/world_steps.h"

#include "engine/mesh.h"

namespace pelm {

// The step measures its own time; the world update's speed is not used.
void AnimateMesh(Mesh* mesh, float) { mesh->UpdateAnimation(); }

// Entities collide once collisions are in; until then the step has nothing to do.
void UpdateCollisions() {}

}  // namespace pelm
