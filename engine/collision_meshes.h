// Whether two meshes intersect, triangle against triangle, in world space.
#pragma once

namespace pelm {

class Mesh;

// The triangles of each mesh's flat arrays (its inner children's too when the mesh stands on
// its own), placed by its world matrix; true at the first pair that shares a point. Whatever
// the answer, the flat arrays the mesh-buffer exports handed out for either mesh are released.
bool MeshesIntersect(Mesh* a, Mesh* b);

}  // namespace pelm
