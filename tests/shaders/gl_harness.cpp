#include "gl_harness.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include "platform/gpu/state.h"

namespace pelmtest {

GlHarness* GlHarness::Shared(std::string* error) {
  static GlHarness* shared = nullptr;
  static std::string failure;
  if (!shared && failure.empty()) {
    auto* harness = new GlHarness;
    if (harness->Open(32, 32, &failure)) {
      shared = harness;
    } else {
      delete harness;
    }
  }
  if (!shared) *error = failure;
  return shared;
}

GlHarness::~GlHarness() {
  if (context_) {
    for (unsigned p : programs_) glDeleteProgram(p);
    if (!textures_.empty()) glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
    glDeleteBuffers(2, constant_buffers_);
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteRenderbuffers(1, &depth_);
    glDeleteTextures(1, &color_);
    glDeleteFramebuffers(1, &framebuffer_);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  }
  if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  // SDL's video stays initialised: quitting it unloads the GL driver, and the leak checker
  // could then no longer name (and so suppress) the driver's own allocations.
}

bool GlHarness::Open(int width, int height, std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *error = SDL_GetError();
    return false;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_Window* window = SDL_CreateWindow("shader test", 0, 0, width, height,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window) {
    *error = SDL_GetError();
    return false;
  }
  window_ = window;
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    *error = SDL_GetError();
    return false;
  }
  context_ = context;
  width_ = width;
  height_ = height;
  if (!epoxy_has_gl_extension("GL_ARB_clip_control") && epoxy_gl_version() < 45) {
    *error = "no clip control";
    return false;
  }
  glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glGenTextures(1, &color_);
  glBindTexture(GL_TEXTURE_2D, color_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    *error = "incomplete framebuffer";
    return false;
  }
  glViewport(0, 0, width, height);
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(2, constant_buffers_);
  glBindBuffer(GL_UNIFORM_BUFFER, constant_buffers_[0]);
  glBufferData(GL_UNIFORM_BUFFER, pgpu::kVertexConstantRegisters * 16, nullptr, GL_DYNAMIC_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, constant_buffers_[1]);
  glBufferData(GL_UNIFORM_BUFFER, pgpu::kPixelConstantRegisters * 16, nullptr, GL_DYNAMIC_DRAW);
  glBindBufferBase(GL_UNIFORM_BUFFER, pgpu::kVertexConstantBinding, constant_buffers_[0]);
  glBindBufferBase(GL_UNIFORM_BUFFER, pgpu::kPixelConstantBinding, constant_buffers_[1]);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  return true;
}

static unsigned CompileStage(GLenum kind, const std::string& text, std::string* log) {
  const GLuint shader = glCreateShader(kind);
  const char* source = text.c_str();
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buffer[4096];
    glGetShaderInfoLog(shader, sizeof buffer, nullptr, buffer);
    *log += buffer;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

unsigned GlHarness::Link(const std::string& vertex_glsl, const std::string& pixel_glsl,
                         std::string* log) {
  const unsigned vs = CompileStage(GL_VERTEX_SHADER, vertex_glsl, log);
  const unsigned ps = CompileStage(GL_FRAGMENT_SHADER, pixel_glsl, log);
  if (!vs || !ps) {
    if (vs) glDeleteShader(vs);
    if (ps) glDeleteShader(ps);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, ps);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(ps);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char buffer[4096];
    glGetProgramInfoLog(program, sizeof buffer, nullptr, buffer);
    *log += buffer;
    glDeleteProgram(program);
    return 0;
  }
  programs_.push_back(program);
  return program;
}

void GlHarness::Clear(float r, float g, float b, float a) {
  glClearColor(r, g, b, a);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlHarness::SetConstants(const float (*vertex)[4], const float (*pixel)[4]) {
  glBindBuffer(GL_UNIFORM_BUFFER, constant_buffers_[0]);
  glBufferSubData(GL_UNIFORM_BUFFER, 0, pgpu::kVertexConstantRegisters * 16, vertex);
  glBindBuffer(GL_UNIFORM_BUFFER, constant_buffers_[1]);
  glBufferSubData(GL_UNIFORM_BUFFER, 0, pgpu::kPixelConstantRegisters * 16, pixel);
}

void GlHarness::SetTexture2D(int unit, int width, int height, const std::uint32_t* rgba) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  textures_.push_back(texture);
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glActiveTexture(GL_TEXTURE0);
}

void GlHarness::SetCubeTexture(int unit, const std::uint32_t faces[6]) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  textures_.push_back(texture);
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(GL_TEXTURE_CUBE_MAP, texture);
  for (int f = 0; f < 6; ++f)
    glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, 0, GL_RGBA8, 1, 1, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, &faces[f]);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glActiveTexture(GL_TEXTURE0);
}

void GlHarness::Draw(unsigned program, const std::vector<TestVertex>& triangles) {
  glUseProgram(program);
  const GLint offset = glGetUniformLocation(program, "pelm_PixelOffset");
  if (offset >= 0) glUniform2f(offset, 1.0f / width_, -1.0f / height_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(triangles.size() * sizeof(TestVertex)),
               triangles.data(), GL_STREAM_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(TestVertex));
  const int position = pgpu::AttributeLocation(pgpu::D3DDECLUSAGE_POSITION, 0);
  const int color = pgpu::AttributeLocation(pgpu::D3DDECLUSAGE_COLOR, 0);
  const int texcoord = pgpu::AttributeLocation(pgpu::D3DDECLUSAGE_TEXCOORD, 0);
  glEnableVertexAttribArray(position);
  glVertexAttribPointer(position, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(TestVertex, position)));
  glEnableVertexAttribArray(color);
  glVertexAttribPointer(color, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(TestVertex, color)));
  glEnableVertexAttribArray(texcoord);
  glVertexAttribPointer(texcoord, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(TestVertex, texcoord)));
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(triangles.size()));
}

std::uint32_t GlHarness::Pixel(int x, int y) {
  unsigned char rgba[4] = {};
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return static_cast<std::uint32_t>(rgba[0]) << 24 | static_cast<std::uint32_t>(rgba[1]) << 16 |
         static_cast<std::uint32_t>(rgba[2]) << 8 | rgba[3];
}

}  // namespace pelmtest
