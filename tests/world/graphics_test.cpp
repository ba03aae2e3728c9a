#include <SDL.h>

#include "world_fixture.h"

namespace {

using namespace pelm;
using namespace pgpu;

TEST(Graphics, StartsA32BitWindowedDeviceOfTheAskedSize) {
  pGraphics3D(800, 600, 32, 0, 1);
  pgpu::Surface* back = nullptr;
  ASSERT_EQ(pelm::Device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  D3DSURFACE_DESC desc{};
  back->GetDesc(&desc);
  back->Release();
  EXPECT_EQ(desc.Width, 800u);
  EXPECT_EQ(desc.Height, 600u);
  EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(pGraphicsWidth(), 800);
  EXPECT_EQ(pGraphicsHeight(), 600);
  EXPECT_EQ(pGraphicsDepth(), 32);
  pwindow::Rect client{};
  pwindow::GetClientRect(MainWindow, &client);
  EXPECT_EQ(client.right - client.left, 800);
  EXPECT_EQ(client.bottom - client.top, 600);
  EXPECT_EQ(RenderInstance.SkinningMethod, 1);
  EXPECT_FLOAT_EQ(AmbientLightColor[0], 0.5f);
  DWORD ambient = 0;
  pelm::Device->GetRenderState(D3DRS_AMBIENT, &ambient);
  EXPECT_EQ(ambient, 0xFF7F7F7Fu);
}

TEST(Graphics, OtherDepthsTakeA16BitBackBuffer) {
  pGraphics3D(64, 48, 16, -1, 7);
  EXPECT_EQ(RenderInstance.back_buffer_format, D3DFMT_A1R5G5B5);
  EXPECT_EQ(RenderInstance.vertical_sync, 1);
}

TEST(Graphics, SettingsClampAsDocumented) {
  EXPECT_EQ(pSetAntiAliasType(16), 0);
  EXPECT_EQ(pSetAntiAliasType(3), 3);
  EXPECT_EQ(pSetAntiAliasType(-1), 0);
  pGraphics3D(64, 48, 32, 0, 0);
  pClsColor(300, -5, 128);
  EXPECT_EQ(RenderInstance.clear_colour, 0xFFFF0080u);
  pWireframe(2);
  DWORD fill = 0;
  pelm::Device->GetRenderState(D3DRS_FILLMODE, &fill);
  EXPECT_EQ(fill, static_cast<DWORD>(D3DFILL_WIREFRAME));
  EXPECT_GE(pGetMaxPixelShaderVersion(), 4);
  EXPECT_EQ(pGetMaxVertexShaderVersion(), 2);
  EXPECT_EQ(pGetDevice(), reinterpret_cast<PHandle>(pelm::Device));
}

TEST(Graphics, ClsClearsTheWholeScreenWithTheClearColour) {
  pGraphics3D(64, 48, 32, 0, 0);
  pClsColor(10, 20, 30);
  pCls();
  auto pixels = pelm_test::ReadBackBuffer();
  EXPECT_EQ(pelm_test::Pixel(pixels, 0, 0), 0xFF0A141Eu);
  EXPECT_EQ(pelm_test::Pixel(pixels, 63, 47), 0xFF0A141Eu);
}

TEST(Graphics, ASecondStartWithoutAHostWindowIsReported) {
  pGraphics3D(64, 48, 32, 0, 0);
  EXPECT_EXIT(pGraphics3D(64, 48, 32, 0, 0), testing::ExitedWithCode(1),
              "Function:   Render::Create\\(\\)\nError message:\nCan't register window class!");
}

// A host's own windows, made with the same SDL: one to draw into, and a start-up window that
// starting graphics closes.
TEST(Graphics, DrawsIntoTheHostsWindowAndClosesTheWindowGivenToSetWND) {
  pwindow::GetScreenSize(nullptr, nullptr);  // starts the video system
  SDL_Window* splash = SDL_CreateWindow("splash", 0, 0, 100, 50, 0);
  SDL_Window* host = SDL_CreateWindow("host", 0, 0, 96, 64, SDL_WINDOW_OPENGL);
  ASSERT_NE(splash, nullptr);
  ASSERT_NE(host, nullptr);
  const Uint32 splash_id = SDL_GetWindowID(splash), host_id = SDL_GetWindowID(host);
  EXPECT_EQ(pSetWND(reinterpret_cast<PHandle>(splash)), reinterpret_cast<PHandle>(splash));
  EXPECT_EQ(pSetRenderWindow(reinterpret_cast<PHandle>(host)), reinterpret_cast<PHandle>(host));
  pGraphics3D(96, 64, 32, 0, 0);
  EXPECT_EQ(SDL_GetWindowFromID(splash_id), nullptr);
  EXPECT_EQ(SDL_GetWindowFromID(host_id), host);
  pwindow::Rect client{};
  ASSERT_TRUE(pwindow::GetClientRect(MainWindow, &client));
  EXPECT_EQ(client.right, 96);
  EXPECT_EQ(client.bottom, 64);
  pClsColor(10, 200, 30);
  pCls();
  auto pixels = pelm_test::ReadBackBuffer();
  EXPECT_EQ(pelm_test::Pixel(pixels, 95, 63), 0xFF0AC81Eu);
}

}  // namespace
