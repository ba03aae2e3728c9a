#include "engine/world_steps.h"

#include "engine/collision.h"
#include "engine/mesh.h"

namespace pelm {

// The step measures its own time; the world update's speed is not used.
void AnimateMesh(Mesh* mesh, float) { mesh->UpdateAnimation(); }

void UpdateCollisions() {
  if (Collisions != nullptr) Collisions->Update();
}

}  // namespace pelm
