// Model loading: a B3D file into a new mesh tree, attached and listed once it is built.
#include <unistd.h>
#include <pthread.h>

#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/mesh.h"
#include "engine/model_builder.h"
#include "pelm3d.h"

using namespace pelm;

namespace {

// The root joins its parent and EntityList only after the build, so that the bake sees the
// file's transforms alone and the inner meshes are listed before it.
PHandle LoadModel(const char* file_name, PHandle parent, void (*load)(Mesh*, const char*)) {
  Mesh* mesh = new Mesh();
  load(mesh, file_name);
  mesh->SetParent(Optional<Entity>(parent));
  EntityList.Add(mesh);
  return HandleOf(mesh);
}

}  // namespace

extern "C" {

PELM_API PHandle pLoadMesh(const char* file_name, PHandle parent) { return LoadModel(file_name, parent, DX9_LoadMesh); }

PELM_API PHandle pLoadAnimMesh(const char* file_name, PHandle parent) {
  return LoadModel(file_name, parent, DX9_LoadAnimMesh);
}

// Ends the calling thread once the model is built; the process lives on while other threads
// run (and ends with code 0 when this was its last one).
// Hosts start these as threads, which end after the load. Called on the process's main thread
// they return the model instead: ending that thread would leave the process hanging.
PELM_API PHandle pLoadMeshTest(const char* file_name, PHandle parent) {
  const PHandle model = LoadModel(file_name, parent, DX9_LoadMesh);
  if (gettid() == getpid()) return model;
  pthread_exit(nullptr);
}

PELM_API PHandle pLoadMeshInThread(const char* file_name, PHandle parent) { return pLoadMeshTest(file_name, parent); }

}  // extern "C"
