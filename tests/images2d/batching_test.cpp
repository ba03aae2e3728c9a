// Images and text gathered into few draws still show exactly what the host's calls mean, in
// their order: expectations are painted here from the calls alone (solid squares over a known
// background), and every other use of the device between them — a shape, a read-back, a
// lock, a render of the world, another render target, freeing the image — sees the 2D draws
// made before it and none made after it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/globals.h"
#include "engine/quad_batch.h"
#include "engine/render.h"
#include "engine/sprite.h"
#include "pelm3d.h"
#include "images2d/bmp_file.h"
#include "world/world_fixture.h"

namespace {

using namespace pgpu;
using pelm_test::Pixel;
using pelm_test::ReadBackBuffer;
using pelm_test::WriteBmp;

constexpr int kWidth = 160, kHeight = 120;
constexpr std::uint32_t kBackground = 0x203040u;
constexpr std::uint32_t kRed = 0xE01010u, kGreen = 0x10E010u, kBlue = 0x1010E0u, kYellow = 0xE0E010u;

// What the screen must show, painted call by call.
class Canvas {
 public:
  Canvas() : pixels_(static_cast<std::size_t>(kWidth) * kHeight, kBackground) {}
  void Fill(int x0, int y0, int w, int h, std::uint32_t rgb) {
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x)
        if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) at(x, y) = rgb;
  }
  // A pixel whose value filtering may blend (the edge of a scaled image).
  void Skip(int x0, int y0, int w, int h) {
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x)
        if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) at(x, y) = kAny;
  }
  std::uint32_t& at(int x, int y) { return pixels_[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)]; }

  // The back buffer against the painting.
  void ExpectShown() {
    const std::vector<std::uint32_t> got = ReadBackBuffer();
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const std::uint32_t want = at(x, y), shown = Pixel(got, x, y) & 0xFFFFFFu;
        if (want != kAny && shown != want && wrong++ < 8)
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << shown << ", want " << want;
      }
    EXPECT_EQ(wrong, 0);
  }

  static constexpr std::uint32_t kAny = 0xFFFFFFFFu;

 private:
  std::vector<std::uint32_t> pixels_;
};

class Batching : public testing::Test {
 protected:
  void SetUp() override {
    pGraphics3D(kWidth, kHeight, 32, 0, 0);
    pelm::Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u | kBackground, 1.0f, 0);
    pAutoMidHandle(0);
    red_ = Square("red.bmp", kRed);
    green_ = Square("green.bmp", kGreen);
    // Two 8 x 8 frames side by side in one texture: blue, then yellow.
    frames_ = pLoadAnimImage(WriteBmp("frames.bmp", 16, 8, [](int x, int) { return x < 8 ? kBlue : kYellow; }).c_str(),
                             8, 8, 0, 2);
  }
  void TearDown() override {
    for (pelm::Sprite* image : pelm::ImageList) {
      image->Release();
      delete image;
    }
    pelm::ImageList.Clear();
    pelm_test::ReleaseWorld();
    pelm_test::FreeCamerasAndLights();
  }

  static PHandle Square(const std::string& name, std::uint32_t rgb) {
    return pLoadImage(WriteBmp(name, 8, 8, [=](int, int) { return rgb; }).c_str());
  }

  PHandle red_ = 0, green_ = 0, frames_ = 0;
};

// Runs of one texture (frames of one image included) and changes of texture, filter (a scaled
// image) and drawing kind (a filled rectangle) interleaved, overlapping each other.
TEST_F(Batching, OverlappingDrawsShowInTheOrderMade) {
  enum Op { kRedAt, kGreenAt, kFrame0At, kFrame1At, kRedScaledAt, kRectAt };
  struct Step {
    Op op;
    int x, y;
  };
  const std::vector<std::vector<Step>> cases = {
      // One texture, two frames overlapping: the later one covers.
      {{kFrame0At, 10, 10}, {kFrame1At, 14, 14}, {kFrame0At, 18, 18}},
      // Alternating textures.
      {{kRedAt, 10, 10}, {kGreenAt, 13, 13}, {kRedAt, 16, 16}, {kGreenAt, 19, 19}, {kRedAt, 22, 22}},
      // The same image unscaled, scaled, unscaled.
      {{kRedAt, 40, 40}, {kGreenAt, 44, 40}, {kRedScaledAt, 46, 44}, {kGreenAt, 50, 50}},
      // A rectangle drawn between images of one texture.
      {{kRedAt, 70, 10}, {kRectAt, 74, 12}, {kRedAt, 78, 14}, {kGreenAt, 76, 16}},
  };
  pColor(0x10, 0x10, 0xE0);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "case " << i);
    pelm::Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u | kBackground, 1.0f, 0);
    Canvas canvas;
    for (const Step& s : cases[i]) {
      switch (s.op) {
        case kRedAt: pDrawImage(red_, s.x, s.y, 0), canvas.Fill(s.x, s.y, 8, 8, kRed); break;
        case kGreenAt: pDrawImage(green_, s.x, s.y, 0), canvas.Fill(s.x, s.y, 8, 8, kGreen); break;
        case kFrame0At: pDrawImage(frames_, s.x, s.y, 0), canvas.Fill(s.x, s.y, 8, 8, kBlue); break;
        case kFrame1At: pDrawImage(frames_, s.x, s.y, 1), canvas.Fill(s.x, s.y, 8, 8, kYellow); break;
        case kRedScaledAt:
          pScaleImage(red_, 2.0f, 2.0f);
          pDrawImage(red_, s.x, s.y, 0);
          pScaleImage(red_, 1.0f, 1.0f);
          canvas.Fill(s.x, s.y, 16, 16, kRed);
          // The outermost ring may take in a little of the clamped edge or miss a centre.
          canvas.Skip(s.x - 1, s.y - 1, 18, 2), canvas.Skip(s.x - 1, s.y + 15, 18, 2);
          canvas.Skip(s.x - 1, s.y - 1, 2, 18), canvas.Skip(s.x + 15, s.y - 1, 2, 18);
          break;
        case kRectAt: pRect(s.x, s.y, 6, 6, 1), canvas.Fill(s.x, s.y, 7, 7, kBlue); break;  // ends included
      }
    }
    canvas.ExpectShown();
  }
}

// Text over an image and an image over text, against the text drawn alone: where the last
// image lies it shows whole, or the text's fully covered pixels show over it.
TEST_F(Batching, TextAndImagesKeepTheirOrder) {
  pColor(255, 255, 255);
  const char* text = "Wgm";
  pText(20, 20, text, 0, 0);
  const std::vector<std::uint32_t> alone = ReadBackBuffer();
  constexpr int kX = 26, kY = 22;  // a 16 x 16 square over the middle of the text
  int inked = 0;
  for (int y = kY; y < kY + 16; ++y)
    for (int x = kX; x < kX + 16; ++x) inked += (Pixel(alone, x, y) & 0xFFFFFFu) == 0xFFFFFFu;
  ASSERT_GT(inked, 4) << "the square must cover some of the text";

  for (const bool text_first : {true, false}) {
    SCOPED_TRACE(text_first ? "text, then image" : "image, then text");
    pelm::Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u | kBackground, 1.0f, 0);
    pScaleImage(green_, 2.0f, 2.0f);
    pDrawImage(red_, 100, 80, 0);  // an image of another texture before, away from the text
    if (text_first) pText(20, 20, text, 0, 0);
    pDrawImage(green_, kX, kY, 0);
    if (!text_first) pText(20, 20, text, 0, 0);
    pDrawImage(red_, 110, 90, 0);  // and after
    pScaleImage(green_, 1.0f, 1.0f);
    const std::vector<std::uint32_t> got = ReadBackBuffer();
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const bool in_square = x >= kX && x < kX + 16 && y >= kY && y < kY + 16;
        const bool edge = in_square && (x == kX || y == kY || x == kX + 15 || y == kY + 15);
        const bool in_red = (x >= 100 && x < 108 && y >= 80 && y < 88) || (x >= 110 && x < 118 && y >= 90 && y < 98);
        const std::uint32_t text_pixel = Pixel(alone, x, y) & 0xFFFFFFu, shown = Pixel(got, x, y) & 0xFFFFFFu;
        std::uint32_t want = text_pixel;
        if (in_red) want = kRed;
        if (in_square) {
          if (edge) continue;
          if (text_first || text_pixel == kBackground) want = kGreen;
          else if (text_pixel != 0xFFFFFFu) continue;  // partly covered: blended over green
        }
        if (shown != want && wrong++ < 8)
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << shown << ", want " << want;
      }
    EXPECT_EQ(wrong, 0);
  }
}

// Reading and writing the back buffer's pixels sees the images drawn before the lock, and the
// images drawn after the unlock cover the written pixels.
TEST_F(Batching, ALockedBackBufferHoldsTheImagesDrawnBeforeIt) {
  const int back = pBackBuffer();
  pDrawImage(red_, 10, 10, 0);
  pDrawImage(red_, 30, 10, 0);
  pLockBuffer(back);
  EXPECT_EQ(static_cast<std::uint32_t>(pReadPixel(12, 12, back)) & 0xFFFFFFu, kRed);
  EXPECT_EQ(static_cast<std::uint32_t>(pReadPixel(32, 12, back)) & 0xFFFFFFu, kRed);
  EXPECT_EQ(static_cast<std::uint32_t>(pReadPixel(50, 12, back)) & 0xFFFFFFu, kBackground);
  pWritePixel(12, 12, static_cast<int>(0xFF000000u | kYellow), back);
  pWritePixel(32, 12, static_cast<int>(0xFF000000u | kYellow), back);
  pUnlockBuffer(back);
  pDrawImage(green_, 30, 10, 0);
  Canvas canvas;
  canvas.Fill(10, 10, 8, 8, kRed);
  canvas.at(12, 12) = kYellow;
  canvas.Fill(30, 10, 8, 8, kGreen);
  canvas.ExpectShown();
}

// A render of the world clears the screen by its camera: images drawn before it are gone,
// images after it show, also with the states the render left.
TEST_F(Batching, RenderingTheWorldComesBetweenTheImagesAroundIt) {
  const PHandle camera = pCreateCamera(0);
  pCameraClsColor(camera, 0x40, 0x50, 0x60);
  pDrawImage(red_, 10, 10, 0);
  pText(40, 40, "Wgm", 0, 0);
  pRenderWorld(0.0f);
  pDrawImage(green_, 14, 14, 0);
  Canvas canvas;
  canvas.Fill(0, 0, kWidth, kHeight, 0x405060u);
  canvas.Fill(14, 14, 8, 8, kGreen);
  canvas.ExpectShown();
}

// Images drawn before a render target change land on the screen; images drawn into an image
// land there and show when that image is drawn.
TEST_F(Batching, ARenderTargetChangeSeparatesWhereImagesLand) {
  const PHandle target = pCreateImage(16, 16, 1);
  pDrawImage(red_, 4, 4, 0);  // on the screen, inside where the target image's cell would be
  pSetBuffer(pImageBuffer(target, 0));
  pDrawImage(green_, 0, 0, 0);
  pDrawImage(frames_, 8, 8, 1);
  pSetBuffer(pBackBuffer());
  pDrawImage(target, 60, 40, 0);
  Canvas canvas;
  canvas.Fill(4, 4, 8, 8, kRed);
  canvas.Fill(60, 40, 8, 8, kGreen);
  canvas.Fill(68, 48, 8, 8, kYellow);
  canvas.Skip(68, 40, 8, 8), canvas.Skip(60, 48, 8, 8);  // never drawn into
  canvas.ExpectShown();
}

// An image freed while its draw waits still shows; the draw holds its texture until then.
TEST_F(Batching, AnImageFreedAfterDrawingStillShows) {
  const PHandle doomed = Square("doomed.bmp", kYellow);
  pDrawImage(doomed, 20, 20, 0);
  pDrawImage(doomed, 24, 30, 0);
  pFreeImage(doomed);
  pDrawImage(green_, 40, 20, 0);
  Canvas canvas;
  canvas.Fill(20, 20, 8, 8, kYellow);
  canvas.Fill(24, 30, 8, 8, kYellow);
  canvas.Fill(40, 20, 8, 8, kGreen);
  canvas.ExpectShown();
}

// More quads of one texture than one draw takes: every one shows, in order.
TEST_F(Batching, RunsLongerThanTheBatchDrawEveryQuadInOrder) {
  Canvas canvas;
  const int count = pelm::QuadBatch::kMaxQuads * 2 + 5;
  for (int i = 0; i < count; ++i) {
    const int x = (i * 7) % (kWidth - 8), y = (i * 3) % (kHeight - 8);
    const int frame = (i / 3) % 2;
    pDrawImage(frames_, x, y, frame);
    canvas.Fill(x, y, 8, 8, frame == 0 ? kBlue : kYellow);
  }
  canvas.ExpectShown();
}

// A vertex buffer bound after images are drawn (and before their draw went out) still feeds
// the draw that follows, although the images went through the user-memory stream.
TEST_F(Batching, AVertexBufferBoundAfterTheImagesFeedsTheNextDraw) {
  struct ScreenVertex {
    float x, y, z, rhw;
    std::uint32_t colour;
  };
  constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
  VertexBuffer* buffer = nullptr;
  ASSERT_EQ(pelm::Device->CreateVertexBuffer(4 * sizeof(ScreenVertex), 0, kScreenFvf, D3DPOOL_MANAGED, &buffer), D3D_OK);
  void* data = nullptr;
  ASSERT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
  const std::uint32_t argb = 0xFF000000u | kGreen;
  const ScreenVertex quad[4] = {{13.5f, 13.5f, 0.5f, 1, argb}, {33.5f, 13.5f, 0.5f, 1, argb},
                                {13.5f, 23.5f, 0.5f, 1, argb}, {33.5f, 23.5f, 0.5f, 1, argb}};
  std::memcpy(data, quad, sizeof quad);
  buffer->Unlock();
  pelm::Device->SetFVF(kScreenFvf);
  pelm::Device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  pelm::Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  pelm::Device->SetRenderState(D3DRS_LIGHTING, 0);
  pelm::Device->SetTexture(0, nullptr);
  pelm::Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  pelm::Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  pDrawImage(red_, 10, 10, 0);
  ASSERT_GT(pelm::Quads.count(), 0);
  pelm::Device->SetStreamSource(0, buffer, 0, sizeof(ScreenVertex));
  EXPECT_EQ(pelm::Device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
  Canvas canvas;
  canvas.Fill(10, 10, 8, 8, kRed);
  canvas.Fill(14, 14, 20, 10, kGreen);
  canvas.ExpectShown();
  pelm::Device->SetStreamSource(0, nullptr, 0, 0);
  buffer->Release();
}

// After the images are drawn out, every state they set is back as the host had it.
TEST_F(Batching, DrawingOutTheImagesGivesEveryStateBack) {
  pelm::Device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  pelm::Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  pelm::Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  pelm::Device->SetRenderState(D3DRS_FOGENABLE, 1);
  pelm::Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
  pelm::Device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  pelm::Device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC);
  pelm::Device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
  pelm::Device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
  const DeviceState before = pelm::Device->state();
  pScaleImage(green_, 1.5f, 1.5f);
  pDrawImage(red_, 10, 10, 0);
  pDrawImage(green_, 30, 10, 0);
  pScaleImage(green_, 1.0f, 1.0f);
  ASSERT_GT(pelm::Quads.count(), 0);
  ReadBackBuffer();
  ASSERT_EQ(pelm::Quads.count(), 0);
  const DeviceState& after = pelm::Device->state();
  for (DWORD s = 0; s < kRenderStateCount; ++s) EXPECT_EQ(after.render[s], before.render[s]) << "render state " << s;
  for (int t = 0; t < 2; ++t)
    for (DWORD s = 0; s < kTextureStageStateCount; ++s)
      EXPECT_EQ(after.stage[t][s], before.stage[t][s]) << "stage " << t << " state " << s;
  for (DWORD s = 0; s < kSamplerStateCount; ++s) EXPECT_EQ(after.sampler[0][s], before.sampler[0][s]) << "sampler " << s;
  DWORD fvf = 0;
  pelm::Device->GetFVF(&fvf);
  EXPECT_EQ(fvf, DWORD{D3DFVF_XYZ | D3DFVF_NORMAL});
  BaseTexture* bound = nullptr;
  pelm::Device->GetTexture(0, &bound);
  EXPECT_EQ(bound, nullptr);
  if (bound) bound->Release();
}

}  // namespace
