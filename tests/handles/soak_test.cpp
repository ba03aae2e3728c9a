// The soak benchmark's loop (bench/handles/soak_loop.h) at a few hundred frames: after the
// first frames have filled what is filled once (lists, caches, the device's pools), the heap in
// use stays where it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <string>

#include "bench/handles/soak_loop.h"
#include "support/heap.h"
#include "support/scene.h"

namespace {

class Soak : public pelm_test::HeadlessScene {
 protected:
  void SetUp() override {
    HeadlessScene::SetUp();
    folder_ = (std::filesystem::path(testing::TempDir()) / ("pelm_soak_" + std::to_string(getpid()))).string();
    files_ = pelm_soak::WriteFiles(folder_);
    camera_ = pCreateCamera(0);
  }
  void TearDown() override {
    pFreeEntity(camera_);
    HeadlessScene::TearDown();
    std::filesystem::remove_all(folder_);
  }
  // Heap growth, in bytes, over `frames` frames of `parts` after `warm` frames.
  long Growth(const std::string& parts, int warm, int frames) {
    for (int i = 0; i < warm; ++i) pelm_soak::Frame(files_, parts);
    const std::size_t before = pelm_test::HeapInUse();
    for (int i = 0; i < frames; ++i) pelm_soak::Frame(files_, parts);
    return static_cast<long>(pelm_test::HeapInUse()) - static_cast<long>(before);
  }
  std::string folder_;
  pelm_soak::Files files_;
  PHandle camera_ = 0;
};

// Each frame makes and frees some hundred objects of every family: a record or buffer left
// behind a frame shows as tens of kilobytes here. The first hundred frames fill the pools and
// the driver's caches, as the benchmark's measure does.
TEST_F(Soak, TheHeapInUseStaysWhereItWasFrameAfterFrame) {
  const long growth = Growth(pelm_soak::kAllParts, 100, 150);
  EXPECT_LT(growth, 8 * 1024) << growth / 150 << " bytes a frame";
}

}  // namespace
