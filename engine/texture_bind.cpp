// Binding a texture frame to a stage with its whole sampling state, and the filter codes.
// Every surface draw runs this for its eight layers, so it allocates nothing; the device
// drops repeated values itself.
#include "engine/camera.h"
#include "engine/globals.h"
#include "engine/render.h"
#include "engine/texture.h"

namespace pelm {

using namespace pgpu;

namespace {

// The rows of the engine's filter codes: one filter for magnification, minification and mips,
// and the anisotropy where the code gives one. Code 6 sets nothing.
struct FilterRow {
  bool sets;
  D3DTEXTUREFILTERTYPE filter;
  DWORD anisotropy;
};
constexpr FilterRow kFilterRows[8] = {
    {true, D3DTEXF_POINT, 0},       {true, D3DTEXF_LINEAR, 0},      {true, D3DTEXF_ANISOTROPIC, 2},
    {true, D3DTEXF_ANISOTROPIC, 4}, {true, D3DTEXF_ANISOTROPIC, 8}, {true, D3DTEXF_ANISOTROPIC, 16},
    {false, D3DTEXF_NONE, 0},       {true, D3DTEXF_NONE, 0},
};

// D3DTSS_COLOROP by TextureBlend 0..6.
constexpr DWORD kColourOps[7] = {
    D3DTOP_SELECTARG2,  D3DTOP_BLENDTEXTUREALPHA, D3DTOP_MODULATE,         D3DTOP_ADD,
    D3DTOP_DOTPRODUCT3, D3DTOP_MODULATE2X,        D3DTOP_BLENDCURRENTALPHA};

}  // namespace

void ApplyTextureFilter(int sampler, int code) {
  if (code < 0 || code > 7 || !kFilterRows[code].sets) return;  // the sampler stays as it is
  const FilterRow& row = kFilterRows[code];
  const auto s = static_cast<DWORD>(sampler);
  Device->SetSamplerState(s, D3DSAMP_MAGFILTER, row.filter);
  Device->SetSamplerState(s, D3DSAMP_MINFILTER, row.filter);
  Device->SetSamplerState(s, D3DSAMP_MIPFILTER, row.filter);
  if (row.anisotropy) Device->SetSamplerState(s, D3DSAMP_MAXANISOTROPY, row.anisotropy);
}

int TextureFilterModeFor(int mode) {
  // The host counts from 1 (point); 0 and everything out of range means no filtering.
  return (mode >= 1 && mode <= 6) ? mode - 1 : TextureFilter::NoFilter;
}

namespace {

void ResetStage(DWORD stage) {
  Device->SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  Device->SetTexture(stage, nullptr);
  Device->SetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_NONE);
  Device->SetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_NONE);
  Device->SetSamplerState(stage, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
  Device->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, 0);
  Device->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  Device->SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_CURRENT);
  Device->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  Device->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  Device->SetTextureStageState(stage, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
  Device->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  Device->SetSamplerState(stage, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  Device->SetSamplerState(stage, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
}

}  // namespace

void BindTextureStage(int stage_number, Texture* texture, int frame, bool no_transform) {
  const auto stage = static_cast<DWORD>(stage_number);
  if (!texture) {
    // Most surfaces leave most stages empty: a stage nothing touched since its last reset is
    // left as it is. The device's stage serial moves with every change from anywhere.
    static std::uint64_t reset_serial[8] = {};
    if (stage < 8 && reset_serial[stage] != 0 && Device->StageSerial(stage) == reset_serial[stage]) return;
    ResetStage(stage);
    if (stage < 8) reset_serial[stage] = Device->StageSerial(stage);
    return;
  }
  const TextureTransform& t = texture->transform;
  const int flags = t.flags;
  const auto slot = static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage);

  // A frame the texture does not have (after a release, or past the end) binds no texture.
  Device->SetTexture(stage, texture->Frame(frame));

  if (!no_transform && t.has_transform == 1) {
    Device->SetTransform(slot, &t.matrix);
    Device->SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  } else {
    Device->SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  }

  Device->SetSamplerState(stage, D3DSAMP_ADDRESSU,
                          (flags & TextureFlags::ClampU) ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP);
  Device->SetSamplerState(stage, D3DSAMP_ADDRESSV,
                          (flags & TextureFlags::ClampV) ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP);

  ApplyTextureFilter(stage_number, t.filter == TextureFilter::UseRenderMode
                                       ? RenderInstance.TextureFilterMode
                                       : t.filter);

  Device->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, static_cast<DWORD>(t.coordinate_set));

  if (flags & TextureFlags::SphereMap) {
    Matrix4 m = t.matrix;
    m.m[0][0] *= 0.5f;
    m.m[1][1] *= -0.5f;
    m.m[2][2] *= 0.5f;
    m.m[3][0] -= 0.5f;
    m.m[3][1] -= 0.5f;
    Device->SetTransform(slot, &m);
    Device->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACENORMAL);
    Device->SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  }

  if (flags & TextureFlags::CubeMap) {
    Device->SetTextureStageState(
        stage, D3DTSS_TEXCOORDINDEX,
        static_cast<DWORD>(t.coordinate_set) | D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
    Device->SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3);
    // Reflections turn back from camera space into world space by the camera's rotation.
    // Without a pass camera there is no such rotation: the vectors stay in camera space.
    Matrix4 m;
    pgpukit::MatrixIdentity(&m);
    if (Camera* camera = RenderInstance.current_camera) m = camera->GetWorldMatrix();
    m.m[3][0] = m.m[3][1] = m.m[3][2] = 0.0f;
    Device->SetTransform(slot, &m);
  }

  Device->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  Device->SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_CURRENT);
  if (t.blend >= 0 && t.blend <= 6)  // other values leave the operation as it was
    Device->SetTextureStageState(stage, D3DTSS_COLOROP, kColourOps[t.blend]);

  Device->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  Device->SetTextureStageState(stage, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
  Device->SetTextureStageState(
      stage, D3DTSS_ALPHAOP, (flags & TextureFlags::Alpha) ? D3DTOP_SELECTARG1 : D3DTOP_SELECTARG2);

  if (flags & TextureFlags::Masked) {
    Device->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    Device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    Device->SetRenderState(D3DRS_ALPHAREF, 0);
    Device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
  } else {
    Device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
  }
}

void BindTextureLayers(const std::array<TextureLayer, 8>& layers) {
  // Untextured surfaces are common: when none of the layers has a texture and no stage moved
  // since the last such surface reset them all, the stages are already as they should be.
  static std::uint64_t all_reset = 0;
  bool any = false;
  for (const TextureLayer& layer : layers) any |= layer.texture != nullptr;
  if (!any && all_reset != 0 && Device->StagesSerial() == all_reset) return;
  for (int i = 0; i < 8; ++i) BindTextureStage(i, layers[i].texture, layers[i].frame, false);
  all_reset = any ? 0 : Device->StagesSerial();
}

}  // namespace pelm
