#include "gl_harness.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace pgpu::testing {

D3DMATRIX Identity() {
  D3DMATRIX m{};
  for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
  return m;
}

D3DMATRIX Translation(float x, float y, float z) {
  D3DMATRIX m = Identity();
  m.m[3][0] = x;
  m.m[3][1] = y;
  m.m[3][2] = z;
  return m;
}

DWORD FloatBits(float f) {
  DWORD d;
  std::memcpy(&d, &f, sizeof d);
  return d;
}

int Channel(double value) {
  value = value < 0 ? 0 : value > 1 ? 1 : value;
  return static_cast<int>(std::lround(value * 255.0));
}

void SetDirect3DDefaults(DeviceState* s) {
  *s = DeviceState{};
  DWORD* rs = s->render;
  rs[D3DRS_ZENABLE] = D3DZB_TRUE;
  rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
  rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  rs[D3DRS_ZWRITEENABLE] = 1;
  rs[D3DRS_LASTPIXEL] = 1;
  rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  rs[D3DRS_CULLMODE] = D3DCULL_CCW;
  rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_FOGSTART] = FloatBits(0.0f);
  rs[D3DRS_FOGEND] = FloatBits(1.0f);
  rs[D3DRS_FOGDENSITY] = FloatBits(1.0f);
  rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
  rs[D3DRS_CLIPPING] = 1;
  rs[D3DRS_LIGHTING] = 1;
  rs[D3DRS_COLORVERTEX] = 1;
  rs[D3DRS_LOCALVIEWER] = 1;
  rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
  rs[D3DRS_POINTSIZE] = FloatBits(1.0f);
  rs[D3DRS_POINTSIZE_MIN] = FloatBits(1.0f);
  rs[D3DRS_POINTSIZE_MAX] = FloatBits(64.0f);
  rs[D3DRS_POINTSCALE_A] = FloatBits(1.0f);
  rs[D3DRS_COLORWRITEENABLE] = 0xF;
  rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
  for (DWORD n = 0; n < kTextureStageCount; ++n) {
    DWORD* ss = s->stage[n];
    ss[D3DTSS_COLOROP] = n == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    ss[D3DTSS_ALPHAOP] = n == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    ss[D3DTSS_COLORARG1] = ss[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    ss[D3DTSS_COLORARG2] = ss[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    ss[D3DTSS_COLORARG0] = ss[D3DTSS_ALPHAARG0] = ss[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    ss[D3DTSS_TEXCOORDINDEX] = n;
    s->texture[n] = Identity();
  }
  s->view = s->projection = Identity();
  for (auto& w : s->world) w = Identity();
  s->viewport = {0, 0, kTargetSize, kTargetSize, 0.0f, 1.0f};
}

namespace {

SDL_Window* window = nullptr;
SDL_GLContext context = nullptr;

// Every library the GL driver loaded stays mapped after its context goes: the leak checker at
// exit then names (and passes over) what the driver keeps, and finds no thread-local storage
// of unloaded libraries.
int PinLibrary(dl_phdr_info* info, std::size_t, void*) {
  const char* name = info->dlpi_name;
  if (name && name[0] == '/') dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  return 0;
}

// Ends the driver's threads before the leak check at exit.
void DestroyContext() {
  dl_iterate_phdr(PinLibrary, nullptr);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// One context for the whole test program.
bool MakeContextCurrent() {
  if (!context) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    window = SDL_CreateWindow("pipeline", 0, 0, kTargetSize, kTargetSize,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) return false;
    context = SDL_GL_CreateContext(window);
    if (!context) return false;
    dl_iterate_phdr(PinLibrary, nullptr);
    std::atexit(DestroyContext);
  }
  return context && SDL_GL_MakeCurrent(window, context) == 0;
}

}  // namespace

GlHarness::GlHarness() {
  if (!MakeContextCurrent()) ADD_FAILURE() << SDL_GetError();
  glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glGenRenderbuffers(1, &color_);
  glBindRenderbuffer(GL_RENDERBUFFER, color_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kTargetSize, kTargetSize);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kTargetSize, kTargetSize);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
  EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  // As the device does: the picture moves up by one step of the rasteriser's subpixel grid, so
  // that edges on pixel centres fall where Direct3D puts them.
  glViewportIndexedf(0, 0.0f, -1.0f / 256.0f, static_cast<float>(kTargetSize),
                     static_cast<float>(kTargetSize));
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(kMaxVertexAttributes, buffers_);
  SetDirect3DDefaults(&state_);
  inputs_.target_width = inputs_.target_height = kTargetSize;
  pipeline_ = std::make_unique<Pipeline>();
}

GlHarness::~GlHarness() {
  pipeline_.reset();
  glDeleteBuffers(kMaxVertexAttributes, buffers_);
  if (!textures_.empty()) glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
  glDeleteVertexArrays(1, &vao_);
  glDeleteRenderbuffers(1, &color_);
  glDeleteRenderbuffers(1, &depth_);
  glDeleteFramebuffers(1, &framebuffer_);
  for (int i = 0; i < kMaxVertexAttributes; ++i) glDisableVertexAttribArray(static_cast<GLuint>(i));
}

void GlHarness::Touch() {
  ++state_.transform_serial;
  ++state_.light_serial;
  ++state_.material_serial;
  ++state_.vertex_constant_serial;
  ++state_.pixel_constant_serial;
}

D3DLIGHTSLOT& GlHarness::Light(int index) {
  if (static_cast<int>(lights_.size()) <= index) lights_.resize(static_cast<std::size_t>(index) + 1);
  state_.lights = lights_.data();
  state_.light_count = static_cast<int>(lights_.size());
  ++state_.light_serial;
  return lights_[static_cast<std::size_t>(index)];
}

void GlHarness::SetAttribute(int location, int components, const std::vector<float>& data) {
  glBindBuffer(GL_ARRAY_BUFFER, buffers_[location]);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
               GL_STATIC_DRAW);
  glVertexAttribPointer(static_cast<GLuint>(location), components, GL_FLOAT, GL_FALSE, 0, nullptr);
  glEnableVertexAttribArray(static_cast<GLuint>(location));
  inputs_.attribute_mask |= 1u << location;
}

void GlHarness::SetColors(int location, const std::vector<std::uint32_t>& argb) {
  glBindBuffer(GL_ARRAY_BUFFER, buffers_[location]);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(argb.size() * 4), argb.data(), GL_STATIC_DRAW);
  // Bytes B, G, R, A in memory: GL_BGRA gives x = byte 2, as Direct3D's D3DCOLOR.
  glVertexAttribPointer(static_cast<GLuint>(location), GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 0, nullptr);
  glEnableVertexAttribArray(static_cast<GLuint>(location));
  inputs_.attribute_mask |= 1u << location;
}

void GlHarness::SetScreenQuad(float z) {
  SetAttribute(0, 3, {-1, 1, z, 1, 1, z, -1, -1, z, -1, -1, z, 1, 1, z, 1, -1, z});
}

void GlHarness::SetTexture2D(int unit, int width, int height, const std::vector<std::uint32_t>& argb) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  textures_.push_back(texture);
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, argb.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  inputs_.textures[unit] = TextureKind::k2D;
}

void GlHarness::SetCubeTexture(int unit, const std::array<std::uint32_t, 6>& argb) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  textures_.push_back(texture);
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
  glBindTexture(GL_TEXTURE_CUBE_MAP, texture);
  for (int face = 0; face < 6; ++face)
    glTexImage2D(static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), 0, GL_RGBA8, 1, 1, 0, GL_BGRA,
                 GL_UNSIGNED_BYTE, &argb[static_cast<std::size_t>(face)]);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  inputs_.textures[unit] = TextureKind::kCube;
}

void GlHarness::Clear(std::uint32_t argb) {
  glClearColor(static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
               static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlHarness::Draw(GLenum mode, int count, const Program* vertex, const Program* pixel) {
  inputs_.points = mode == GL_POINTS;
  // The tests write the states and transforms directly, not through a device's setters.
  ++state_.render_serial;
  ++state_.view_serial;
  pipeline_->Prepare(state_, inputs_, vertex, pixel);
  glDrawArrays(mode, 0, count);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

Rgba GlHarness::Pixel(int x, int y) {
  unsigned char p[4] = {};
  // The upper-left clip origin stores Direct3D's row 0 at GL's row 0.
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return {p[0], p[1], p[2], p[3]};
}

int GlHarness::CountCovered(int y, std::uint32_t background) {
  unsigned char row[kTargetSize * 4];
  glReadPixels(0, y, kTargetSize, 1, GL_RGBA, GL_UNSIGNED_BYTE, row);
  int covered = 0;
  for (int x = 0; x < kTargetSize; ++x) {
    const unsigned char* p = row + 4 * x;
    std::uint32_t argb = (static_cast<std::uint32_t>(p[3]) << 24) | (p[0] << 16) | (p[1] << 8) | p[2];
    if (argb != background) ++covered;
  }
  return covered;
}

}  // namespace pgpu::testing
