// A device on a hidden SDL window (offscreen video driver over Mesa), with helpers that draw
// simple geometry and read the back buffer back as ARGB.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gpu/device.h"

namespace pgpu::testing {

// D3DFVF_XYZRHW | D3DFVF_DIFFUSE
struct ScreenVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
};
// D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1
struct TexturedVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
// D3DFVF_XYZ | D3DFVF_DIFFUSE
struct WorldVertex {
  float x, y, z;
  D3DCOLOR color;
};
inline constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
inline constexpr DWORD kTexturedFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
inline constexpr DWORD kWorldFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

class DeviceTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 48;

  void SetUp() override { Open(D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE); }
  void TearDown() override { Close(); }

  void Open(D3DFORMAT format, DWORD samples, int width = kWidth, int height = kHeight) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    d3d_ = Direct3D::Create(D3D_SDK_VERSION);
    ASSERT_NE(d3d_, nullptr);
    Direct3D::OverrideCompressedUpload(decode_compressed_);
    window_ = SDL_CreateWindow("gpu test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = static_cast<DWORD>(width);
    pp.BackBufferHeight = static_cast<DWORD>(height);
    pp.BackBufferFormat = format;
    pp.BackBufferCount = 1;
    pp.MultiSampleType = samples;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = window_;
    pp.Windowed = 1;
    pp.EnableAutoDepthStencil = 1;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device_),
              D3D_OK);
    // Fixed-function lighting is the pipeline's business; these tests draw unlit.
    device_->SetRenderState(D3DRS_LIGHTING, 0);
  }

  void Close() {
    if (device_) {
      EXPECT_EQ(device_->Release(), 0u);
    }
    device_ = nullptr;
    Direct3D::OverrideCompressedUpload(false);
    if (d3d_) d3d_->Release();
    d3d_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
  }

  std::vector<std::uint32_t> Read(Surface* surface) {
    std::vector<std::uint32_t> pixels;
    EXPECT_EQ(device_->ReadArgb(surface, &pixels), D3D_OK);
    return pixels;
  }

  std::vector<std::uint32_t> BackBuffer() {
    Surface* back = nullptr;
    EXPECT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    std::vector<std::uint32_t> pixels = Read(back);
    back->Release();
    return pixels;
  }

  // A screen-space rectangle [x0, x1) x [y0, y1) as a two-triangle strip.
  void DrawRect(float x0, float y0, float x1, float y1, D3DCOLOR color, float z = 0.5f) {
    const ScreenVertex v[4] = {{x0, y0, z, 1, color}, {x1, y0, z, 1, color}, {x0, y1, z, 1, color},
                               {x1, y1, z, 1, color}};
    ASSERT_EQ(device_->SetFVF(kScreenFvf), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex)), D3D_OK);
  }

  bool decode_compressed_ = false;
  SDL_Window* window_ = nullptr;
  Direct3D* d3d_ = nullptr;
  Device* device_ = nullptr;
};

inline int Channel(std::uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 255); }

// Colours equal within a tolerance per channel.
inline ::testing::AssertionResult Near(std::uint32_t actual, std::uint32_t expected, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs(Channel(actual, shift) - Channel(expected, shift)) > tolerance)
      return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not near 0x" << expected;
  return ::testing::AssertionSuccess();
}

}  // namespace pgpu::testing
