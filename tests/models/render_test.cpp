// A loaded model drawn under a camera: the pixels its geometry covers and their lit colour.
#include <cmath>

#include "../drawing/scene.h"
#include "models_fixture.h"

namespace models_test {
namespace {

using drawing_test::kHeight;
using drawing_test::kWidth;

class ModelDrawing : public drawing_test::Scene {
 protected:
  void TearDown() override {
    drawing_test::Scene::TearDown();
    std::filesystem::remove_all(folder);
  }
  std::string folder = testing::TempDir() + "model_drawing_" + std::to_string(getpid());
};

TEST_F(ModelDrawing, CubeCoversItsProjectedFrontFace) {
  b3dw::Scene scene = b3dw::CubeScene();
  scene.brushes[0].red = 0.6f, scene.brushes[0].green = 0.3f, scene.brushes[0].blue = 0.1f;
  // No highlight, so that the face's colour is the diffuse and ambient terms alone.
  scene.brushes[0].shininess = 0;
  std::filesystem::create_directories(folder);
  const std::string file = folder + "/cube.b3d";
  ASSERT_TRUE(b3dw::WriteFile(scene, file));
  // The static load leaves the model at the origin; the root carries it as one entity.
  PHandle cube = pLoadMesh(file.c_str(), 0);
  pPositionEntity(cube, 0.5f, 0, 6, 0);
  Render();

  // The front face (z = 5, x in -0.5..1.5, y in -1..1) through the default lens: the
  // projection scales y / z by cot(fov / 2) with the vertical field fov = atan(1 / zoom), and
  // x alike since the aspect is divided out again.
  const double focal = 1.0 / std::tan(std::atan(1.0) / 2.0) * kHeight / 2.0;
  const double z = 5.0;
  const double left = kWidth / 2.0 + focal * -0.5 / z, right = kWidth / 2.0 + focal * 1.5 / z;
  const double top = kHeight / 2.0 - focal * 1.0 / z, bottom = kHeight / 2.0 + focal * 1.0 / z;
  const std::vector<std::uint32_t> pixels = drawing_test::ReadBackBuffer();
  const drawing_test::Rgb lit = drawing_test::Lit({0.6, 0.3, 0.1}, 1);
  int covered = 0, checked = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const double cx = x + 0.5, cy = y + 0.5;
      const bool inside = cx > left + 1 && cx < right - 1 && cy > top + 1 && cy < bottom - 1;
      const bool outside = cx < left - 1 || cx > right + 1 || cy < top - 1 || cy > bottom + 1;
      if (!inside && !outside) continue;
      ++checked;
      const std::uint32_t p = pixels[static_cast<std::size_t>(y * kWidth + x)];
      SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
      if (inside) {
        ++covered;
        drawing_test::ExpectColour(p, lit, "front face");
      } else {
        drawing_test::ExpectColour(p, Background(), "background");
      }
      if (HasFailure()) return;
    }
  EXPECT_GT(covered, 200);
  EXPECT_GT(checked, covered);
}

// A loaded model's textures are its surfaces': clearing the host's textures and the loader's
// cache leaves it drawn as it was, loading it again and again keeps one cached texture, and
// clearing the model as well gives every device texture back.
TEST_F(ModelDrawing, ClearingTexturesLeavesALoadedModelTextured) {
  constexpr std::uint32_t kTexel = 0xFF3080C0;
  b3dw::Scene scene = b3dw::CubeScene();
  scene.brushes[0].fx = 1;  // full-bright: its pixels are its texels
  std::filesystem::create_directories(folder);
  const std::string file = folder + "/cube.b3d";
  ASSERT_TRUE(b3dw::WriteFile(scene, file));
  std::vector<std::uint8_t> rgba;
  for (int i = 0; i < 16; ++i)
    for (int shift : {16, 8, 0, 24}) rgba.push_back(static_cast<std::uint8_t>(kTexel >> shift));
  ASSERT_NE(stbi_write_png((folder + "/crate.png").c_str(), 4, 4, 4, rgba.data(), 16), 0);
  auto live_textures = [] {
    for (pgpu::DWORD stage = 0; stage < 8; ++stage) pelm::Device->SetTexture(stage, nullptr);
    return pgpu::BaseTexture::LiveCount();
  };
  const std::size_t live = live_textures();
  auto centre = [&] {
    Render();
    return drawing_test::Pixel(kWidth / 2, kHeight / 2) & 0xFFFFFF;
  };

  PHandle cube = pLoadMesh(file.c_str(), 0);
  pPositionEntity(cube, 0, 0, 6, 0);
  EXPECT_EQ(centre(), kTexel & 0xFFFFFF);
  pClearWorld(0, 0, 1);
  EXPECT_TRUE(pelm::TextureCache->empty());
  EXPECT_EQ(centre(), kTexel & 0xFFFFFF);
  EXPECT_EQ(live_textures(), live + 1);
  for (int i = 0; i < 5; ++i) pFreeEntity(pLoadMesh(file.c_str(), 0));
  EXPECT_EQ(pelm::TextureCache->size(), 1u);
  EXPECT_EQ(live_textures(), live + 2);  // the first model's and the cache's
  pClearWorld(1, 1, 1);
  EXPECT_EQ(live_textures(), live);
}

}  // namespace
}  // namespace models_test
