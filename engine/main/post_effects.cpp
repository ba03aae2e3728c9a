// Post effects: loading, the eight slots, constants and textures, and post-processing on or off.
#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/post_effect.h"
#include "engine/pshader.h"
#include "engine/render.h"
#include "engine/texture.h"
#include "pelm3d.h"

using namespace pelm;

namespace {

constexpr const char* kNoPostEffect = "Post effect does not exists!";

}  // namespace

extern "C" {

PELM_API void pEnablePostProcessing(int flag) { PostProcessingEnabled = flag != 0 ? 1 : 0; }

PELM_API PHandle pLoadPostEffect(const char* file, const char* entry, int version) {
  NeedGraphics();
  auto* effect = new PostEffect();
  effect->Create(file, entry, PixelShaderProfileIndex(version));
  return HandleOf(effect);
}

PELM_API void pSetPostEffect(PHandle effect, int slot) {
  slot = Clamp(slot, 0, 7);
  RenderInstance.PostEffectSlots[slot] = Need<PostEffect>(effect, kNoPostEffect);
}

// The slots are the only holders of a post effect besides the host: once they let go of it,
// nothing points at the record and it goes with its device objects.
PELM_API void pFreePostEffect(PHandle effect) {
  PostEffect* e = Need<PostEffect>(effect, kNoPostEffect);
  RenderInstance.RemovePostEffect(e);
  delete e;
}

PELM_API void pSetPostEffectBaseSampler(PHandle effect, const char* name) {
  Need<PostEffect>(effect, kNoPostEffect)->base_sampler_name = name != nullptr ? name : "";
}

PELM_API void pSetPostEffectSceneSampler(PHandle effect, const char* name) {
  Need<PostEffect>(effect, kNoPostEffect)->scene_sampler_name = name != nullptr ? name : "";
}

PELM_API void pSetPostEffectBaseSamplerScale(PHandle effect, float x, float y) {
  PostEffect* e = Need<PostEffect>(effect, kNoPostEffect);
  e->base_sampler_scale_x = x;
  e->base_sampler_scale_y = y;
}

PELM_API void pSetPostEffectDefaults(PHandle effect) { Need<PostEffect>(effect, kNoPostEffect)->SetDefaults(); }

PELM_API void pSetPostEffectInt(PHandle effect, const char* name, int value) {
  Need<PostEffect>(effect, kNoPostEffect)->SetInt(name, value);
}

PELM_API void pSetPostEffectFloat(PHandle effect, const char* name, float value) {
  Need<PostEffect>(effect, kNoPostEffect)->SetFloat(name, value);
}

PELM_API void pSetPostEffectBool(PHandle effect, const char* name, int value) {
  Need<PostEffect>(effect, kNoPostEffect)->SetBool(name, static_cast<unsigned char>(value));
}

PELM_API void pSetPostEffectVector(PHandle effect, const char* name, float x, float y, float z, float w) {
  const float value[4] = {x, y, z, w};
  Need<PostEffect>(effect, kNoPostEffect)->SetVector(name, value);
}

PELM_API void pSetPostEffectTexture(PHandle effect, const char* name, PHandle texture) {
  PostEffect* e = Need<PostEffect>(effect, kNoPostEffect);
  Texture* t = Need<Texture>(texture, "Texture does not exists!");
  e->SetSamplerTexture(name, t);
  e->SetSamplerTextureFiltering(name, RenderInstance.TextureFilterMode);
}

}  // extern "C"
