// Frames drawn straight into the window (whose pixel format equals the back buffer's and its
// depth surface's) read back as the same frames drawn into the back buffer itself, and every
// read, copy, lock and change of target in the middle of a frame still sees the frame.
#include <functional>
#include <vector>

#include "gpu_fixture.h"

namespace pgpu::testing {
namespace {

class WindowPresentTest : public DeviceTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // The engine's windows are made in this format.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Direct3D::AllowDrawingIntoWindow(true);
    Open(D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE);
  }
  void TearDown() override {
    Close();
    Direct3D::AllowDrawingIntoWindow(false);
  }

  void Present() { ASSERT_EQ(device_->Present(), D3D_OK); }

  // `frame` drawn into the window (after frames that needed no surface) and into the back
  // buffer (the frame after one that read it), each read back before its Present.
  void BothWays(const std::function<void()>& frame, std::vector<std::uint32_t>* in_window,
                std::vector<std::uint32_t>* in_surfaces) {
    Present();
    Present();
    frame();
    EXPECT_TRUE(device_->DrawsIntoWindow());
    *in_window = BackBuffer();
    EXPECT_FALSE(device_->DrawsIntoWindow());
    Present();
    frame();
    EXPECT_FALSE(device_->DrawsIntoWindow());
    *in_surfaces = BackBuffer();
    Present();
  }

  void ExpectSamePictures(const std::function<void()>& frame) {
    std::vector<std::uint32_t> in_window, in_surfaces;
    BothWays(frame, &in_window, &in_surfaces);
    ASSERT_EQ(in_window.size(), in_surfaces.size());
    for (std::size_t i = 0; i < in_window.size(); ++i)
      ASSERT_EQ(in_window[i], in_surfaces[i]) << "pixel " << i % kWidth << "," << i / kWidth;
  }

  void ClearAll(D3DCOLOR color) {
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, color, 1.0f, 0),
              D3D_OK);
  }
};

TEST_F(WindowPresentTest, TheEnginesWindowFormatTakesFramesStraightIn) {
  // The first frame finds what the surfaces were made with: colour 0, depth 1, stencil 0.
  device_->SetRenderState(D3DRS_STENCILENABLE, 1);
  device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
  DrawRect(4, 4, 12, 12, 0xFF80FF40, 0.99f);
  device_->SetRenderState(D3DRS_STENCILENABLE, 0);
  EXPECT_TRUE(device_->DrawsIntoWindow());
  Present();
  EXPECT_TRUE(device_->DrawsIntoWindow());
  const auto pixels = BackBuffer();
  EXPECT_EQ(pixels[8 * kWidth + 8], 0xFF80FF40u);
  EXPECT_EQ(pixels[20 * kWidth + 20], 0x00000000u);
}

TEST_F(WindowPresentTest, OtherFormatsAndDevicesNotAllowedToKeepTheBackBuffer) {
  Close();
  Open(D3DFMT_A1R5G5B5, D3DMULTISAMPLE_NONE);
  ClearAll(0xFF000000);
  EXPECT_FALSE(device_->DrawsIntoWindow());
  Close();
  Open(D3DFMT_A8R8G8B8, 4);
  ClearAll(0xFF000000);
  EXPECT_FALSE(device_->DrawsIntoWindow());
  Close();
  Direct3D::AllowDrawingIntoWindow(false);
  Open(D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE);
  ClearAll(0xFF000000);
  EXPECT_FALSE(device_->DrawsIntoWindow());
  Present();
  EXPECT_EQ(BackBuffer()[0], 0xFF000000u);
}

TEST_F(WindowPresentTest, ClearsViewportsScissorsAndEdgesLandOnTheSamePixels) {
  ExpectSamePictures([&] {
    ClearAll(0xFF102030);
    const D3DVIEWPORT9 vp{10, 5, 30, 21, 0.0f, 1.0f};
    device_->SetViewport(&vp);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF405060, 1.0f, 0);
    const RECT rects[2] = {{0, 0, 15, 9}, {33, 20, 64, 48}};
    device_->Clear(2, rects, D3DCLEAR_TARGET, 0xFF708090, 1.0f, 0);
    const D3DVIEWPORT9 full{0, 0, kWidth, kHeight, 0.0f, 1.0f};
    device_->SetViewport(&full);
    // Edges on pixel centres, a slanted one, and a rectangle cut by the scissor.
    DrawRect(3, 30, 13, 41, 0xFFFF0000);
    const ScreenVertex slant[3] = {
        {20.5f, 25, 0.5f, 1, 0xFF00FF00}, {60, 30.25f, 0.5f, 1, 0xFF0000FF}, {25, 47, 0.5f, 1, 0xFFFFFFFF}};
    device_->SetFVF(kScreenFvf);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, slant, sizeof(ScreenVertex));
    const RECT scissor{40, 2, 57, 19};
    device_->SetScissorRect(&scissor);
    device_->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
    DrawRect(35, 0, 64, 12, 0xFFFFFF00);
    device_->SetRenderState(D3DRS_SCISSORTESTENABLE, 0);
    // Lines and points.
    const ScreenVertex line[2] = {{1, 45, 0.5f, 1, 0xFFFF00FF}, {30, 33, 0.5f, 1, 0xFF00FFFF}};
    device_->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(ScreenVertex));
    const ScreenVertex points[2] = {{62, 46, 0.5f, 1, 0xFFFFFFFF}, {0, 0, 0.5f, 1, 0xFF808080}};
    device_->DrawPrimitiveUP(D3DPT_POINTLIST, 2, points, sizeof(ScreenVertex));
  });
}

TEST_F(WindowPresentTest, WindingDepthAndStencilAgree) {
  ExpectSamePictures([&] {
    ClearAll(0xFF000000);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    // Clockwise on screen: kept; counter-clockwise: culled.
    const ScreenVertex kept[3] = {
        {2, 2, 0.5f, 1, 0xFFFF0000}, {30, 2, 0.5f, 1, 0xFFFF0000}, {2, 20, 0.5f, 1, 0xFFFF0000}};
    const ScreenVertex culled[3] = {
        {34, 2, 0.5f, 1, 0xFF00FF00}, {34, 20, 0.5f, 1, 0xFF00FF00}, {62, 2, 0.5f, 1, 0xFF00FF00}};
    device_->SetFVF(kScreenFvf);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, kept, sizeof(ScreenVertex));
    device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, culled, sizeof(ScreenVertex));
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Depth: the nearer rectangle wins whatever the order.
    DrawRect(5, 24, 30, 44, 0xFF0000FF, 0.25f);
    DrawRect(15, 28, 40, 47, 0xFFFFFFFF, 0.75f);
    // Stencil: a rectangle marks, a second draws only where marked.
    device_->SetRenderState(D3DRS_STENCILENABLE, 1);
    device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    device_->SetRenderState(D3DRS_STENCILREF, 1);
    device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    DrawRect(44, 22, 60, 40, 0xFFFFFFFF, 0.1f);
    device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    device_->SetRenderState(D3DRS_ZENABLE, 0);
    DrawRect(40, 30, 64, 48, 0xFFFF8000);
    device_->SetRenderState(D3DRS_ZENABLE, 1);
    device_->SetRenderState(D3DRS_STENCILENABLE, 0);
  });
}

TEST_F(WindowPresentTest, PixelPositionsDerivativesAndSpriteCoordinatesCountFromTheTop) {
  const char* vertex = R"(#version 330 core
layout(location = 0) in vec4 position;
out vec4 pelm_COLOR0;
void main() {
  pelm_COLOR0 = vec4(0.0, 0.5 - 0.5 * position.y, 0.0, 1.0);
  gl_Position = position;
  gl_PointSize = 16.0;
}
)";
  // Red: the row from the top; green: that the colour grows downwards (dFdy > 0).
  const char* pixel = R"(#version 330 core
in vec4 pelm_COLOR0;
out vec4 color;
void main() { color = vec4(floor(gl_FragCoord.y) / 64.0, dFdy(pelm_COLOR0.g) > 0.0 ? 1.0 : 0.0, 0.0, 1.0); }
)";
  // Blue: the sprite's own y coordinate.
  const char* sprite = R"(#version 330 core
out vec4 color;
void main() { color = vec4(0.0, 0.0, gl_PointCoord.y, 1.0); }
)";
  // A program of its own that counts GL's rows its own way.
  const char* redeclared = R"(#version 330 core
layout(origin_upper_left) in vec4 gl_FragCoord;
out vec4 color;
void main() { color = vec4(0.0, 0.0, floor(gl_FragCoord.y) / 64.0, 1.0); }
)";
  VertexShader* vs = nullptr;
  PixelShader* ps = nullptr;
  PixelShader* sprite_ps = nullptr;
  PixelShader* redeclared_ps = nullptr;
  ASSERT_EQ(device_->CreatePixelShader(redeclared, &redeclared_ps), D3D_OK);
  ASSERT_EQ(device_->CreateVertexShader(vertex, &vs), D3D_OK);
  ASSERT_EQ(device_->CreatePixelShader(pixel, &ps), D3D_OK);
  ASSERT_EQ(device_->CreatePixelShader(sprite, &sprite_ps), D3D_OK);
  const WorldVertex quad[4] = {{-1, 1, 0.5f, ~0u}, {0, 1, 0.5f, ~0u}, {-1, 0, 0.5f, ~0u}, {0, 0, 0.5f, ~0u}};
  const WorldVertex lower[4] = {{-1, 0, 0.5f, ~0u}, {0, 0, 0.5f, ~0u}, {-1, -1, 0.5f, ~0u}, {0, -1, 0.5f, ~0u}};
  const WorldVertex point = {0.5f, 0.0f, 0.5f, ~0u};
  std::vector<std::uint32_t> in_window, in_surfaces;
  BothWays(
      [&] {
        ClearAll(0xFF000000);
        device_->SetVertexShader(vs);
        device_->SetPixelShader(ps);
        device_->SetFVF(kWorldFvf);
        device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(WorldVertex));
        device_->SetPixelShader(redeclared_ps);
        device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, lower, sizeof(WorldVertex));
        device_->SetPixelShader(sprite_ps);
        device_->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof(WorldVertex));
        device_->SetVertexShader(nullptr);
        device_->SetPixelShader(nullptr);
      },
      &in_window, &in_surfaces);
  ASSERT_EQ(in_window, in_surfaces);
  // Row 10 of the quad: red 10 / 64; green set.
  const std::uint32_t row10 = in_window[10 * kWidth + 5];
  EXPECT_NEAR(Channel(row10, 16), 10 * 255 / 64, 1);
  EXPECT_EQ(Channel(row10, 8), 255);
  EXPECT_NE(in_window[40 * kWidth + 5], 0xFF000000u);  // the program of its own drew
  // The point spans columns 40..55 and rows 16..31: its top reads sprite y near 0, its bottom near 1.
  EXPECT_LT(Channel(in_window[17 * kWidth + 47], 0), 40);
  EXPECT_GT(Channel(in_window[30 * kWidth + 47], 0), 215);
  vs->Release();
  ps->Release();
  sprite_ps->Release();
  redeclared_ps->Release();
}

TEST_F(WindowPresentTest, AFrameReadCopiedOrLockedInItsMiddleGoesOnWithEverythingDrawn) {
  Surface* texture_target = nullptr;
  ASSERT_EQ(device_->CreateRenderTarget(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0, &texture_target),
            D3D_OK);
  Surface* lockable = nullptr;
  ASSERT_EQ(device_->CreateRenderTarget(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 1, &lockable),
            D3D_OK);
  Surface* back = nullptr;
  ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  Surface* depth = nullptr;
  ASSERT_EQ(device_->GetDepthStencilSurface(&depth), D3D_OK);
  Present();
  Present();

  // A read in the middle sees what was drawn so far, and the frame goes on in the back buffer.
  ClearAll(0xFF000000);
  DrawRect(0, 0, 10, 10, 0xFFFF0000, 0.25f);
  ASSERT_TRUE(device_->DrawsIntoWindow());
  EXPECT_EQ(BackBuffer()[5 * kWidth + 5], 0xFFFF0000u);
  DrawRect(5, 5, 20, 20, 0xFF00FF00, 0.5f);  // behind the first where they overlap
  auto pixels = BackBuffer();
  EXPECT_EQ(pixels[7 * kWidth + 7], 0xFFFF0000u);
  EXPECT_EQ(pixels[15 * kWidth + 15], 0xFF00FF00u);
  Present();
  Present();
  Present();

  // A copy out of the back buffer, then drawing on; then a target of its own with the same
  // depth surface, whose depth still holds the frame's.
  ClearAll(0xFF000000);
  DrawRect(0, 0, 10, 10, 0xFFFF0000, 0.25f);
  ASSERT_TRUE(device_->DrawsIntoWindow());
  ASSERT_EQ(device_->StretchRect(back, nullptr, lockable, nullptr, D3DTEXF_NONE), D3D_OK);
  DrawRect(30, 0, 40, 10, 0xFF0000FF);
  ASSERT_EQ(device_->SetRenderTarget(0, texture_target), D3D_OK);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  DrawRect(0, 0, 20, 20, 0xFFFFFFFF, 0.5f);  // hidden where the red rectangle's depth is
  pixels = Read(texture_target);
  EXPECT_EQ(pixels[5 * kWidth + 5], 0xFF000000u);
  EXPECT_EQ(pixels[15 * kWidth + 15], 0xFFFFFFFFu);
  ASSERT_EQ(device_->SetRenderTarget(0, back), D3D_OK);
  pixels = BackBuffer();
  EXPECT_EQ(pixels[5 * kWidth + 5], 0xFFFF0000u);
  EXPECT_EQ(pixels[5 * kWidth + 35], 0xFF0000FFu);
  pixels = Read(lockable);
  EXPECT_EQ(pixels[5 * kWidth + 5], 0xFFFF0000u);
  EXPECT_EQ(pixels[5 * kWidth + 35], 0xFF000000u);
  Present();
  Present();
  Present();

  // The back buffer written through a copy into it; a frame presented and read afterwards.
  ClearAll(0xFF000000);
  ASSERT_TRUE(device_->DrawsIntoWindow());
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(lockable->LockRect(&locked, nullptr, 0), D3D_OK);
  static_cast<std::uint32_t*>(locked.pBits)[0] = 0xFF123456u;
  ASSERT_EQ(lockable->UnlockRect(), D3D_OK);
  const RECT corner{0, 0, 1, 1};
  ASSERT_EQ(device_->StretchRect(lockable, &corner, back, &corner, D3DTEXF_NONE), D3D_OK);
  DrawRect(40, 40, 50, 48, 0xFFFFFF00);
  Present();
  pixels = BackBuffer();
  EXPECT_EQ(pixels[0], 0xFF123456u);
  EXPECT_EQ(pixels[44 * kWidth + 45], 0xFFFFFF00u);
  EXPECT_EQ(pixels[20 * kWidth + 20], 0xFF000000u);
  Present();
  Present();
  ClearAll(0xFF000000);
  DrawRect(40, 40, 50, 48, 0xFF00FFFF);
  ASSERT_TRUE(device_->DrawsIntoWindow());
  Present();
  EXPECT_EQ(BackBuffer()[44 * kWidth + 45], 0xFF00FFFFu);

  depth->Release();
  back->Release();
  lockable->Release();
  texture_target->Release();
}

}  // namespace
}  // namespace pgpu::testing
