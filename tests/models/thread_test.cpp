// Models loaded on threads of the host's own while its thread renders: the threads read the
// files, the host's frame calls build the models and join them to the scene. Run under the
// thread sanitizer as well (the tsan preset).
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/skeletal/skeleton.h"
#include "models_fixture.h"

namespace {

using models_test::AsMesh;
using pelm::Mesh;

class ModelThreads : public models_test::ModelFolder {
 protected:
  void SetUp() override {
    ModelFolder::SetUp();
    WritePng("crate.png", 4, 2, 0xFF3366CC);
    WritePng("skin.png", 2, 2, 0xFFCC6633);
    cube = Write(b3dw::CubeScene(), "cube.b3d");
    arm = Write(b3dw::SkinnedScene(1), "arm.b3d");
  }

  std::string cube, arm;
};

// What one loader thread does, in order: the loads that return a handle first, then one that
// ends the thread.
struct Loader {
  PHandle parent = 0;
  std::string first, second, last;  // pLoadAnimMesh, pLoadMesh, then the ending load
  PHandle (*ending)(const char*, PHandle) = nullptr;
  PHandle animated = 0, plain = 0;
  std::atomic<bool> returned{false};
};

void* RunLoader(void* arg) {
  auto* job = static_cast<Loader*>(arg);
  job->animated = pLoadAnimMesh(job->first.c_str(), job->parent);
  job->plain = pLoadMesh(job->second.c_str(), job->parent);
  job->ending(job->last.c_str(), job->parent);
  job->returned = true;
  return nullptr;
}

std::vector<PHandle> Children(PHandle parent) {
  std::vector<PHandle> out;
  for (int i = 0; i < pCountChildren(parent); ++i) out.push_back(pGetChild(parent, i));
  return out;
}

// Two threads load the same textured cube and skinned arm (identical static buffers that the
// device shares between meshes) while the host's thread turns their parent and draws every
// frame. Each model joins at one of the host's frame calls, built on the host's thread, with
// its textures and skeleton; the loads that return hand back the model that joined.
TEST_F(ModelThreads, TwoThreadsLoadWhileTheHostRendersAndTurnsTheParent) {
  const PHandle camera = pCreateCamera(0);
  pPositionEntity(camera, 0, 1, -8, 0);
  const PHandle parent = pCreatePivot(0);
  Loader jobs[2];
  jobs[0].first = arm, jobs[0].second = cube, jobs[0].last = cube, jobs[0].ending = pLoadMeshInThread;
  jobs[1].first = arm, jobs[1].second = arm, jobs[1].last = cube, jobs[1].ending = pLoadMeshTest;
  pthread_t threads[2];
  for (int i = 0; i < 2; ++i) {
    jobs[i].parent = parent;
    ASSERT_EQ(pthread_create(&threads[i], nullptr, RunLoader, &jobs[i]), 0);
  }
  const std::size_t animated_before = pelm::AnimatedMeshList.Size();
  int frames = 0;
  for (; frames < 100000 && pCountChildren(parent) < 6; ++frames) {
    pTurnEntity(parent, 0, 3, 0, 0);
    pUpdateWorld(1);
    pRenderWorld(0);
    pFlip();
  }
  for (pthread_t thread : threads) ASSERT_EQ(pthread_join(thread, nullptr), 0);
  ASSERT_EQ(pCountChildren(parent), 6) << "after " << frames << " frames";

  const std::vector<PHandle> children = Children(parent);
  for (const Loader& job : jobs) {
    EXPECT_FALSE(job.returned) << "the ending loads end their thread";
    for (PHandle model : {job.animated, job.plain})
      EXPECT_NE(std::find(children.begin(), children.end(), model), children.end()) << "a returned model joined";
  }
  int cubes = 0, animated = 0;
  for (PHandle child : children) {
    Mesh* mesh = AsMesh(child);
    ASSERT_EQ(mesh->surfaces.size(), 1u);
    EXPECT_EQ(mesh->standalone, 1);
    EXPECT_TRUE(pelm::EntityList.Contains(mesh));
    pelm::Texture* texture = mesh->surfaces[0]->layers[0].texture;
    ASSERT_NE(texture, nullptr) << "the model's texture, uploaded on the host's thread";
    if (mesh->surfaces[0]->vertex_count == 24) {
      ++cubes;
      EXPECT_EQ(texture->Width(), 4u);
    } else {
      EXPECT_EQ(texture->Width(), 2u);
      if (mesh->skeleton != nullptr) ++animated;
    }
  }
  EXPECT_EQ(cubes, 3);
  EXPECT_EQ(animated, 2) << "the two animated loads are skinned";
  EXPECT_EQ(pelm::AnimatedMeshList.Size(), animated_before + 2);

  // The models are drawn: the middle of the frame is no longer the clear colour.
  pClsColor(0, 0, 0);
  pRenderWorld(0);
  EXPECT_NE(pelm_test::Pixel(pelm_test::ReadBackBuffer(), width_ / 2, height_ / 2) & 0xFFFFFF, 0u);
  // The cubes of both threads share their identical buffers: freeing the other models leaves one
  // cube drawn with its buffers.
  PHandle kept = 0;
  for (PHandle child : children) {
    if (AsMesh(child)->surfaces[0]->vertex_count == 24 && kept == 0) {
      kept = child;
      continue;
    }
    pFreeEntity(child);
  }
  ASSERT_EQ(pCountChildren(parent), 1);
  pRenderWorld(0);
  EXPECT_NE(pelm_test::Pixel(pelm_test::ReadBackBuffer(), width_ / 2, height_ / 2) & 0xFFFFFF, 0u);
}

// A thread's model is not there when the thread ends, only from the host's next frame call on;
// each of the three frame calls joins it.
TEST_F(ModelThreads, ThreadModelsJoinAtTheHostsNextFrameCall) {
  void (*const calls[])() = {[] { pUpdateWorld(1); }, [] { pRenderWorld(0); }, [] { pFlip(); }};
  for (auto call : calls) {
    Loader job;
    job.parent = pCreatePivot(0);
    job.first = arm, job.second = cube, job.last = cube, job.ending = pLoadMeshInThread;
    pthread_t thread;
    // The two loads that return wait for the host: the test makes frame calls until both
    // models have joined and makes none after, so the ending load is the one left.
    ASSERT_EQ(pthread_create(&thread, nullptr, RunLoader, &job), 0);
    while (pCountChildren(job.parent) < 2) pUpdateWorld(1);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    EXPECT_EQ(pCountChildren(job.parent), 2);
    const std::size_t listed = pelm::EntityList.Size();
    call();
    ASSERT_EQ(pCountChildren(job.parent), 3);
    EXPECT_EQ(pelm::EntityList.Size(), listed + 1);
    EXPECT_EQ(pelm::EntityList[listed], AsMesh(pGetChild(job.parent, 2)));
  }
}

// A load a thread could not read is reported by the host's next frame call, as the same load
// on the host's thread reports it; the thread itself ends quietly.
TEST_F(ModelThreads, AThreadsFailedReadIsReportedByTheHostsFrameCall) {
  const std::string missing = folder + "/missing.b3d";
  const auto load_and_render = [&] {
    Loader job;
    job.first = arm, job.second = cube, job.last = missing, job.ending = pLoadMeshTest;
    job.parent = pCreatePivot(0);
    pthread_t thread;
    if (pthread_create(&thread, nullptr, RunLoader, &job) != 0) std::abort();
    while (pCountChildren(job.parent) < 2) pUpdateWorld(1);
    pthread_join(thread, nullptr);
    std::fputs("thread ended\n", stderr);
    pRenderWorld(0);
  };
  EXPECT_EXIT(load_and_render(), testing::ExitedWithCode(1),
              "thread ended\n(.|\n)*" + models_test::Report("DX9_LoadMesh", "Can't load mesh! File does not exists!"));
}

}  // namespace
