// Model loading: a B3D file into a new mesh tree, attached and listed once it is built.
//
// The device and the scene belong to the host's thread (the one that started graphics). A load
// made there runs whole. A load made on any other thread reads and checks the file there, then
// hands the records to the host's thread, which builds the model (textures, buffers), attaches
// it to its parent and lists it at its next frame call (pUpdateWorld, pRenderWorld or pFlip);
// a report the read made is made there too, as the same load on the host's thread makes it.
#include <pthread.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/mesh.h"
#include "engine/model_builder.h"
#include "pelm3d.h"

using namespace pelm;

namespace {

// A model read on another thread, waiting for the host's thread.
struct PendingModel {
  std::string file_name;
  PHandle parent = 0;
  bool animated = false;
  bool read = false;  // false: `report` is what reading the file reported
  HeldReport report;
  ModelFile file;
  // A caller that waits for the model's handle: woken when `model` is set.
  bool waiting = false;
  bool built = false;
  PHandle model = 0;
};

struct PendingModels {
  std::mutex mutex;
  std::condition_variable built;
  std::vector<PendingModel*> models;  // in the order their reads ended
  std::atomic<bool> any{false};
};

// Lives as long as the process: a loader thread may still wait while the process ends.
PendingModels& Pending() {
  static auto* pending = new PendingModels;
  return *pending;
}

// The root joins its parent and EntityList only after the build, so that the bake sees the
// file's transforms alone and the inner meshes are listed before it.
PHandle Join(Mesh* mesh, PHandle parent) {
  mesh->SetParent(Optional<Entity>(parent));
  EntityList.Add(mesh);
  return HandleOf(mesh);
}

PHandle LoadHere(const char* file_name, PHandle parent, bool animated) {
  Mesh* mesh = new Mesh();
  if (animated)
    DX9_LoadAnimMesh(mesh, file_name);
  else
    DX9_LoadMesh(mesh, file_name);
  return Join(mesh, parent);
}

void ReadPending(void* context) {
  auto* model = static_cast<PendingModel*>(context);
  ReadModel(model->file_name.c_str(), model->animated, &model->file);
}

// Reads the file on the calling thread and queues it for the host's thread; with `wait`, returns
// the model once the host's thread has built it, else 0 at once.
PHandle LoadElsewhere(const char* file_name, PHandle parent, bool animated, bool wait) {
  auto* model = new PendingModel;
  model->file_name = file_name != nullptr ? file_name : "";
  model->parent = parent;
  model->animated = animated;
  model->waiting = wait;
  model->read = HoldReports(ReadPending, model, &model->report);
  PendingModels& pending = Pending();
  std::unique_lock<std::mutex> lock(pending.mutex);
  pending.models.push_back(model);
  pending.any.store(true, std::memory_order_release);
  if (!wait) return 0;
  pending.built.wait(lock, [model] { return model->built; });
  const PHandle handle = model->model;
  lock.unlock();
  delete model;
  return handle;
}

PHandle Load(const char* file_name, PHandle parent, bool animated, const std::source_location& at) {
  NeedGraphics(at);
  if (OnHostThread()) return LoadHere(file_name, parent, animated);
  return LoadElsewhere(file_name, parent, animated, true);
}

// The test loads end the calling thread after the load. The process's main thread gets the
// model instead: ending it would leave the process hanging.
PHandle LoadAndEndThread(const char* file_name, PHandle parent, const std::source_location& at) {
  NeedGraphics(at);
  const bool main_thread = gettid() == getpid();
  if (OnHostThread()) {
    const PHandle model = LoadHere(file_name, parent, false);
    if (main_thread) return model;
  } else {
    const PHandle model = LoadElsewhere(file_name, parent, false, main_thread);
    if (main_thread) return model;
  }
  pthread_exit(nullptr);
}

}  // namespace

namespace pelm {

void JoinLoadedModels() {
  PendingModels& pending = Pending();
  if (!pending.any.load(std::memory_order_acquire) || !OnHostThread()) return;
  std::vector<PendingModel*> models;
  {
    std::lock_guard<std::mutex> lock(pending.mutex);
    models.swap(pending.models);
    pending.any.store(false, std::memory_order_release);
  }
  for (PendingModel* model : models) {
    if (!model->read) Report(model->report);
    Mesh* mesh = new Mesh();
    BuildModel(mesh, model->file_name.c_str(), model->file, model->animated);
    mesh->standalone = 1;
    const PHandle handle = Join(mesh, model->parent);
    if (!model->waiting) {
      delete model;
      continue;
    }
    std::lock_guard<std::mutex> lock(pending.mutex);
    model->model = handle;
    model->built = true;
    pending.built.notify_all();
  }
}

}  // namespace pelm

extern "C" {

PELM_API PHandle pLoadMesh(const char* file_name, PHandle parent) {
  return Load(file_name, parent, false, std::source_location::current());
}

PELM_API PHandle pLoadAnimMesh(const char* file_name, PHandle parent) {
  return Load(file_name, parent, true, std::source_location::current());
}

// Hosts start these as threads, which end after the load: on a thread other than the host's,
// as soon as the file is read, the model joining the scene at the host's next frame call.
PELM_API PHandle pLoadMeshTest(const char* file_name, PHandle parent) {
  return LoadAndEndThread(file_name, parent, std::source_location::current());
}

PELM_API PHandle pLoadMeshInThread(const char* file_name, PHandle parent) {
  return LoadAndEndThread(file_name, parent, std::source_location::current());
}

}  // extern "C"
