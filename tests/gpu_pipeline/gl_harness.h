// A headless GL context with a 64x64 colour target, vertex arrays at the attribute locations
// of the program conventions, and a device state at the Direct3D 9 defaults: enough to drive
// the pipeline without the device.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gpu/pipeline/pipeline.h"
#include "platform/gpu/state.h"

namespace pgpu::testing {

inline constexpr int kTargetSize = 64;

struct Rgba {
  int r, g, b, a;
};

// The Direct3D 9 creation defaults.
void SetDirect3DDefaults(DeviceState* state);
D3DMATRIX Identity();
D3DMATRIX Translation(float x, float y, float z);
DWORD FloatBits(float f);
// A colour channel as the 8-bit target stores it.
int Channel(double value);

class GlHarness {
 public:
  GlHarness();
  ~GlHarness();

  DeviceState& state() { return state_; }
  DrawInputs& inputs() { return inputs_; }
  Pipeline& pipeline() { return *pipeline_; }
  // Bumps every serial so that the next draw uploads the state again.
  void Touch();

  // Float vertex data per attribute location (components per vertex), or D3DCOLOR data.
  void SetAttribute(int location, int components, const std::vector<float>& data);
  void SetColors(int location, const std::vector<std::uint32_t>& argb);
  // Position (x, y, z) and normal for a quad covering clip space at depth z, two triangles.
  void SetScreenQuad(float z = 0.5f);

  // 2D texture from ARGB texels, row 0 at the top, point-sampled and repeating, on unit.
  void SetTexture2D(int unit, int width, int height, const std::vector<std::uint32_t>& argb);
  // Cube texture of one texel per face (Direct3D face order +X -X +Y -Y +Z -Z).
  void SetCubeTexture(int unit, const std::array<std::uint32_t, 6>& argb);

  void Clear(std::uint32_t argb = 0);
  void Draw(GLenum mode, int count, const Program* vertex = nullptr, const Program* pixel = nullptr);
  Rgba Pixel(int x, int y);  // Direct3D pixel coordinates: row 0 at the top
  int CountCovered(int y, std::uint32_t background = 0);  // pixels in row y unlike the clear

 private:
  GLuint framebuffer_ = 0, color_ = 0, depth_ = 0, vao_ = 0;
  GLuint buffers_[kMaxVertexAttributes]{};
  std::vector<GLuint> textures_;
  DeviceState state_;
  std::vector<D3DLIGHTSLOT> lights_;
  DrawInputs inputs_;
  std::unique_ptr<Pipeline> pipeline_;

 public:
  // Lights by index; resizes the device state's list.
  D3DLIGHTSLOT& Light(int index);
};

}  // namespace pgpu::testing
