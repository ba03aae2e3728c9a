#include "platform/gpu/pipeline/fixed_values.h"

#include <cmath>
#include <cstring>

namespace pgpu::pipeline {

namespace {

void Store(const D3DMATRIX& m, Mat4* out) { std::memcpy(out->m, m.m, sizeof out->m); }

Vec4 Color(const D3DCOLORVALUE& c) { return {{c.r, c.g, c.b, c.a}}; }

Vec4 Color(D3DCOLOR c) {
  return {{static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
           static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>((c >> 24) & 0xFF) / 255.0f}};
}

float Bits(DWORD value) {
  float f;
  std::memcpy(&f, &value, sizeof f);
  return f;
}

// The inverse transpose of the upper 3x3, for row-vector normals n·N.
Mat4 NormalMatrix(const D3DMATRIX& m) {
  const auto& a = m.m;
  float c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
  float c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
  float c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
  float c10 = a[0][2] * a[2][1] - a[0][1] * a[2][2];
  float c11 = a[0][0] * a[2][2] - a[0][2] * a[2][0];
  float c12 = a[0][1] * a[2][0] - a[0][0] * a[2][1];
  float c20 = a[0][1] * a[1][2] - a[0][2] * a[1][1];
  float c21 = a[0][2] * a[1][0] - a[0][0] * a[1][2];
  float c22 = a[0][0] * a[1][1] - a[0][1] * a[1][0];
  float det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
  float inv = det != 0.0f ? 1.0f / det : 0.0f;
  // Cofactor matrix / det is the inverse transpose.
  Mat4 n{};
  n.m[0][0] = c00 * inv; n.m[0][1] = c01 * inv; n.m[0][2] = c02 * inv;
  n.m[1][0] = c10 * inv; n.m[1][1] = c11 * inv; n.m[1][2] = c12 * inv;
  n.m[2][0] = c20 * inv; n.m[2][1] = c21 * inv; n.m[2][2] = c22 * inv;
  n.m[3][3] = 1.0f;
  return n;
}

}  // namespace

D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  // Row i of the product is a's row i weighting b's rows: four rows of four, which the
  // compiler turns into vector multiply-adds.
  D3DMATRIX r;
  for (int i = 0; i < 4; ++i) {
    float row[4];
    for (int j = 0; j < 4; ++j) row[j] = a.m[i][0] * b.m[0][j];
    for (int k = 1; k < 4; ++k)
      for (int j = 0; j < 4; ++j) row[j] += a.m[i][k] * b.m[k][j];
    for (int j = 0; j < 4; ++j) r.m[i][j] = row[j];
  }
  return r;
}

void ComputeDrawMatrices(const DeviceState& state, DrawMatrices* draw) {
  D3DMATRIX world_view = Multiply(state.world[0], state.view);
  Store(state.world[0], &draw->world);
  Store(world_view, &draw->world_view);
  Store(Multiply(world_view, state.projection), &draw->world_view_projection);
  draw->normal_matrix = NormalMatrix(world_view);
}

void ComputeViewTransforms(const DeviceState& state, FixedBlock* block) {
  Store(state.view, &block->view);
  Store(state.projection, &block->projection);
  for (DWORD n = 0; n < kTextureStageCount; ++n) Store(state.texture[n], &block->texture[n]);
}

void ComputeLights(const DeviceState& state, FixedBlock* block) {
  const auto& v = state.view.m;
  int active = 0;
  for (int i = 0; i < state.light_count && active < kMaxActiveLights; ++i) {
    const D3DLIGHTSLOT& slot = state.lights[i];
    if (!slot.valid || !slot.enabled) continue;
    const D3DLIGHT9& l = slot.light;
    int j = active++;
    block->light_diffuse[j] = Color(l.Diffuse);
    block->light_specular[j] = Color(l.Specular);
    block->light_ambient[j] = Color(l.Ambient);
    const D3DVECTOR& p = l.Position;
    const D3DVECTOR& d = l.Direction;
    float px = p.x * v[0][0] + p.y * v[1][0] + p.z * v[2][0] + v[3][0];
    float py = p.x * v[0][1] + p.y * v[1][1] + p.z * v[2][1] + v[3][1];
    float pz = p.x * v[0][2] + p.y * v[1][2] + p.z * v[2][2] + v[3][2];
    float dx = d.x * v[0][0] + d.y * v[1][0] + d.z * v[2][0];
    float dy = d.x * v[0][1] + d.y * v[1][1] + d.z * v[2][1];
    float dz = d.x * v[0][2] + d.y * v[1][2] + d.z * v[2][2];
    float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (length > 0.0f) {
      dx /= length;
      dy /= length;
      dz /= length;
    }
    block->light_position[j] = {{px, py, pz, l.Range}};
    block->light_direction[j] = {{dx, dy, dz, l.Falloff}};
    block->light_attenuation[j] = {{l.Attenuation0, l.Attenuation1, l.Attenuation2, 0.0f}};
    block->light_cone[j] = {{std::cos(l.Theta * 0.5f), std::cos(l.Phi * 0.5f), 0.0f, 0.0f}};
  }
}

void ComputeMaterial(const DeviceState& state, MaterialBlock* block) {
  const D3DMATERIAL9& m = state.material;
  block->diffuse = Color(m.Diffuse);
  block->ambient = Color(m.Ambient);
  block->specular = Color(m.Specular);
  block->emissive = Color(m.Emissive);
  block->power = {{m.Power, 0.0f, 0.0f, 0.0f}};
}

void ComputeRenderValues(const DeviceState& state, FixedBlock* block) {
  const DWORD* rs = state.render;
  block->global_ambient = Color(rs[D3DRS_AMBIENT]);
  float start = Bits(rs[D3DRS_FOGSTART]), end = Bits(rs[D3DRS_FOGEND]);
  block->fog = {{start, end, end != start ? 1.0f / (end - start) : 0.0f, Bits(rs[D3DRS_FOGDENSITY])}};
  block->point_size = {{Bits(rs[D3DRS_POINTSIZE]), Bits(rs[D3DRS_POINTSIZE_MIN]),
                        Bits(rs[D3DRS_POINTSIZE_MAX]), static_cast<float>(state.viewport.Height)}};
  block->point_scale = {{Bits(rs[D3DRS_POINTSCALE_A]), Bits(rs[D3DRS_POINTSCALE_B]),
                         Bits(rs[D3DRS_POINTSCALE_C]), 0.0f}};
  // A disabled plane becomes w >= 0, which keeps everything: some GL drivers clip by every
  // distance written, enabled or not.
  DWORD planes = rs[D3DRS_CLIPPLANEENABLE];
  for (int i = 0; i < kMaxClipPlanes; ++i) {
    if (planes >> i & 1u) std::memcpy(block->clip_plane[i].v, state.clip_plane[i], sizeof block->clip_plane[i].v);
    else block->clip_plane[i] = {{0.0f, 0.0f, 0.0f, 1.0f}};
  }
  const D3DVIEWPORT9& vp = state.viewport;
  block->viewport = {{static_cast<float>(vp.X), static_cast<float>(vp.Y), static_cast<float>(vp.Width),
                      static_cast<float>(vp.Height)}};
  block->depth_range = {{vp.MinZ, vp.MaxZ, 0.0f, 0.0f}};
}

void ComputePixelValues(const DeviceState& state, PixelBlock* block) {
  const DWORD* rs = state.render;
  block->fog_color = Color(rs[D3DRS_FOGCOLOR]);
  block->texture_factor = Color(rs[D3DRS_TEXTUREFACTOR]);
  for (DWORD n = 0; n < kTextureStageCount; ++n)
    block->stage_constant[n] = Color(state.stage[n][D3DTSS_CONSTANT]);
  DWORD func = rs[D3DRS_ALPHATESTENABLE] ? rs[D3DRS_ALPHAFUNC] : D3DCMP_ALWAYS;
  block->alpha_test = {{static_cast<float>(rs[D3DRS_ALPHAREF] & 0xFF), static_cast<float>(func), 0.0f, 0.0f}};
}

}  // namespace pgpu::pipeline
