// Post effects: full-screen pixel shaders that work on the finished picture of a camera pass.
// A post effect reads the picture through its base sampler and the scene's untouched picture
// through its scene sampler; the host's constants and textures are kept with it and applied
// each time it draws, so that nothing drawn between the setter and the pass can undo them.
#pragma once

#include "engine/frame/live.h"
#include <memory>
#include <source_location>
#include <string>
#include <vector>

#include "engine/texture.h"
#include "platform/gpu/device.h"
#include "platform/gpukit/shader_compiler.h"

namespace pelm {

class Texture;

class PostEffect : public Live<PostEffect> {
 public:
  PostEffect();
  ~PostEffect();
  PostEffect(const PostEffect&) = delete;
  PostEffect& operator=(const PostEffect&) = delete;

  // Rewritten by the pass before each draw.
  pgpu::Texture* base_texture = nullptr;
  pgpu::Texture* scene_texture = nullptr;
  pgpu::PixelShader* pixel_shader = nullptr;
  std::unique_ptr<pgpukit::CompiledShader> code;  // holds the constant table
  std::string base_sampler_name;
  std::string scene_sampler_name;
  pgpu::VertexDeclaration* vertex_declaration = nullptr;
  // The quad's first coordinates run from 0 to 1/x across the target and 0 to 1/y down it.
  float base_sampler_scale_x = 1.0f;
  float base_sampler_scale_y = 1.0f;

  // Compiles `entry` of the HLSL file for the pixel-shader profile index (as PixelShader).
  bool Create(const char* file, const char* entry, int profile_index);

  // The host's values, looked up (a missing name is reported) and kept until set again or
  // until SetDefaults.
  void SetBool(const char* name, unsigned char value);
  void SetFloat(const char* name, float value);
  void SetInt(const char* name, int value);
  void SetVector(const char* name, const float* value);
  // Frame 0 of the texture on the named sampler's stage, kept like the constants.
  void SetSamplerTexture(const char* name, Texture* texture);
  // The min, mag and mip filter of the named sampler's stage from a TextureFilterMode: 0
  // point, 1 linear, 2 anisotropic, 7 none; any other mode leaves the filters as they are.
  void SetSamplerTextureFiltering(const char* name, int mode);
  // Forgets the host's constants: the draw then sees the source's initial values.
  void SetDefaults();

  // The quad over a target of `width` x `height` pixels, drawn onto the current render target
  // with this post effect's shader; every state the quad changes is given back afterwards.
  void Draw(int width, int height);

  // Gives back the device objects; the record stays, and a released post effect draws and
  // sets nothing.
  void Release();
  bool released() const { return code == nullptr; }

  // The stage of a sampler name of this post effect's constant table, or -1 when the name is
  // empty, unknown, not a sampler or beyond the device's samplers.
  int SamplerStage(const std::string& name) const;

 private:
  enum class ConstantKind { kBool, kFloat, kInt, kVector };
  struct HostConstant {
    pgpukit::ConstantHandle handle = nullptr;
    ConstantKind kind = ConstantKind::kFloat;
    float values[4] = {};
    int integer = 0;
  };
  struct HostTexture {
    int stage = 0;
    Ref<Texture> texture;  // held while the post effect keeps it
    int filter = -1;  // a D3DTEXTUREFILTERTYPE for all three filters, or -1 to leave them
  };

  void Keep(const char* name, const std::source_location& at, const HostConstant& value);
  HostTexture& TextureAt(int stage);
  // The stage of a host-named sampler; a missing name or one that is not a sampler is reported
  // from `at`.
  int NeedSamplerStage(const char* name, const std::source_location& at) const;
  void ApplyConstants() const;

  std::vector<HostConstant> constants_;
  std::vector<HostTexture> textures_;
};

}  // namespace pelm
