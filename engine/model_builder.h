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

// A load in two halves, for loads made on another thread than the host's: the file read into
// its records (no device, no engine state: any thread), then the build (textures, buffers,
// ModelDirectory, EntityList: the host's thread).
struct ModelFile {
  B3DNode root;
  std::vector<B3DTexture> textures;
  std::vector<B3DBrush> brushes;
};
void ReadModel(const char* file_name, bool animated, ModelFile* out);
// Builds a model read from `file_name` into `mesh`, which has no geometry yet.
void BuildModel(Mesh* mesh, const char* file_name, ModelFile& file, bool animated);

// Builds `mesh` from `node` and recurses into the node's children; new child meshes are appended
// to EntityList as they are made.
// `inherited`: the sequences of the nearest node above that has any, which node animation
// plays when the node has none of its own.
void DX9_BuildMeshFromB3D(Mesh* mesh, B3DNode& node, std::vector<B3DTexture>& textures,
                          std::vector<B3DBrush>& brushes, bool animated,
                          const std::vector<B3DSequence>* inherited = nullptr);

// Builds, attaches and lists the models read on other threads since the last call, in the order
// their reads ended (the host's thread, at its frame calls); makes the report of a read that
// failed.
void JoinLoadedModels();

// Appends the mesh to AnimatedMeshList (no duplicate test: a mesh takes one step per entry).
void AddAnimatedMesh(Mesh* mesh);

}  // namespace pelm
