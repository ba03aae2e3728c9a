// The device's cost per draw call and per state change, next to a plain OpenGL loop drawing
// the same geometry in the same way (one small indexed mesh, one program, a uniform update
// per draw as a transform change would need). The ratio of the two is the layer's overhead:
// DeviceDraw (a world matrix and a draw) against GlMatrixDraw (a mat4 uniform and a draw).
// GlMatrixRingDraw and GlMatrixMappedRingDraw send the same matrix through a ring of small
// uniform blocks bound by offset, the other way a per-draw matrix can reach the vertex stage.
// DeviceManyMeshesDraw draws a different small mesh (its own vertex and index buffer) each
// time, beside GlManyMeshesDraw (all meshes in one buffer, one vertex array, a base vertex
// a draw: what a GL program does with many small meshes) and GlManyBuffersDraw (a buffer
// pair and vertex array per mesh).
// Runs headless: SDL's offscreen video driver over Mesa, unless the shell chose otherwise.
//
//   build/release/bench/gpu/gpu_bench --benchmark_counters_tabular=true
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/support/headless.h"
#include "platform/gpu/device.h"

namespace {

using namespace pgpu;

constexpr int kSize = 64;
constexpr int kBatch = 256;  // draws between finishes, so the GL queue stays short

struct Vertex {
  float x, y, z, rhw;
  D3DCOLOR color;
};
// A small quad in the corner: the cost measured is the call, not the filling.
constexpr Vertex kQuad[4] = {{0, 0, 0.5f, 1, 0xFFFF0000}, {2, 0, 0.5f, 1, 0xFF00FF00}, {0, 2, 0.5f, 1, 0xFF0000FF},
                             {2, 2, 0.5f, 1, 0xFFFFFFFF}};
constexpr std::uint16_t kIndices[6] = {0, 1, 2, 1, 3, 2};

// The same quad in world units for transformed draws: with identity view and projection it
// covers the same corner pixels.
struct WorldVertex {
  float x, y, z;
  D3DCOLOR color;
};
constexpr float kPixel = 2.0f / kSize;
constexpr WorldVertex kWorldQuad[4] = {{-1, 1, 0.5f, 0xFFFF0000},
                                       {-1 + 2 * kPixel, 1, 0.5f, 0xFF00FF00},
                                       {-1, 1 - 2 * kPixel, 0.5f, 0xFF0000FF},
                                       {-1 + 2 * kPixel, 1 - 2 * kPixel, 0.5f, 0xFFFFFFFF}};

SDL_Window* MakeWindow() {
  SDL_InitSubSystem(SDL_INIT_VIDEO);
  return SDL_CreateWindow("gpu bench", 0, 0, kSize, kSize, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
}

// A device with the quad in a vertex and an index buffer, ready to draw.
struct DeviceScene {
  SDL_Window* window = MakeWindow();
  Direct3D* d3d = Direct3D::Create(D3D_SDK_VERSION);
  Device* device = nullptr;
  VertexBuffer* vb = nullptr;
  VertexBuffer* world_vb = nullptr;
  IndexBuffer* ib = nullptr;
  Texture* textures[2] = {};

  DeviceScene() {
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = pp.BackBufferHeight = kSize;
    pp.BackBufferFormat = D3DFMT_A8R8G8B8;
    pp.hDeviceWindow = window;
    pp.Windowed = 1;
    pp.EnableAutoDepthStencil = 1;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device);
    device->CreateVertexBuffer(sizeof kQuad, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb);
    void* p = nullptr;
    vb->Lock(0, 0, &p, 0);
    std::memcpy(p, kQuad, sizeof kQuad);
    vb->Unlock();
    device->CreateVertexBuffer(sizeof kWorldQuad, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &world_vb);
    world_vb->Lock(0, 0, &p, 0);
    std::memcpy(p, kWorldQuad, sizeof kWorldQuad);
    world_vb->Unlock();
    device->CreateIndexBuffer(sizeof kIndices, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib);
    ib->Lock(0, 0, &p, 0);
    std::memcpy(p, kIndices, sizeof kIndices);
    ib->Unlock();
    for (Texture*& t : textures) device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t);
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device->SetStreamSource(0, vb, 0, sizeof(Vertex));
    device->SetIndices(ib);
  }
  ~DeviceScene() {
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    device->SetTexture(0, nullptr);
    for (Texture* t : textures) t->Release();
    ib->Release();
    world_vb->Release();
    vb->Release();
    device->Release();
    d3d->Release();
    SDL_DestroyWindow(window);
  }
  void Draw() { device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2); }
  // The quad in world units, drawn through the world, view and projection transforms.
  void UseWorldQuad() {
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    device->SetStreamSource(0, world_vb, 0, sizeof(WorldVertex));
  }
};

// The same quad drawn with plain GL calls: one program, one vertex array, one uniform a draw.
struct GlScene {
  SDL_Window* window = MakeWindow();
  SDL_GLContext context = nullptr;
  GLuint program = 0, vao = 0, buffers[2] = {}, textures[2] = {};
  GLint offset = -1;
  // The same quad through a world matrix: as a uniform, or as a block from a ring.
  GLuint matrix_program = 0, ring_program = 0, world_vao = 0, world_buffer = 0, ring = 0;
  GLint matrix = -1;
  GLint ring_align = 256;
  GLsizeiptr ring_at = 0;
  void* ring_memory = nullptr;
  static constexpr GLsizeiptr kRingBytes = 1 << 20;

  static GLuint Link(const char* vs, const char* fs) {
    GLuint p = glCreateProgram();
    for (auto [type, src] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
      GLuint s = glCreateShader(type);
      glShaderSource(s, 1, &src, nullptr);
      glCompileShader(s);
      glAttachShader(p, s);
      glDeleteShader(s);
    }
    glLinkProgram(p);
    return p;
  }

  GlScene() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    context = SDL_GL_CreateContext(window);
    SDL_GL_MakeCurrent(window, context);
    const char* vs = "#version 330 core\nlayout(location=0) in vec4 p; layout(location=6) in vec4 c;\n"
                     "uniform vec2 offset; out vec4 color;\n"
                     "void main() { gl_Position = vec4(p.x / 32.0 - 1.0 + offset.x, 1.0 - p.y / 32.0 + offset.y, p.z, 1.0);"
                     " color = c; }\n";
    const char* fs = "#version 330 core\nin vec4 color; uniform sampler2D t; out vec4 o;\n"
                     "void main() { o = color * texture(t, vec2(0.5)); }\n";
    program = glCreateProgram();
    for (auto [type, src] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
      GLuint s = glCreateShader(type);
      glShaderSource(s, 1, &src, nullptr);
      glCompileShader(s);
      glAttachShader(program, s);
      glDeleteShader(s);
    }
    glLinkProgram(program);
    offset = glGetUniformLocation(program, "offset");
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof kQuad, kQuad, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof kIndices, kIndices, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(6);
    glVertexAttribPointer(6, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(16));
    glGenTextures(2, textures);
    const std::uint32_t white[16] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u};
    for (GLuint t : textures) {
      glBindTexture(GL_TEXTURE_2D, t);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, white);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    }
    const char* matrix_vs = "#version 330 core\nlayout(location=0) in vec4 p; layout(location=6) in vec4 c;\n"
                            "uniform mat4 world; out vec4 color;\n"
                            "void main() { gl_Position = world * vec4(p.xyz, 1.0); color = c; }\n";
    const char* ring_vs = "#version 330 core\nlayout(location=0) in vec4 p; layout(location=6) in vec4 c;\n"
                          "layout(std140) uniform Draw { mat4 world; }; out vec4 color;\n"
                          "void main() { gl_Position = world * vec4(p.xyz, 1.0); color = c; }\n";
    matrix_program = Link(matrix_vs, fs);
    ring_program = Link(ring_vs, fs);
    matrix = glGetUniformLocation(matrix_program, "world");
    glUniformBlockBinding(ring_program, glGetUniformBlockIndex(ring_program, "Draw"), 0);
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &ring_align);
    glGenVertexArrays(1, &world_vao);
    glBindVertexArray(world_vao);
    glGenBuffers(1, &world_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, world_buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof kWorldQuad, kWorldQuad, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(WorldVertex), nullptr);
    glEnableVertexAttribArray(6);
    glVertexAttribPointer(6, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(WorldVertex), reinterpret_cast<void*>(12));
    glBindVertexArray(vao);
    glUseProgram(program);
    glEnable(GL_DEPTH_TEST);
    glViewport(0, 0, kSize, kSize);
  }
  ~GlScene() {
    if (ring) glDeleteBuffers(1, &ring);
    glDeleteBuffers(1, &world_buffer);
    glDeleteVertexArrays(1, &world_vao);
    glDeleteProgram(matrix_program);
    glDeleteProgram(ring_program);
    glDeleteTextures(2, textures);
    glDeleteBuffers(2, buffers);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
  }
  void Draw(float x) {
    glUniform2f(offset, x, 0.0f);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
  }
  void UseMatrixProgram() {
    glUseProgram(matrix_program);
    glBindVertexArray(world_vao);
  }
  // mapped: a persistently mapped ring written directly; otherwise glBufferSubData into it.
  void UseRing(bool mapped) {
    glUseProgram(ring_program);
    glBindVertexArray(world_vao);
    glGenBuffers(1, &ring);
    glBindBuffer(GL_UNIFORM_BUFFER, ring);
    if (mapped) {
      const GLbitfield flags = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
      glBufferStorage(GL_UNIFORM_BUFFER, kRingBytes, nullptr, flags);
      ring_memory = glMapBufferRange(GL_UNIFORM_BUFFER, 0, kRingBytes, flags);
    } else {
      glBufferData(GL_UNIFORM_BUFFER, kRingBytes, nullptr, GL_STREAM_DRAW);
    }
  }
  void DrawWithMatrix(const float* m) {
    glUniformMatrix4fv(matrix, 1, GL_FALSE, m);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
  }
  // The ring wraps at a batch boundary, after the finish that retires the draws reading it.
  void DrawWithRing(const float* m) {
    if (ring_at + ring_align > kRingBytes) {
      glFinish();
      if (!ring_memory) glBufferData(GL_UNIFORM_BUFFER, kRingBytes, nullptr, GL_STREAM_DRAW);
      ring_at = 0;
    }
    if (ring_memory) std::memcpy(static_cast<char*>(ring_memory) + ring_at, m, 64);
    else glBufferSubData(GL_UNIFORM_BUFFER, ring_at, 64, m);
    glBindBufferRange(GL_UNIFORM_BUFFER, 0, ring, ring_at, 64);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    ring_at += ring_align;
  }
};

void DeviceDraw(benchmark::State& state) {
  DeviceScene scene;
  scene.UseWorldQuad();
  D3DMATRIX world{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  int n = 0;
  for (auto _ : state) {
    world.m[3][0] = static_cast<float>(n & 7) * 0.01f;  // a transform change a draw, as a scene has
    scene.device->SetTransform(D3DTS_WORLD, &world);
    scene.Draw();
    if (++n % kBatch == 0) glFinish();
  }
  glFinish();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DeviceDraw);

void GlDraw(benchmark::State& state) {
  GlScene scene;
  int n = 0;
  for (auto _ : state) {
    scene.Draw(static_cast<float>(n & 7) * 0.01f);
    if (++n % kBatch == 0) glFinish();
  }
  glFinish();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(GlDraw);

// The plain GL loop DeviceDraw compares with: one world matrix a draw.
template <int kWay>  // 0: uniform, 1: ring through glBufferSubData, 2: persistently mapped ring
void GlMatrixLoop(benchmark::State& state) {
  GlScene scene;
  if (kWay == 0) scene.UseMatrixProgram();
  else scene.UseRing(kWay == 2);
  // Column-major for GL: the translation sits in elements 12..14.
  float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  int n = 0;
  for (auto _ : state) {
    world[12] = static_cast<float>(n & 7) * 0.01f;
    if (kWay == 0) scene.DrawWithMatrix(world);
    else scene.DrawWithRing(world);
    if (++n % kBatch == 0) glFinish();
  }
  glFinish();
  state.SetItemsProcessed(state.iterations());
}
void GlMatrixDraw(benchmark::State& state) { GlMatrixLoop<0>(state); }
void GlMatrixRingDraw(benchmark::State& state) { GlMatrixLoop<1>(state); }
void GlMatrixMappedRingDraw(benchmark::State& state) { GlMatrixLoop<2>(state); }
BENCHMARK(GlMatrixDraw);
BENCHMARK(GlMatrixRingDraw);
BENCHMARK(GlMatrixMappedRingDraw);

// Blending switched on and off around every draw.
void DeviceStateChangeDraw(benchmark::State& state) {
  DeviceScene scene;
  int n = 0;
  for (auto _ : state) {
    scene.device->SetRenderState(D3DRS_ALPHABLENDENABLE, n & 1);
    scene.device->SetRenderState(D3DRS_SRCBLEND, (n & 1) ? D3DBLEND_SRCALPHA : D3DBLEND_ONE);
    scene.Draw();
    if (++n % kBatch == 0) glFinish();
  }
  glFinish();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DeviceStateChangeDraw);

void GlStateChangeDraw(benchmark::State& state) {
  GlScene scene;
  int n = 0;
  for (auto _ : state) {
    if (n & 1) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ZERO);
    } else {
      glDisable(GL_BLEND);
      glBlendFunc(GL_ONE, GL_ZERO);
    }
    scene.Draw(0.0f);
    if (++n % kBatch == 0) glFinish();
  }
  glFinish();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(GlStateChangeDraw);

// A texture change a draw.
void DeviceTextureSwitchDraw(benchmark::State& state) {
  DeviceScene scene;
  int n = 0;
  for (auto _ : state) {
    scene.device->SetTexture(0, scene.textures[n & 1]);
    scene.Draw();
    if (++n % kBatch == 0) glFinish();
  }
  glFinish();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DeviceTextureSwitchDraw);

void GlTextureSwitchDraw(benchmark::State& state) {
  GlScene scene;
  int n = 0;
  for (auto _ : state) {
    glBindTexture(GL_TEXTURE_2D, scene.textures[n & 1]);
    scene.Draw(0.0f);
    if (++n % kBatch == 0) glFinish();
  }
  glFinish();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(GlTextureSwitchDraw);

// A state set to the value it already has: the device must not reach GL at all.
void DeviceRedundantState(benchmark::State& state) {
  DeviceScene scene;
  for (auto _ : state) {
    scene.device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    scene.device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DeviceRedundantState);

// A quad from user memory, through the device's streaming buffer.
void DeviceDrawFromUserMemory(benchmark::State& state) {
  DeviceScene scene;
  int n = 0;
  for (auto _ : state) {
    scene.device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, kQuad, sizeof(Vertex));
    if (++n % kBatch == 0) glFinish();
  }
  glFinish();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DeviceDrawFromUserMemory);

constexpr int kMeshes = 1024;

// Mesh i: the world quad moved by i / kMeshes of a pixel, so that every mesh holds other bytes.
void MeshVertices(int i, WorldVertex* out) {
  for (int k = 0; k < 4; ++k) {
    out[k] = kWorldQuad[k];
    out[k].x += kPixel * static_cast<float>(i) / kMeshes;
  }
}

void DeviceManyMeshesDraw(benchmark::State& state) {
  DeviceScene scene;
  scene.device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  std::vector<VertexBuffer*> vbs(kMeshes);
  std::vector<IndexBuffer*> ibs(kMeshes);
  for (int i = 0; i < kMeshes; ++i) {
    void* p = nullptr;
    scene.device->CreateVertexBuffer(sizeof kWorldQuad, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vbs[i]);
    vbs[i]->Lock(0, 0, &p, 0);
    MeshVertices(i, static_cast<WorldVertex*>(p));
    vbs[i]->Unlock();
    scene.device->CreateIndexBuffer(sizeof kIndices, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ibs[i]);
    ibs[i]->Lock(0, 0, &p, 0);
    std::memcpy(p, kIndices, sizeof kIndices);
    ibs[i]->Unlock();
  }
  D3DMATRIX world{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  int n = 0;
  for (auto _ : state) {
    const int i = n % kMeshes;
    world.m[3][0] = static_cast<float>(n & 7) * 0.01f;
    scene.device->SetTransform(D3DTS_WORLD, &world);
    scene.device->SetStreamSource(0, vbs[i], 0, sizeof(WorldVertex));
    scene.device->SetIndices(ibs[i]);
    scene.Draw();
    if (++n % kBatch == 0) glFinish();
  }
  glFinish();
  state.SetItemsProcessed(state.iterations());
  scene.device->SetStreamSource(0, scene.vb, 0, sizeof(Vertex));
  scene.device->SetIndices(scene.ib);
  for (VertexBuffer* vb : vbs) vb->Release();
  for (IndexBuffer* ib : ibs) ib->Release();
}
BENCHMARK(DeviceManyMeshesDraw);

template <bool kOneBuffer>
void GlManyMeshesLoop(benchmark::State& state) {
  GlScene scene;
  scene.UseMatrixProgram();
  std::vector<WorldVertex> all(4 * kMeshes);
  std::vector<std::uint16_t> all_indices(6 * kMeshes);
  for (int i = 0; i < kMeshes; ++i) {
    MeshVertices(i, &all[4 * static_cast<std::size_t>(i)]);
    std::memcpy(&all_indices[6 * static_cast<std::size_t>(i)], kIndices, sizeof kIndices);
  }
  const int arrays = kOneBuffer ? 1 : kMeshes;
  std::vector<GLuint> vaos(static_cast<std::size_t>(arrays)), names(2 * static_cast<std::size_t>(arrays));
  glGenVertexArrays(arrays, vaos.data());
  glGenBuffers(2 * arrays, names.data());
  for (int a = 0; a < arrays; ++a) {
    const std::size_t vertices = kOneBuffer ? all.size() : 4, indices = kOneBuffer ? all_indices.size() : 6;
    glBindVertexArray(vaos[static_cast<std::size_t>(a)]);
    glBindBuffer(GL_ARRAY_BUFFER, names[2 * static_cast<std::size_t>(a)]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices * sizeof(WorldVertex)), &all[4 * a],
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, names[2 * static_cast<std::size_t>(a) + 1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices * 2), &all_indices[6 * a], GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(WorldVertex), nullptr);
    glEnableVertexAttribArray(6);
    glVertexAttribPointer(6, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(WorldVertex), reinterpret_cast<void*>(12));
  }
  float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  int n = 0;
  for (auto _ : state) {
    const int i = n % kMeshes;
    world[12] = static_cast<float>(n & 7) * 0.01f;
    glUniformMatrix4fv(scene.matrix, 1, GL_FALSE, world);
    if (kOneBuffer) {
      glDrawElementsBaseVertex(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT,
                               reinterpret_cast<const void*>(static_cast<std::uintptr_t>(12 * i)), 4 * i);
    } else {
      glBindVertexArray(vaos[static_cast<std::size_t>(i)]);
      glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    }
    if (++n % kBatch == 0) glFinish();
  }
  glFinish();
  state.SetItemsProcessed(state.iterations());
  glBindVertexArray(0);
  glDeleteBuffers(2 * arrays, names.data());
  glDeleteVertexArrays(arrays, vaos.data());
}
void GlManyMeshesDraw(benchmark::State& state) { GlManyMeshesLoop<true>(state); }
void GlManyBuffersDraw(benchmark::State& state) { GlManyMeshesLoop<false>(state); }
BENCHMARK(GlManyMeshesDraw);
BENCHMARK(GlManyBuffersDraw);

}  // namespace

int main(int argc, char** argv) {
  pelm_bench::Headless(true);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
