// A drawing scene with a scratch folder for height maps, and the terrain's patch vertices read
// back from the device buffers.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "drawing/scene.h"
#include "engine/terrain.h"
#include "terrain/height_maps.h"

namespace terrain_test {

inline pelm::Terrain* T(PHandle h) { return reinterpret_cast<pelm::Terrain*>(h); }

inline std::vector<pelm::Vertex> Vertices(pelm::Surface* s) {
  std::vector<pelm::Vertex> out(static_cast<std::size_t>(s->vertex_count));
  const pelm::Vertex* v = s->LockVB();
  out.assign(v, v + s->vertex_count);
  s->UnlockVB();
  return out;
}

class TerrainScene : public drawing_test::Scene {
 protected:
  void SetUp() override {
    Scene::SetUp();
    folder = std::filesystem::temp_directory_path() / ("pelm_terrain_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    Scene::TearDown();
    std::filesystem::remove_all(folder);
  }
  std::string Path(const std::string& name) const { return (folder / name).string(); }

  // A map of the test pixels in the format, loaded.
  PHandle LoadMap(MapFormat f, int width, int height, std::vector<std::uint32_t>* pixels = nullptr) {
    const std::vector<std::uint32_t> p = MapPixels(width, height, IsGrey(f));
    const std::string path = Path(std::string("map") + (f >= MapFormat::kPngGrey8 ? ".png" : ".bmp"));
    WriteMap(path, f, width, height, p);
    if (pixels != nullptr) *pixels = p;
    return pLoadTerrain(path.c_str(), 0);
  }

  std::filesystem::path folder;
};

}  // namespace terrain_test
