// The post-processing pass of a camera pass: each filled slot in slot order copies the current
// render target into the first post-effect target and draws its post effect over the render
// target, so that later slots work on the output of earlier ones.
#include "engine/context.h"
#include "engine/post_effect.h"
#include "engine/render.h"

namespace pelm {

using namespace pgpu;

namespace {

// The pair of targets for a render target whose size is not the screen's (a texture or image
// a camera renders into), made when such a size first needs them and kept until another size
// does.
struct SizedTargets {
  pgpu::Device* device = nullptr;
  int width = 0, height = 0;
  pgpu::Texture* targets[2] = {};
};
SizedTargets OtherSizeTargets;

// The two targets for a render target of width x height, or false when the device refuses them.
bool TargetsFor(Render& render, int width, int height, pgpu::Texture* out[2]) {
  if (width == render.width && height == render.height) {
    for (pgpu::Texture*& t : render.PostEffectTargets)
      if (t == nullptr &&
          Failed(Device->CreateTexture(static_cast<DWORD>(width), static_cast<DWORD>(height), 1, D3DUSAGE_RENDERTARGET,
                                       render.back_buffer_format, D3DPOOL_DEFAULT, &t)))
        t = nullptr;
    out[0] = render.PostEffectTargets[0];
    out[1] = render.PostEffectTargets[1];
    return out[0] != nullptr && out[1] != nullptr;
  }
  SizedTargets& sized = OtherSizeTargets;
  if (sized.device != Device || sized.width != width || sized.height != height || sized.targets[0] == nullptr ||
      sized.targets[1] == nullptr) {
    // Textures of an earlier device went with it.
    if (sized.device == Device)
      for (pgpu::Texture*& t : sized.targets)
        if (t != nullptr) t->Release();
    sized = SizedTargets{Device, width, height, {}};
    for (pgpu::Texture*& t : sized.targets)
      if (Failed(Device->CreateTexture(static_cast<DWORD>(width), static_cast<DWORD>(height), 1, D3DUSAGE_RENDERTARGET,
                                       render.back_buffer_format, D3DPOOL_DEFAULT, &t)))
        t = nullptr;
    if (sized.targets[0] == nullptr || sized.targets[1] == nullptr) return false;
  }
  out[0] = sized.targets[0];
  out[1] = sized.targets[1];
  return true;
}

// Copies the whole of `source` over level 0 of `texture`.
void CopyInto(Surface* source, pgpu::Texture* texture) {
  Surface* level = nullptr;
  if (Failed(texture->GetSurfaceLevel(0, &level))) return;
  Device->StretchRect(source, nullptr, level, nullptr, D3DTEXF_POINT);
  level->Release();
}

}  // namespace

void Render::ApplyPostEffects() {
  if (PostEffectsAvailable == 0 || PostPassPending == 0) return;
  PostPassPending = 0;
  bool any = false, scene_read = false;
  for (PostEffect* effect : PostEffectSlots) {
    if (effect == nullptr) continue;
    any = true;
    scene_read = scene_read || effect->SamplerStage(effect->scene_sampler_name) >= 0;
  }
  if (!any) return;

  // The pass works on whatever the camera renders into, at that target's own size.
  Surface* target = nullptr;
  if (Failed(Device->GetRenderTarget(0, &target)) || target == nullptr) return;
  const int w = target->width(), h = target->height();
  pgpu::Texture* targets[2] = {};
  if (!TargetsFor(*this, w, h, targets)) {
    target->Release();
    return;
  }
  // The second target keeps the picture as the scene left it, before any post effect.
  if (scene_read) CopyInto(target, targets[1]);
  for (PostEffect* effect : PostEffectSlots) {
    if (effect == nullptr) continue;
    CopyInto(target, targets[0]);
    effect->base_texture = targets[0];
    effect->scene_texture = targets[1];
    effect->Draw(w, h);
  }
  target->Release();
}

void Render::RemovePostEffect(const PostEffect* effect) {
  for (PostEffect*& slot : PostEffectSlots)
    if (slot == effect) slot = nullptr;
}

}  // namespace pelm
