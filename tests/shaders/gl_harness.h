// A raw GL context for shader tests: an SDL window under the offscreen driver, a core
// context, Direct3D clip conventions and an RGBA8 framebuffer with depth. Programs are linked
// from translated GLSL with the attribute and constant conventions of platform/gpu/state.h;
// pixels are read back with row 0 at the top.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pelmtest {

struct TestVertex {
  float position[4];
  float color[4];
  float texcoord[2];
};

class GlHarness {
 public:
  GlHarness() = default;
  ~GlHarness();
  GlHarness(const GlHarness&) = delete;
  GlHarness& operator=(const GlHarness&) = delete;

  // The process's one context, opened on first use and kept to the end (the GL driver's
  // own allocations stay reachable, and tests do not pay for a context each). Null with
  // *error when no context can be made.
  static GlHarness* Shared(std::string* error);

  // False with *error when no context can be made.
  bool Open(int width, int height, std::string* error);
  // 0 with the GL's log in *log when compiling or linking fails.
  unsigned Link(const std::string& vertex_glsl, const std::string& pixel_glsl, std::string* log);
  void Clear(float r, float g, float b, float a);
  // Uploads 256 vertex and 224 pixel registers into the two constant blocks.
  void SetConstants(const float (*vertex)[4], const float (*pixel)[4]);
  // A 2D texture of RGBA8 texels (row 0 first) on a unit, nearest filtering.
  void SetTexture2D(int unit, int width, int height, const std::uint32_t* rgba);
  // A cube texture whose six 1x1 faces have one RGBA8 colour each, on a unit.
  void SetCubeTexture(int unit, const std::uint32_t faces[6]);
  // Draws triangles with the program; attributes at POSITION, COLOR0 and TEXCOORD0.
  void Draw(unsigned program, const std::vector<TestVertex>& triangles);
  // RGBA8 as 0xAABBGGRR is awkward to read: returns {r, g, b, a} bytes packed as 0xRRGGBBAA.
  std::uint32_t Pixel(int x, int y);

  int width() const { return width_; }
  int height() const { return height_; }

 private:
  void* window_ = nullptr;
  void* context_ = nullptr;
  unsigned framebuffer_ = 0, color_ = 0, depth_ = 0, vao_ = 0, vbo_ = 0;
  unsigned constant_buffers_[2] = {0, 0};
  std::vector<unsigned> textures_;
  std::vector<unsigned> programs_;
  int width_ = 0, height_ = 0;
};

}  // namespace pelmtest
