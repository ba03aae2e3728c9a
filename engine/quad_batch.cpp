#include "engine/quad_batch.h"

#include <iterator>

#include "engine/context.h"

namespace pelm {

using namespace pgpu;

QuadBatch Quads;

namespace {

// The states a batch sets for its draw and gives back afterwards, so that the device ends as
// the batch found it. Images set everything their picture depends on; text sets what a text
// draw always has, and is drawn with the rest as the host left it.
struct RenderValue {
  D3DRENDERSTATETYPE state;
  DWORD value;
};
struct StageValue {
  DWORD stage;
  D3DTEXTURESTAGESTATETYPE type;
  DWORD value;
};
struct SamplerValue {
  D3DSAMPLERSTATETYPE type;
  DWORD value;
};

constexpr DWORD kFromBlend = 0xFFFFFFFFu;  // the batch's blend flag
constexpr DWORD kFromFilter = 0xFFFFFFFEu;  // the batch's filter

constexpr RenderValue kImageRender[] = {
    {D3DRS_ALPHABLENDENABLE, kFromBlend}, {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
    // Blending leaves fully transparent texels out altogether.
    {D3DRS_ALPHATESTENABLE, kFromBlend}, {D3DRS_ALPHAREF, 0}, {D3DRS_ALPHAFUNC, D3DCMP_GREATER},
    {D3DRS_ZENABLE, D3DZB_FALSE}, {D3DRS_FOGENABLE, 0}, {D3DRS_CULLMODE, D3DCULL_NONE},
    {D3DRS_FILLMODE, D3DFILL_SOLID}};
constexpr StageValue kImageStage[] = {
    {0, D3DTSS_COLOROP, D3DTOP_MODULATE}, {0, D3DTSS_COLORARG1, D3DTA_TEXTURE}, {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},
    {0, D3DTSS_ALPHAOP, D3DTOP_MODULATE}, {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE}, {0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
    {0, D3DTSS_TEXCOORDINDEX, 0},         {0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
    {1, D3DTSS_COLOROP, D3DTOP_DISABLE}};
constexpr SamplerValue kImageSampler[] = {{D3DSAMP_MINFILTER, kFromFilter}, {D3DSAMP_MAGFILTER, kFromFilter},
                                          {D3DSAMP_MIPFILTER, D3DTEXF_NONE}, {D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP},
                                          {D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP}};

constexpr RenderValue kTextRender[] = {{D3DRS_FOGENABLE, 0},         {D3DRS_ZENABLE, D3DZB_FALSE},
                                       {D3DRS_FILLMODE, D3DFILL_SOLID}, {D3DRS_ALPHABLENDENABLE, 1},
                                       {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA}, {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}};
// The atlas holds coverage alone: the colour is the vertices', the alpha both.
constexpr StageValue kTextStage[] = {
    {0, D3DTSS_COLOROP, D3DTOP_SELECTARG2}, {0, D3DTSS_COLORARG1, D3DTA_TEXTURE}, {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},
    {0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},   {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE}, {0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
    {0, D3DTSS_TEXCOORDINDEX, 0},           {1, D3DTSS_COLOROP, D3DTOP_DISABLE},  {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE}};
constexpr SamplerValue kTextSampler[] = {
    {D3DSAMP_MINFILTER, kFromFilter}, {D3DSAMP_MAGFILTER, kFromFilter}, {D3DSAMP_MIPFILTER, D3DTEXF_NONE}};

struct StateList {
  const RenderValue* render;
  int render_count;
  const StageValue* stage;
  int stage_count;
  const SamplerValue* sampler;
  int sampler_count;
};

template <class R, class T, class S>
constexpr StateList ListOf(const R& render, const T& stage, const S& sampler) {
  return {render, static_cast<int>(std::size(render)), stage, static_cast<int>(std::size(stage)),
          sampler, static_cast<int>(std::size(sampler))};
}

constexpr int kMaxSaved = 16;
static_assert(std::size(kImageRender) <= kMaxSaved && std::size(kImageStage) <= kMaxSaved &&
              std::size(kTextRender) <= kMaxSaved && std::size(kTextStage) <= kMaxSaved);

// The device as a batch found it.
struct Saved {
  DWORD render[kMaxSaved], stage[kMaxSaved], sampler[kMaxSaved];
  DWORD fvf = 0;
  BaseTexture* texture = nullptr;
  VertexShader* vertex_shader = nullptr;
  PixelShader* pixel_shader = nullptr;
};

}  // namespace

void QuadBatch::Add(const QuadStates& states, const QuadVertex& a, const QuadVertex& b, const QuadVertex& c,
                    const QuadVertex& d) {
  if (count_ > 0 && (count_ == kMaxQuads || !(states == states_))) Flush();
  if (count_ == 0) {
    states_ = states;
    states_.texture->AddRef();
    Device->SetPendingDraw(&QuadBatch::RunPending, this);
  }
  QuadVertex* v = &vertices_[static_cast<std::size_t>(count_++) * kQuadVertices];
  v[0] = a;
  v[1] = b;
  v[2] = c;
  v[3] = c;
  v[4] = b;
  v[5] = d;
}

void QuadBatch::RunPending(void* batch) { static_cast<QuadBatch*>(batch)->Flush(); }

void QuadBatch::Pause() {
  if (count_ > 0) Device->SetPendingDraw(nullptr, nullptr);
}

void QuadBatch::Resume() {
  if (count_ > 0) Device->SetPendingDraw(&QuadBatch::RunPending, this);
}

void QuadBatch::Flush() {
  if (count_ == 0) return;
  // Forgotten first: the draw's own device calls must not come back here.
  Device->SetPendingDraw(nullptr, nullptr);
  const int quads = count_;
  count_ = 0;
  Draw(vertices_, quads);
  states_.texture->Release();
  states_.texture = nullptr;
}

void QuadBatch::Draw(const QuadVertex* vertices, int quads) {
  const bool image = states_.kind == QuadKind::kImage;
  const StateList list = image ? ListOf(kImageRender, kImageStage, kImageSampler)
                               : ListOf(kTextRender, kTextStage, kTextSampler);
  auto value = [&](DWORD v) { return v == kFromBlend ? DWORD{states_.blend} : v == kFromFilter ? states_.filter : v; };

  Saved saved;
  for (int i = 0; i < list.render_count; ++i) Device->GetRenderState(list.render[i].state, &saved.render[i]);
  for (int i = 0; i < list.stage_count; ++i)
    Device->GetTextureStageState(list.stage[i].stage, list.stage[i].type, &saved.stage[i]);
  for (int i = 0; i < list.sampler_count; ++i) Device->GetSamplerState(0, list.sampler[i].type, &saved.sampler[i]);
  Device->GetFVF(&saved.fvf);
  Device->GetTexture(0, &saved.texture);
  if (image) {
    Device->GetVertexShader(&saved.vertex_shader);
    Device->GetPixelShader(&saved.pixel_shader);
    Device->SetVertexShader(nullptr);
    Device->SetPixelShader(nullptr);
  }
  for (int i = 0; i < list.render_count; ++i) Device->SetRenderState(list.render[i].state, value(list.render[i].value));
  for (int i = 0; i < list.stage_count; ++i)
    Device->SetTextureStageState(list.stage[i].stage, list.stage[i].type, value(list.stage[i].value));
  for (int i = 0; i < list.sampler_count; ++i) Device->SetSamplerState(0, list.sampler[i].type, value(list.sampler[i].value));
  Device->SetTexture(0, states_.texture);
  Device->SetFVF(kFvf);

  Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<DWORD>(quads) * 2, vertices, sizeof(QuadVertex));

  for (int i = 0; i < list.render_count; ++i) Device->SetRenderState(list.render[i].state, saved.render[i]);
  for (int i = 0; i < list.stage_count; ++i)
    Device->SetTextureStageState(list.stage[i].stage, list.stage[i].type, saved.stage[i]);
  for (int i = 0; i < list.sampler_count; ++i) Device->SetSamplerState(0, list.sampler[i].type, saved.sampler[i]);
  Device->SetFVF(saved.fvf);
  Device->SetTexture(0, saved.texture);
  if (saved.texture != nullptr) saved.texture->Release();
  if (image) {
    Device->SetVertexShader(saved.vertex_shader);
    Device->SetPixelShader(saved.pixel_shader);
    if (saved.vertex_shader != nullptr) saved.vertex_shader->Release();
    if (saved.pixel_shader != nullptr) saved.pixel_shader->Release();
  }
}

}  // namespace pelm
