// A device and a folder of its own for each test: models and their textures are written there
// and everything loaded is cleared with the world.
#pragma once

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "b3dwriter.h"
#include "engine/globals.h"
#include "engine/mesh.h"
#include "pelm3d.h"
#include "support/scene.h"

namespace models_test {

inline pelm::Mesh* AsMesh(PHandle h) { return reinterpret_cast<pelm::Mesh*>(h); }

// One vertex buffer read back.
inline std::vector<pelm::Vertex> Vertices(pelm::Surface* s) {
  const pelm::Vertex* v = s->LockVB();
  std::vector<pelm::Vertex> out(v, v + s->vertex_count);
  s->UnlockVB();
  return out;
}

inline std::string Report(const char* function, const char* message) {
  return std::string("Function:   ") + function + "\\(\\)\nError message:\n" + message;
}

class ModelFolder : public pelm_test::HeadlessScene {
 protected:
  void SetUp() override {
    HeadlessScene::SetUp();
    std::string pattern = testing::TempDir() + "models_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    pClearWorld(1, 1, 1);
    std::filesystem::remove_all(folder);
  }

  std::string Write(const b3dw::Scene& scene, const std::string& name) {
    const std::filesystem::path path = std::filesystem::path(folder) / name;
    std::filesystem::create_directories(path.parent_path());
    EXPECT_TRUE(b3dw::WriteFile(scene, path.string())) << path;
    return path.string();
  }
  // An opaque image of one colour (ARGB).
  void WritePng(const std::string& name, int width, int height, std::uint32_t argb) {
    const std::filesystem::path path = std::filesystem::path(folder) / name;
    std::filesystem::create_directories(path.parent_path());
    std::vector<std::uint8_t> rgba;
    for (int i = 0; i < width * height; ++i)
      for (int shift : {16, 8, 0, 24}) rgba.push_back(static_cast<std::uint8_t>(argb >> shift));
    ASSERT_NE(stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4), 0) << path;
  }

  std::string folder;
};

}  // namespace models_test
