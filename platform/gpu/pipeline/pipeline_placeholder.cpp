// A stand-in program pipeline: one generated program without lighting or fog. Positions go
// through world, view and projection (or from render-target pixels when pretransformed),
// COLOR0 is the diffuse colour, texture stage 0 applies its colour and alpha operation to a
// bound 2D texture, and the alpha test runs; programs the caller supplies are linked with the
// generated other half.
#include <epoxy/gl.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/gpu/pipeline/pipeline.h"

namespace pgpu {

struct Program {
  ProgramStage stage;
  GLuint shader;
};

namespace {

const char* const kVertexSource = R"(#version 330 core
layout(location = 0) in vec4 a_position;
layout(location = 6) in vec4 a_color0;
layout(location = 7) in vec4 a_color1;
layout(location = 8) in vec4 a_tex0;
layout(location = 9) in vec4 a_tex1;
uniform mat4 u_world_view_projection;
uniform mat4 u_world;
uniform int u_pretransformed;
uniform int u_texcoord_set;
uniform vec4 u_viewport;
uniform vec4 u_clip[8];
uniform vec2 pelm_PixelOffset;
out vec4 pelm_COLOR0;
out vec4 pelm_COLOR1;
out vec4 pelm_TEXCOORD0;
out vec4 pelm_TEXCOORD1;
out vec4 pelm_TEXCOORD2;
out vec4 pelm_TEXCOORD3;
out vec4 pelm_TEXCOORD4;
out vec4 pelm_TEXCOORD5;
out vec4 pelm_TEXCOORD6;
out vec4 pelm_TEXCOORD7;
out float pelm_FOG;
out float gl_ClipDistance[8];
void main() {
  if (u_pretransformed != 0) {
    float w = a_position.w != 0.0 ? 1.0 / a_position.w : 1.0;
    vec2 ndc = vec2((a_position.x - u_viewport.x) / u_viewport.z * 2.0 - 1.0,
                    1.0 - (a_position.y - u_viewport.y) / u_viewport.w * 2.0);
    gl_Position = vec4(ndc * w, a_position.z * w, w);
    for (int i = 0; i < 8; ++i) gl_ClipDistance[i] = 1.0;
  } else {
    vec4 p = vec4(a_position.xyz, 1.0);
    gl_Position = u_world_view_projection * p;
    vec4 world = u_world * p;
    for (int i = 0; i < 8; ++i) gl_ClipDistance[i] = dot(world, u_clip[i]);
  }
  gl_Position.xy += pelm_PixelOffset * gl_Position.w;
  gl_PointSize = 1.0;
  pelm_COLOR0 = a_color0;
  pelm_COLOR1 = a_color1;
  pelm_TEXCOORD0 = u_texcoord_set == 1 ? a_tex1 : a_tex0;
  pelm_TEXCOORD1 = a_tex1;
  pelm_TEXCOORD2 = pelm_TEXCOORD3 = pelm_TEXCOORD4 = pelm_TEXCOORD5 = pelm_TEXCOORD6 = pelm_TEXCOORD7 = vec4(0.0);
  pelm_FOG = 1.0;
}
)";

const char* const kPixelSource = R"(#version 330 core
in vec4 pelm_COLOR0;
in vec4 pelm_TEXCOORD0;
uniform sampler2D u_texture0;
uniform int u_textured;
uniform ivec3 u_color_stage;  // operation (0 arg1, 1 arg2, 2 modulate, 3 diffuse), arg1, arg2
uniform ivec3 u_alpha_stage;
uniform vec4 u_factor;
uniform int u_alpha_func;
uniform float u_alpha_ref;
out vec4 o_color;
vec4 Arg(int a, vec4 diffuse, vec4 tex) {
  return a == 2 ? tex : a == 3 ? u_factor : diffuse;
}
vec4 Stage(ivec3 s, vec4 diffuse, vec4 tex) {
  vec4 a1 = Arg(s.y, diffuse, tex), a2 = Arg(s.z, diffuse, tex);
  return s.x == 0 ? a1 : s.x == 1 ? a2 : s.x == 2 ? a1 * a2 : diffuse;
}
bool Passes(int f, float a, float r) {
  if (f == 1) return false;
  if (f == 2) return a < r;
  if (f == 3) return a == r;
  if (f == 4) return a <= r;
  if (f == 5) return a > r;
  if (f == 6) return a != r;
  if (f == 7) return a >= r;
  return true;
}
void main() {
  vec4 diffuse = pelm_COLOR0;
  vec4 tex = u_textured != 0 ? texture(u_texture0, pelm_TEXCOORD0.xy) : diffuse;
  vec4 c = vec4(Stage(u_color_stage, diffuse, tex).rgb, Stage(u_alpha_stage, diffuse, tex).a);
  if (!Passes(u_alpha_func, floor(clamp(c.a, 0.0, 1.0) * 255.0 + 0.5), u_alpha_ref)) discard;
  o_color = c;
}
)";

GLuint Compile(GLenum type, const char* source, std::string* log) {
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    if (log) {
      GLint length = 0;
      glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
      log->assign(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
      glGetShaderInfoLog(shader, length, nullptr, log->data());
    }
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

void Multiply(const D3DMATRIX& a, const D3DMATRIX& b, D3DMATRIX* out) {
  D3DMATRIX r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
  *out = r;
}

struct Linked {
  const Program* vertex;
  const Program* pixel;
  GLuint program;
  GLint world_view_projection, world, pretransformed, texcoord_set, viewport, clip, pixel_offset;
  GLint texture0, textured, color_stage, alpha_stage, factor, alpha_func, alpha_ref;
  std::uint64_t transform_serial;
};

}  // namespace

struct Pipeline::Impl {
  Program vertex{ProgramStage::kVertex, 0};
  Program pixel{ProgramStage::kPixel, 0};
  std::vector<Linked> linked;
  GLuint constants[2] = {0, 0};
  std::uint64_t constant_serial[2] = {0, 0};
  std::size_t last = 0;
};

Pipeline::Pipeline() : impl_(new Impl) {
  std::string log;
  impl_->vertex.shader = Compile(GL_VERTEX_SHADER, kVertexSource, &log);
  if (!impl_->vertex.shader) fprintf(stderr, "placeholder vertex program: %s\n", log.c_str());
  impl_->pixel.shader = Compile(GL_FRAGMENT_SHADER, kPixelSource, &log);
  if (!impl_->pixel.shader) fprintf(stderr, "placeholder pixel program: %s\n", log.c_str());
  glGenBuffers(2, impl_->constants);
  glBindBuffer(GL_UNIFORM_BUFFER, impl_->constants[0]);
  glBufferData(GL_UNIFORM_BUFFER, kVertexConstantRegisters * 16, nullptr, GL_DYNAMIC_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, impl_->constants[1]);
  glBufferData(GL_UNIFORM_BUFFER, kPixelConstantRegisters * 16, nullptr, GL_DYNAMIC_DRAW);
  glBindBufferBase(GL_UNIFORM_BUFFER, kVertexConstantBinding, impl_->constants[0]);
  glBindBufferBase(GL_UNIFORM_BUFFER, kPixelConstantBinding, impl_->constants[1]);
}

Pipeline::~Pipeline() {
  for (const Linked& l : impl_->linked) glDeleteProgram(l.program);
  glDeleteShader(impl_->vertex.shader);
  glDeleteShader(impl_->pixel.shader);
  glDeleteBuffers(2, impl_->constants);
  delete impl_;
}

Program* Pipeline::CreateProgram(ProgramStage stage, const char* glsl, std::string* log) {
  const GLuint shader = Compile(stage == ProgramStage::kVertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER, glsl, log);
  if (!shader) return nullptr;
  return new Program{stage, shader};
}

void Pipeline::DestroyProgram(Program* program) {
  if (!program) return;
  for (auto it = impl_->linked.begin(); it != impl_->linked.end();) {
    if (it->vertex == program || it->pixel == program) {
      glDeleteProgram(it->program);
      it = impl_->linked.erase(it);
    } else {
      ++it;
    }
  }
  impl_->last = 0;
  glDeleteShader(program->shader);
  delete program;
}

void Pipeline::Prepare(const DeviceState& state, const DrawInputs& inputs, const Program* vertex,
                       const Program* pixel) {
  Impl& p = *impl_;
  const Program* vs = vertex ? vertex : &p.vertex;
  const Program* ps = pixel ? pixel : &p.pixel;
  Linked* l = nullptr;
  if (p.last < p.linked.size() && p.linked[p.last].vertex == vs && p.linked[p.last].pixel == ps) {
    l = &p.linked[p.last];
  } else {
    for (std::size_t i = 0; i < p.linked.size(); ++i)
      if (p.linked[i].vertex == vs && p.linked[i].pixel == ps) {
        l = &p.linked[i];
        p.last = i;
      }
  }
  if (!l) {
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs->shader);
    glAttachShader(program, ps->shader);
    glLinkProgram(program);
    Linked n{};
    n.vertex = vs;
    n.pixel = ps;
    n.program = program;
    n.world_view_projection = glGetUniformLocation(program, "u_world_view_projection");
    n.world = glGetUniformLocation(program, "u_world");
    n.pretransformed = glGetUniformLocation(program, "u_pretransformed");
    n.texcoord_set = glGetUniformLocation(program, "u_texcoord_set");
    n.viewport = glGetUniformLocation(program, "u_viewport");
    n.clip = glGetUniformLocation(program, "u_clip");
    n.pixel_offset = glGetUniformLocation(program, "pelm_PixelOffset");
    n.texture0 = glGetUniformLocation(program, "u_texture0");
    n.textured = glGetUniformLocation(program, "u_textured");
    n.color_stage = glGetUniformLocation(program, "u_color_stage");
    n.alpha_stage = glGetUniformLocation(program, "u_alpha_stage");
    n.factor = glGetUniformLocation(program, "u_factor");
    n.alpha_func = glGetUniformLocation(program, "u_alpha_func");
    n.alpha_ref = glGetUniformLocation(program, "u_alpha_ref");
    const GLuint vblock = glGetUniformBlockIndex(program, "PelmVertexConstants");
    if (vblock != GL_INVALID_INDEX) glUniformBlockBinding(program, vblock, kVertexConstantBinding);
    const GLuint pblock = glGetUniformBlockIndex(program, "PelmPixelConstants");
    if (pblock != GL_INVALID_INDEX) glUniformBlockBinding(program, pblock, kPixelConstantBinding);
    p.linked.push_back(n);
    p.last = p.linked.size() - 1;
    l = &p.linked.back();
  }
  glUseProgram(l->program);
  if (l->transform_serial != state.transform_serial) {
    l->transform_serial = state.transform_serial;
    D3DMATRIX wv, wvp;
    Multiply(state.world[0], state.view, &wv);
    Multiply(wv, state.projection, &wvp);
    glUniformMatrix4fv(l->world_view_projection, 1, GL_FALSE, &wvp.m[0][0]);
    glUniformMatrix4fv(l->world, 1, GL_FALSE, &state.world[0].m[0][0]);
    const D3DVIEWPORT9& vp = state.viewport;
    glUniform4f(l->viewport, static_cast<float>(vp.X), static_cast<float>(vp.Y), static_cast<float>(vp.Width),
                static_cast<float>(vp.Height));
    glUniform2f(l->pixel_offset, vp.Width ? 1.0f / static_cast<float>(vp.Width) : 0.0f,
                vp.Height ? -1.0f / static_cast<float>(vp.Height) : 0.0f);
    glUniform4fv(l->clip, kMaxClipPlanes, &state.clip_plane[0][0]);
  }
  glUniform1i(l->pretransformed, inputs.pretransformed ? 1 : 0);
  const DWORD* s0 = state.stage[0];
  glUniform1i(l->texcoord_set, static_cast<GLint>(s0[D3DTSS_TEXCOORDINDEX] & 1));
  const bool textured = inputs.textures[0] == TextureKind::k2D;
  auto stage = [&](DWORD op, DWORD a1, DWORD a2, GLint location) {
    auto arg = [](DWORD a) { return (a & D3DTA_SELECTMASK) == D3DTA_TEXTURE ? 2 : (a & D3DTA_SELECTMASK) == D3DTA_TFACTOR ? 3 : 0; };
    int code = op == D3DTOP_SELECTARG1 ? 0 : op == D3DTOP_SELECTARG2 ? 1 : op == D3DTOP_DISABLE ? 3 : 2;
    const bool reads_texture = (code != 1 && arg(a1) == 2) || (code != 0 && arg(a2) == 2);
    if (!textured && reads_texture) code = 3;  // no texture: the diffuse colour passes through
    glUniform3i(location, code, arg(a1), arg(a2));
  };
  stage(s0[D3DTSS_COLOROP], s0[D3DTSS_COLORARG1], s0[D3DTSS_COLORARG2], l->color_stage);
  stage(s0[D3DTSS_COLOROP] == D3DTOP_DISABLE ? D3DTOP_DISABLE : s0[D3DTSS_ALPHAOP], s0[D3DTSS_ALPHAARG1],
        s0[D3DTSS_ALPHAARG2], l->alpha_stage);
  glUniform1i(l->textured, textured ? 1 : 0);
  glUniform1i(l->texture0, 0);
  const D3DCOLOR f = state.render[D3DRS_TEXTUREFACTOR];
  glUniform4f(l->factor, ((f >> 16) & 255) / 255.0f, ((f >> 8) & 255) / 255.0f, (f & 255) / 255.0f,
              (f >> 24) / 255.0f);
  glUniform1i(l->alpha_func, state.render[D3DRS_ALPHATESTENABLE] ? static_cast<GLint>(state.render[D3DRS_ALPHAFUNC]) : 8);
  glUniform1f(l->alpha_ref, static_cast<float>(state.render[D3DRS_ALPHAREF] & 255));
  if (p.constant_serial[0] != state.vertex_constant_serial) {
    p.constant_serial[0] = state.vertex_constant_serial;
    glBindBuffer(GL_UNIFORM_BUFFER, p.constants[0]);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(state.vertex_constants), state.vertex_constants);
  }
  if (p.constant_serial[1] != state.pixel_constant_serial) {
    p.constant_serial[1] = state.pixel_constant_serial;
    glBindBuffer(GL_UNIFORM_BUFFER, p.constants[1]);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(state.pixel_constants), state.pixel_constants);
  }
}

}  // namespace pgpu
