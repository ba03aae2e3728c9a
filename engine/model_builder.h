// Turning a B3D file into mesh entities: one Mesh per node that is not a bone, one surface per
// triangle set, the file's brushes and textures applied. A static build bakes every node
// transform into the vertices; an animated build keeps the transforms and gives the meshes
// their self-animators (node keys), animation controllers (sequences) and skeletons (bones).
#pragma once

#include <vector>

#include "engine/loaders/b3dloader.h"

namespace pelm {

class Mesh;

// Load a model into an existing mesh; a mesh that already has geometry only becomes standalone.
void DX9_LoadMesh(Mesh* mesh, const char* file_name);
void DX9_LoadAnimMesh(Mesh* mesh, const char* file_name);

// Builds `mesh` from `node` and recurses into the node's children; new child meshes are appended
// to EntityList as they are made.
// `inherited`: the sequences of the nearest node above that has any, which node animation
// plays when the node has none of its own.
void DX9_BuildMeshFromB3D(Mesh* mesh, B3DNode& node, std::vector<B3DTexture>& textures,
                          std::vector<B3DBrush>& brushes, bool animated,
                          const std::vector<B3DSequence>* inherited = nullptr);

// Appends the mesh to AnimatedMeshList (no duplicate test: a mesh takes one step per entry).
void AddAnimatedMesh(Mesh* mesh);

}  // namespace pelm
