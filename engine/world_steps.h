// The per-frame steps of animation and collisions that the world update runs.
#pragma once

namespace pelm {

class Mesh;

// The animation step of one mesh of AnimatedMeshList, for the current camera.
void AnimateMesh(Mesh* mesh, float speed);
// Tests every collision rule in the order they were made and applies the responses.
void UpdateCollisions();

}  // namespace pelm
