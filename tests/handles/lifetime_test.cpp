// What the host frees while the engine still draws with it: textures on surfaces and brushes
// stay drawn until their last user goes, and only then give their device textures back; the
// host's handle is dead from the free on. Freed images and fonts leave nothing behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "../drawing/scene.h"
#include "engine/mesh.h"
#include "engine/pixel_buffer.h"
#include "engine/texture.h"
#include "platform/gpu/device.h"

namespace {

using drawing_test::kHeight;
using drawing_test::kWidth;

constexpr std::uint32_t kTexel = 0xFF3080C0;

// Device textures alive once the stages have let go: the device keeps what it last bound.
std::size_t LiveTextures() {
  for (pgpu::DWORD stage = 0; stage < 8; ++stage) pelm::Device->SetTexture(stage, nullptr);
  return pgpu::BaseTexture::LiveCount();
}

// A 2 x 2 24-bit BMP of one colour.
void WriteBmp(const std::string& path, std::uint32_t argb) {
  std::vector<unsigned char> b = {'B', 'M'};
  auto put = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
  };
  put(54 + 16, 4), put(0, 4), put(54, 4);
  put(40, 4), put(2, 4), put(2, 4), put(1, 2), put(24, 2), put(0, 4), put(16, 4);
  put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
  for (int row = 0; row < 2; ++row) {
    for (int x = 0; x < 2; ++x) put(argb & 0xFFFFFF, 3);
    put(0, 2);  // rows padded to 4 bytes
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
}

// An 8 x 8 created texture filled with one colour.
PHandle FilledTexture(std::uint32_t argb) {
  PHandle handle = pCreateTexture(8, 8, 0, 0);
  auto* t = reinterpret_cast<pelm::Texture*>(handle);
  t->Lock(0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) t->writePixel(x, y, argb, 0);
  t->Unlock(0);
  return handle;
}

class Lifetime : public drawing_test::Scene {
 protected:
  void SetUp() override {
    drawing_test::Scene::SetUp();
    file_ = testing::TempDir() + "lifetime_" + std::to_string(::getpid()) + ".bmp";
    WriteBmp(file_, kTexel);
    textures_before_ = LiveTextures();
  }
  void TearDown() override {
    drawing_test::Scene::TearDown();
    std::remove(file_.c_str());
  }
  // A full-bright quad in front of the camera: its pixels are its texels.
  PHandle Quad() {
    PHandle quad = drawing_test::CreateQuad();
    pPositionEntity(quad, 0, 0, 3, 0);
    pEntityFX(quad, 1);
    return quad;
  }
  std::uint32_t Centre() {
    Render();
    return drawing_test::Pixel(kWidth / 2, kHeight / 2) & 0xFFFFFF;
  }

  std::string file_;
  std::size_t textures_before_ = 0;
};

struct InUse {
  const char* what;
  // Puts a texture the host then frees (and whatever else the case frees) on `quad`.
  void (*paint_and_free)(PHandle quad, const std::string& file);
};

TEST_F(Lifetime, FreedTexturesStayDrawnUntilTheirLastUserGoes) {
  const InUse cases[] = {
      {"created texture on the surface",
       [](PHandle quad, const std::string&) {
         PHandle t = FilledTexture(kTexel);
         pEntityTexture(quad, t, 0, 0);
         pFreeTexture(t);
       }},
      {"loaded texture on a freed brush",
       [](PHandle quad, const std::string& file) {
         PHandle t = pLoadTexture(file.c_str(), 1);
         PHandle brush = pCreateBrush(255, 255, 255);
         pBrushTexture(brush, t, 0, 0);
         pBrushFX(brush, 1);
         pPaintEntity(quad, brush);
         pFreeTexture(t);
         pFreeBrush(brush);
       }},
      {"loaded brush, brushes and textures cleared",
       [](PHandle quad, const std::string& file) {
         PHandle brush = pLoadBrush(file.c_str(), 1, 0, 0);
         pBrushFX(brush, 1);
         pPaintEntity(quad, brush);
         pClearWorld(0, 1, 1);
       }},
  };
  for (const InUse& c : cases) {
    SCOPED_TRACE(c.what);
    PHandle quad = Quad();
    c.paint_and_free(quad, file_);
    EXPECT_TRUE(pelm::TextureList.Empty());
    EXPECT_EQ(Centre(), kTexel & 0xFFFFFF);
    EXPECT_EQ(LiveTextures(), textures_before_ + 1);
    // The last user gone, so is the texture.
    pFreeEntity(quad);
    EXPECT_EQ(LiveTextures(), textures_before_);
  }
}

TEST_F(Lifetime, ATextureTheHostFreedIsNoHandleWhileItIsStillDrawn) {
  const struct {
    const char* what;
    void (*use)(PHandle texture);
    const char* text;
  } cases[] = {
      {"freed twice", [](PHandle t) { pFreeTexture(t); }, "pFreeTexture\\(\\)(.|\n)*Texture does not exists!"},
      {"measured", [](PHandle t) { pTextureWidth(t); }, "pTextureWidth\\(\\)(.|\n)*Texture does not exists!"},
      {"put on a brush", [](PHandle t) { pBrushTexture(pCreateBrush(1, 2, 3), t, 0, 0); },
       "pBrushTexture\\(\\)(.|\n)*Texture does not exists!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PHandle quad = Quad();
    PHandle t = FilledTexture(kTexel);
    pEntityTexture(quad, t, 0, 0);
    pFreeTexture(t);
    EXPECT_EXIT(c.use(t), testing::ExitedWithCode(1), c.text);
    pFreeEntity(quad);
  }
}

// A host that loads and frees the same file over and over keeps one device texture at most.
TEST_F(Lifetime, LoadingAndFreeingAFileAgainAndAgainKeepsNothing) {
  for (int i = 0; i < 20; ++i) {
    PHandle t = pLoadTexture(file_.c_str(), 1);
    EXPECT_EQ(LiveTextures(), textures_before_ + 1);
    pFreeTexture(t);
    PHandle brush = pLoadBrush(file_.c_str(), 1, 0, 0);
    pFreeBrush(brush);
    pFreeTexture(pelm::HandleOf(pelm::TextureList[0]));
  }
  EXPECT_EQ(LiveTextures(), textures_before_);
  EXPECT_TRUE(pelm::TextureList.Empty());
}

// The chosen texture buffer holds its texture: writing to it after the host freed it writes
// into what the surface draws, not into freed memory.
TEST_F(Lifetime, TheChosenTextureBufferKeepsAFreedTexture) {
  PHandle quad = Quad();
  PHandle t = FilledTexture(0xFF000000);
  pEntityTexture(quad, t, 0, 0);
  const int buffer = pTextureBuffer(t, 0);
  pFreeTexture(t);
  pLockBuffer(buffer);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pWritePixelFast(x, y, static_cast<int>(kTexel), buffer);
  pUnlockBuffer(buffer);
  EXPECT_EQ(Centre(), kTexel & 0xFFFFFF);
  pFreeEntity(quad);
  EXPECT_EQ(LiveTextures(), textures_before_ + 1);  // still chosen
  pTextureBuffer(FilledTexture(0), 0);
  EXPECT_EQ(LiveTextures(), textures_before_ + 1);  // only the newly chosen one
}

// A freed image that was the chosen buffer is no buffer any more: its pixels read 0, writes go
// nowhere, and nothing reaches the deleted record.
TEST_F(Lifetime, AFreedImageIsNoBufferAnyMore) {
  PHandle image = pCreateImage(8, 8, 1);
  const int buffer = pImageBuffer(image, 0);
  pWritePixel(1, 1, static_cast<int>(kTexel), buffer);
  EXPECT_EQ(static_cast<std::uint32_t>(pReadPixel(1, 1, buffer)), kTexel);
  pFreeImage(image);
  EXPECT_EQ(pelm::SelectedImageBuffer.image, nullptr);
  pWritePixel(1, 1, static_cast<int>(kTexel), buffer);
  EXPECT_EQ(pReadPixel(1, 1, buffer), 0);
  EXPECT_EXIT(pFreeImage(image), testing::ExitedWithCode(1), "pFreeImage\\(\\)(.|\n)*Image does not exists!");
}

}  // namespace
