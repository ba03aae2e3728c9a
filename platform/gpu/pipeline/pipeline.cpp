// Program selection and uniform upload. A draw builds the keys of the generated halves,
// finds (or makes once) the linked program of the combination, and uploads only what changed.
#include "platform/gpu/pipeline/pipeline.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "platform/gpu/pipeline/fixed_block.h"
#include "platform/gpu/pipeline/fixed_keys.h"
#include "platform/gpu/pipeline/fixed_values.h"
#include "platform/gpu/pipeline/generate.h"
#include "platform/gpu/pipeline/program.h"

namespace pgpu {

using namespace pipeline;

namespace {

struct GeneratedHalf {
  GLuint shader = 0;
  std::uint32_t id = 0;
  std::uint32_t inputs = kAllVaryings;  // pixel: varyings it reads
  bool indexed_blend = false;
};

struct LinkedProgram {
  GLuint program = 0;  // 0 when the halves failed to link: the draw then draws nothing
  GLint pixel_offset = -1;
  GLint draw_matrices = -1;
  std::uint64_t draw_serial = 0;  // the per-draw matrices this program holds
  float offset[2] = {0.0f, 0.0f};
  bool offset_set = false;
  GLint row_flip = -1;
  float flip[2] = {1.0f, 0.0f};  // what the program holds (GL's default of 0, 0 is never wanted)
  bool flip_set = false;
};

constexpr std::uint64_t kNever = ~0ull;

}  // namespace

struct Pipeline::Impl {
  std::unordered_map<VertexKey, GeneratedHalf, KeyHash<VertexKey>> vertex_halves;
  std::unordered_map<PixelKey, GeneratedHalf, KeyHash<PixelKey>> pixel_halves;
  std::unordered_map<std::uint64_t, LinkedProgram> linked;
  std::uint32_t next_id = 1;

  // What the last draw's choices were made from: a draw whose basis matches it keeps them
  // without building a key.
  struct ChoiceBasis {
    std::uint64_t render_serial = kNever, light_serial = kNever;
    bool specular_black = false;  // the material's, which drops the specular terms
    std::uint32_t vertex_program = 0, pixel_program = 0;
    DrawInputs inputs{};
    bool operator==(const ChoiceBasis&) const = default;
  };
  ChoiceBasis basis{};
  static ChoiceBasis BasisOf(const DeviceState& state, const DrawInputs& inputs, const Program* vertex,
                             const Program* pixel);
  // The last draw's choices: a draw like the one before skips every lookup.
  VertexKey vertex_key{};
  GeneratedHalf* vertex_half = nullptr;
  PixelKey pixel_key{};
  GeneratedHalf* pixel_half = nullptr;
  std::uint64_t pair = kNever;
  LinkedProgram* program = nullptr;
  bool reads_palette = false;  // the vertex half reads the world palette
  std::uint32_t clip = 0;      // the clip distances the program writes
  GLuint current_program = ~0u;

  GLuint fixed_buffer = 0, palette_buffer = 0, vertex_constants = 0, pixel_constants = 0;
  GLuint material_buffer = 0, pixel_buffer = 0;
  FixedBlock block{};
  FixedBlock candidate{};
  MaterialBlock material{};
  PixelBlock pixel_values{};
  PixelBlock pixel_candidate{};
  // The transforms the uploaded values came from: a moved transform serial is compared with
  // them, so that a world change recomputes the per-draw matrices only.
  D3DMATRIX world{}, view{}, projection{};
  D3DMATRIX texture[kTextureStageCount]{};
  DrawMatrices draw{};
  std::uint64_t draw_serial = 1;
  std::uint64_t transform_serial = kNever, light_serial = kNever, material_serial = kNever;
  std::uint64_t render_serial = kNever;  // of the render and pixel values uploaded
  std::uint64_t view_serial = kNever;    // of the view, projection and texture transforms
  std::uint64_t offset_serial = kNever;  // of the pixel offset
  float offset[2] = {0.0f, 0.0f};
  std::uint64_t palette_serial = kNever, vertex_constant_serial = kNever, pixel_constant_serial = kNever;
  bool transforms_valid = false;
  bool render_values_valid = false;
  bool pixel_values_valid = false;
  bool material_valid = false;
  std::uint32_t clip_mask = 0;

  GeneratedHalf* VertexHalf(const VertexKey& key);
  GeneratedHalf* PixelHalf(const PixelKey& key);
  LinkedProgram* Link(std::uint64_t pair, const Program* vertex, const GeneratedHalf* vhalf,
                      const Program* pixel, const GeneratedHalf* phalf);
  void Upload(const DeviceState& state, bool palette);
  // Sends a whole block when its values differ from the ones sent before (or none were).
  template <class Block>
  static void SendIfChanged(GLuint buffer, const Block& next, Block* sent, bool* valid) {
    if (*valid && std::memcmp(&next, sent, sizeof next) == 0) return;
    *sent = next;
    *valid = true;
    glBindBuffer(GL_UNIFORM_BUFFER, buffer);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof next, sent);
  }
  void ForgetChoices() {
    basis = ChoiceBasis{};
    vertex_half = nullptr;
    pixel_half = nullptr;
    pair = kNever;
    program = nullptr;
  }
};

namespace {

GLuint MakeBuffer(GLsizeiptr size, int binding) {
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_UNIFORM_BUFFER, buffer);
  glBufferData(GL_UNIFORM_BUFFER, size, nullptr, GL_DYNAMIC_DRAW);
  glBindBufferBase(GL_UNIFORM_BUFFER, static_cast<GLuint>(binding), buffer);
  return buffer;
}

GLuint VariantOf(const Program* program, std::uint32_t added) {
  auto found = program->variants.find(added);
  if (found != program->variants.end()) return found->second;
  std::string log;
  GLenum type = program->stage == ProgramStage::kVertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER;
  GLuint shader = CompileShader(type, WrappedSource(*program, added), &log);
  if (!shader) std::fprintf(stderr, "pelm: program variant does not compile:\n%s\n", log.c_str());
  program->variants.emplace(added, shader);
  return shader;
}

}  // namespace

GeneratedHalf* Pipeline::Impl::VertexHalf(const VertexKey& key) {
  auto found = vertex_halves.find(key);
  if (found != vertex_halves.end()) return &found->second;
  std::string log;
  GeneratedHalf half;
  half.shader = CompileShader(GL_VERTEX_SHADER, GenerateVertexHalf(key), &log);
  if (!half.shader) std::fprintf(stderr, "pelm: generated vertex half:\n%s\n", log.c_str());
  half.id = next_id++;
  half.indexed_blend = key.indexed_blend;
  return &vertex_halves.emplace(key, half).first->second;
}

GeneratedHalf* Pipeline::Impl::PixelHalf(const PixelKey& key) {
  auto found = pixel_halves.find(key);
  if (found != pixel_halves.end()) return &found->second;
  std::string log;
  GeneratedHalf half;
  half.shader = CompileShader(GL_FRAGMENT_SHADER, GeneratePixelHalf(key), &log);
  if (!half.shader) std::fprintf(stderr, "pelm: generated pixel half:\n%s\n", log.c_str());
  half.id = next_id++;
  half.inputs = PixelKeyInputs(key);
  return &pixel_halves.emplace(key, half).first->second;
}

LinkedProgram* Pipeline::Impl::Link(std::uint64_t key, const Program* vertex,
                                    const GeneratedHalf* vhalf, const Program* pixel,
                                    const GeneratedHalf* phalf) {
  LinkedProgram linked_program;
  std::uint32_t pixel_inputs = pixel ? pixel->varyings : phalf->inputs;
  GLuint vs = vertex ? VariantOf(vertex, pixel_inputs & ~vertex->varyings & kAllVaryings)
                     : vhalf->shader;
  GLuint fs = pixel ? VariantOf(pixel, 0) : phalf->shader;
  if (vs && fs) {
    GLuint name = glCreateProgram();
    glAttachShader(name, vs);
    glAttachShader(name, fs);
    glLinkProgram(name);
    glDetachShader(name, vs);
    glDetachShader(name, fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(name, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) {
      static const char* const blocks[] = {"PelmVertexConstants", "PelmPixelConstants", "PelmFixedFunction",
                                           "PelmWorldPalette",    "PelmMaterial",       "PelmPixelState"};
      for (GLuint b = 0; b < 6; ++b) {
        GLuint index = glGetUniformBlockIndex(name, blocks[b]);
        if (index != GL_INVALID_INDEX) glUniformBlockBinding(name, index, b);
      }
      glUseProgram(name);
      current_program = name;
      char sampler[32];
      for (int unit = 0; unit < static_cast<int>(kSamplerCount); ++unit) {
        std::snprintf(sampler, sizeof sampler, "pelm_Texture%d", unit);
        GLint location = glGetUniformLocation(name, sampler);
        if (location >= 0) glUniform1i(location, unit);
      }
      linked_program.program = name;
      linked_program.pixel_offset = glGetUniformLocation(name, "pelm_PixelOffset");
      linked_program.draw_matrices = glGetUniformLocation(name, "pelm_Draw");
      linked_program.row_flip = glGetUniformLocation(name, "pelm_RowFlip");
    } else {
      char log[4096] = {};
      glGetProgramInfoLog(name, sizeof log, nullptr, log);
      std::fprintf(stderr, "pelm: vertex and pixel halves do not link:\n%s\n", log);
      glDeleteProgram(name);
    }
  }
  return &linked.emplace(key, linked_program).first->second;
}

void Pipeline::Impl::Upload(const DeviceState& state, bool palette) {
  std::size_t begin = sizeof(FixedBlock), end = 0;
  auto dirty = [&](std::size_t b, std::size_t e) {
    if (b < begin) begin = b;
    if (e > end) end = e;
  };
  bool view_moved = false;
  if (state.transform_serial != transform_serial) {
    transform_serial = state.transform_serial;
    const bool world_moved = !transforms_valid || std::memcmp(&world, &state.world[0], sizeof world) != 0;
    // Most moves are of the world matrix alone: the others are compared when their serial says so.
    bool textures_moved = false;
    if (!transforms_valid || state.view_serial != view_serial) {
      view_moved = !transforms_valid || std::memcmp(&view, &state.view, sizeof view) != 0 ||
                   std::memcmp(&projection, &state.projection, sizeof projection) != 0;
      textures_moved = !transforms_valid || std::memcmp(texture, state.texture, sizeof texture) != 0;
      view_serial = state.view_serial;
    }
    transforms_valid = true;
    if (view_moved || textures_moved) {
      view = state.view;
      projection = state.projection;
      std::memcpy(texture, state.texture, sizeof texture);
      ComputeViewTransforms(state, &block);
      dirty(view_moved ? kTransformBegin : kTextureBegin, kTransformEnd);
    }
    if (world_moved || view_moved) {
      world = state.world[0];
      ComputeDrawMatrices(state, &draw);
      ++draw_serial;
    }
  }
  if (view_moved || state.light_serial != light_serial) {
    ComputeLights(state, &block);  // camera-space lights follow the view
    light_serial = state.light_serial;
    dirty(kLightBegin, kLightEnd);
  }
  // The values render states give are compared with the uploaded ones, so that a state set
  // and set back uploads nothing.
  const bool render_moved = state.render_serial != render_serial;
  if (render_moved) {
    ComputeRenderValues(state, &candidate);
    auto* now = reinterpret_cast<const unsigned char*>(&candidate) + kRenderValuesBegin;
    auto* was = reinterpret_cast<unsigned char*>(&block) + kRenderValuesBegin;
    if (!render_values_valid || std::memcmp(now, was, kRenderValuesEnd - kRenderValuesBegin) != 0) {
      std::memcpy(was, now, kRenderValuesEnd - kRenderValuesBegin);
      render_values_valid = true;
      dirty(kRenderValuesBegin, kRenderValuesEnd);
    }
  }
  if (begin < end) {
    glBindBuffer(GL_UNIFORM_BUFFER, fixed_buffer);
    glBufferSubData(GL_UNIFORM_BUFFER, static_cast<GLintptr>(begin), static_cast<GLsizeiptr>(end - begin),
                    reinterpret_cast<const unsigned char*>(&block) + begin);
  }
  if (state.material_serial != material_serial) {
    material_serial = state.material_serial;
    MaterialBlock next;
    ComputeMaterial(state, &next);
    SendIfChanged(material_buffer, next, &material, &material_valid);
  }
  if (render_moved) {
    ComputePixelValues(state, &pixel_candidate);
    SendIfChanged(pixel_buffer, pixel_candidate, &pixel_values, &pixel_values_valid);
    render_serial = state.render_serial;
  }
  if (palette && palette_serial != state.transform_serial) {
    glBindBuffer(GL_UNIFORM_BUFFER, palette_buffer);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof state.world, state.world);
    palette_serial = state.transform_serial;
  }
  if (vertex_constant_serial != state.vertex_constant_serial) {
    glBindBuffer(GL_UNIFORM_BUFFER, vertex_constants);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof state.vertex_constants, state.vertex_constants);
    vertex_constant_serial = state.vertex_constant_serial;
  }
  if (pixel_constant_serial != state.pixel_constant_serial) {
    glBindBuffer(GL_UNIFORM_BUFFER, pixel_constants);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof state.pixel_constants, state.pixel_constants);
    pixel_constant_serial = state.pixel_constant_serial;
  }
}

Pipeline::Pipeline() : impl_(new Impl) {
  impl_->vertex_constants = MakeBuffer(sizeof(DeviceState::vertex_constants), kVertexConstantBinding);
  impl_->pixel_constants = MakeBuffer(sizeof(DeviceState::pixel_constants), kPixelConstantBinding);
  impl_->fixed_buffer = MakeBuffer(sizeof(FixedBlock), kFixedBlockBinding);
  impl_->palette_buffer = MakeBuffer(sizeof(DeviceState::world), kPaletteBlockBinding);
  impl_->material_buffer = MakeBuffer(sizeof(MaterialBlock), kMaterialBlockBinding);
  impl_->pixel_buffer = MakeBuffer(sizeof(PixelBlock), kPixelBlockBinding);
  // Nothing drawn yet: every clip distance is taken as enabled until the first draw says.
  impl_->clip_mask = 0xFFu;
  // Flat shading takes the first vertex's colours, as in Direct3D 9.
  glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
  glEnable(GL_PROGRAM_POINT_SIZE);
  // Sprite coordinates (0, 0) at the top-left: the upper-left clip origin already turns
  // window y over, so the GL origin that matches is the lower left.
  glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);
}

Pipeline::~Pipeline() {
  for (auto& [key, linked] : impl_->linked)
    if (linked.program) glDeleteProgram(linked.program);
  for (auto& [key, half] : impl_->vertex_halves)
    if (half.shader) glDeleteShader(half.shader);
  for (auto& [key, half] : impl_->pixel_halves)
    if (half.shader) glDeleteShader(half.shader);
  GLuint buffers[] = {impl_->fixed_buffer,     impl_->palette_buffer,  impl_->vertex_constants,
                      impl_->pixel_constants,  impl_->material_buffer, impl_->pixel_buffer};
  glDeleteBuffers(6, buffers);
  if (impl_->current_program != ~0u) glUseProgram(0);
  delete impl_;
}

void Pipeline::InvalidateGlState() {
  Impl& m = *impl_;
  glBindBufferBase(GL_UNIFORM_BUFFER, kVertexConstantBinding, m.vertex_constants);
  glBindBufferBase(GL_UNIFORM_BUFFER, kPixelConstantBinding, m.pixel_constants);
  glBindBufferBase(GL_UNIFORM_BUFFER, kFixedBlockBinding, m.fixed_buffer);
  glBindBufferBase(GL_UNIFORM_BUFFER, kPaletteBlockBinding, m.palette_buffer);
  glBindBufferBase(GL_UNIFORM_BUFFER, kMaterialBlockBinding, m.material_buffer);
  glBindBufferBase(GL_UNIFORM_BUFFER, kPixelBlockBinding, m.pixel_buffer);
  m.current_program = ~0u;
  m.clip_mask = 0xFFu;
  m.ForgetChoices();
}

Program* Pipeline::CreateProgram(ProgramStage stage, const char* glsl, std::string* log) {
  if (!glsl) {
    if (log) *log = "no program text";
    return nullptr;
  }
  auto* program = new Program;
  program->stage = stage;
  program->source = glsl;
  ScanProgram(program);
  std::string messages;
  GLuint shader = CompileShader(stage == ProgramStage::kVertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER,
                                WrappedSource(*program, 0), &messages);
  if (!shader) {
    if (log) *log = messages;
    delete program;
    return nullptr;
  }
  program->variants.emplace(0u, shader);
  program->id = impl_->next_id++;
  return program;
}

void Pipeline::DestroyProgram(Program* program) {
  if (!program) return;
  for (auto it = impl_->linked.begin(); it != impl_->linked.end();) {
    std::uint64_t pair = it->first;
    if (static_cast<std::uint32_t>(pair >> 32) == program->id ||
        static_cast<std::uint32_t>(pair) == program->id) {
      if (it->second.program) {
        if (impl_->current_program == it->second.program) {
          glUseProgram(0);
          impl_->current_program = 0;
        }
        glDeleteProgram(it->second.program);
      }
      it = impl_->linked.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& [mask, shader] : program->variants)
    if (shader) glDeleteShader(shader);
  impl_->ForgetChoices();
  delete program;
}

// Picks the program halves for the state and links the pair.
void Pipeline::Choose(const DeviceState& state, const DrawInputs& inputs, const Program* vertex,
                      const Program* pixel) {
  Impl& m = *impl_;
  std::uint32_t vertex_id, pixel_id;
  m.reads_palette = false;
  // The pixel half first: a generated vertex half writes only the varyings it reads.
  std::uint32_t pixel_inputs;
  if (pixel) {
    pixel_id = pixel->id;
    pixel_inputs = pixel->varyings;
  } else {
    PixelKey key;
    BuildPixelKey(state, inputs, vertex != nullptr, &key);
    if (!m.pixel_half || !(key == m.pixel_key)) {
      m.pixel_key = key;
      m.pixel_half = m.PixelHalf(key);
    }
    pixel_id = m.pixel_half->id;
    pixel_inputs = m.pixel_half->inputs;
  }
  m.clip = state.render[D3DRS_CLIPPLANEENABLE] & 0xFFu;
  if (vertex) {
    vertex_id = vertex->id;
  } else {
    VertexKey key;
    BuildVertexKey(state, inputs, pixel != nullptr, pixel_inputs, &key);
    if (!m.vertex_half || !(key == m.vertex_key)) {
      m.vertex_key = key;
      m.vertex_half = m.VertexHalf(key);
    }
    vertex_id = m.vertex_half->id;
    m.reads_palette = m.vertex_half->indexed_blend;
    m.clip = m.vertex_key.clip_planes;  // the distances the half writes
  }
  std::uint64_t pair = (static_cast<std::uint64_t>(vertex_id) << 32) | pixel_id;
  if (pair != m.pair || !m.program) {
    auto found = m.linked.find(pair);
    m.program = found != m.linked.end()
                    ? &found->second
                    : m.Link(pair, vertex, vertex ? nullptr : m.vertex_half, pixel, pixel ? nullptr : m.pixel_half);
    m.pair = pair;
  }
}

Pipeline::Impl::ChoiceBasis Pipeline::Impl::BasisOf(const DeviceState& state, const DrawInputs& inputs,
                                                     const Program* vertex, const Program* pixel) {
  const D3DCOLORVALUE& specular = state.material.Specular;
  return {state.render_serial,
          state.light_serial,
          specular.r == 0.0f && specular.g == 0.0f && specular.b == 0.0f,
          vertex ? vertex->id : 0u,
          pixel ? pixel->id : 0u,
          inputs};
}

bool Pipeline::OnlyWorldMoved(const DeviceState& state, const DrawInputs& inputs, const Program* vertex,
                              const Program* pixel) const {
  const Impl& m = *impl_;
  // Everything Prepare and Upload compare, but the world matrices.
  return m.program && m.transforms_valid && !m.reads_palette && m.clip == m.clip_mask &&
         state.view_serial == m.view_serial && state.render_serial == m.render_serial &&
         state.render_serial == m.offset_serial && state.light_serial == m.light_serial &&
         state.material_serial == m.material_serial &&
         state.vertex_constant_serial == m.vertex_constant_serial &&
         state.pixel_constant_serial == m.pixel_constant_serial &&
         Impl::BasisOf(state, inputs, vertex, pixel) == m.basis;
}

int Pipeline::MatricesForWorld(const DeviceState& state, float* matrices) const {
  const Impl& m = *impl_;
  if (!m.program || m.program->draw_matrices < 0) return -1;
  pipeline::DrawMatrices draw;
  ComputeDrawMatrices(state, &draw);
  std::memcpy(matrices, &draw, sizeof draw);
  return m.program->draw_matrices;
}

void Pipeline::ForgetDrawMatrices() {
  if (impl_->program) impl_->program->draw_serial = kNever;
}

void Pipeline::Prepare(const DeviceState& state, const DrawInputs& inputs, const Program* vertex,
                       const Program* pixel) {
  Impl& m = *impl_;
  const Impl::ChoiceBasis basis = Impl::BasisOf(state, inputs, vertex, pixel);
  if (!m.program || !(basis == m.basis)) {
    Choose(state, inputs, vertex, pixel);
    m.basis = basis;
  }
  LinkedProgram& linked = *m.program;
  if (m.current_program != linked.program) {
    glUseProgram(linked.program);
    m.current_program = linked.program;
  }
  m.Upload(state, m.reads_palette);
  if (linked.draw_matrices >= 0 && linked.draw_serial != m.draw_serial) {
    glUniformMatrix4fv(linked.draw_matrices, 4, GL_FALSE, &m.draw.world.m[0][0]);
    linked.draw_serial = m.draw_serial;
  }
  if (linked.pixel_offset >= 0) {
    // Exactly half a pixel; the device breaks the ties of edges that then lie on pixel centres
    // by moving its viewport a subpixel step, as Direct3D's top-left rule wants.
    if (m.offset_serial != state.render_serial) {  // the viewport moves it
      constexpr float kHalfPixel = 1.0f;            // in NDC units of 2 / size
      m.offset[0] = state.viewport.Width ? kHalfPixel / static_cast<float>(state.viewport.Width) : 0.0f;
      m.offset[1] = state.viewport.Height ? -kHalfPixel / static_cast<float>(state.viewport.Height) : 0.0f;
      m.offset_serial = state.render_serial;
    }
    const float w = m.offset[0], h = m.offset[1];
    if (!linked.offset_set || linked.offset[0] != w || linked.offset[1] != h) {
      glUniform2f(linked.pixel_offset, w, h);
      linked.offset[0] = w;
      linked.offset[1] = h;
      linked.offset_set = true;
    }
  }
  if (linked.row_flip >= 0) {
    const float sign = inputs.window_rows ? -1.0f : 1.0f;
    const float offset = inputs.window_rows ? static_cast<float>(inputs.target_height) : 0.0f;
    if (!linked.flip_set || linked.flip[0] != sign || linked.flip[1] != offset) {
      glUniform2f(linked.row_flip, sign, offset);
      linked.flip[0] = sign;
      linked.flip[1] = offset;
      linked.flip_set = true;
    }
  }
  if (m.clip != m.clip_mask) {
    for (int i = 0; i < kMaxClipPlanes; ++i) {
      std::uint32_t bit = 1u << i;
      if ((m.clip ^ m.clip_mask) & bit) {
        if (m.clip & bit) glEnable(static_cast<GLenum>(GL_CLIP_DISTANCE0 + i));
        else glDisable(static_cast<GLenum>(GL_CLIP_DISTANCE0 + i));
      }
    }
    m.clip_mask = m.clip;
  }
}

}  // namespace pgpu
