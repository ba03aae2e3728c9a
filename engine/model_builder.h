// Turning a B3D file into mesh entities: one Mesh per node that is not a bone, one surface per
// triangle set, the file's brushes and textures applied. A static build bakes every node
// transform into the vertices; an animated build keeps the transforms and hands keys,
// sequences and bones to the animation modules through ModelAnimation.
#pragma once

#include <vector>

#include "engine/loaders/b3dloader.h"

namespace pelm {

class Mesh;

// The animation modules fill these when they start; an animated load without them builds the
// static parts (meshes, surfaces, node transforms) and leaves the rest out.
struct ModelAnimationHooks {
  // Node keys: make the mesh's SelfAnimator.
  void (*create_self_animator)(Mesh* mesh, const B3DNode& node) = nullptr;
  // Node sequences (fps already mended): give the mesh its AnimController with one animation
  // set per sequence, and the skinning method of the renderer.
  void (*create_controller)(Mesh* mesh, const B3DNode& node) = nullptr;
  // A bone child (numbered 1 or the grouping node): build the mesh's skeleton from it.
  void (*create_bone)(Mesh* mesh, const B3DNode& bone_node) = nullptr;
  // After the children: the controller takes the mesh's skeleton.
  void (*attach_skeleton)(Mesh* mesh) = nullptr;
};
extern ModelAnimationHooks ModelAnimation;

// Load a model into an existing mesh; a mesh that already has geometry only becomes standalone.
void DX9_LoadMesh(Mesh* mesh, const char* file_name);
void DX9_LoadAnimMesh(Mesh* mesh, const char* file_name);

// Builds `mesh` from `node` and recurses into the node's children; new child meshes are appended
// to EntityList as they are made.
void DX9_BuildMeshFromB3D(Mesh* mesh, B3DNode& node, std::vector<B3DTexture>& textures,
                          std::vector<B3DBrush>& brushes, bool animated);

// Appends the mesh to AnimatedMeshList (no duplicate test: a mesh takes one step per entry).
void AddAnimatedMesh(Mesh* mesh);

}  // namespace pelm
