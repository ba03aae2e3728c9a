// What terrains and 3D sprites share: their own surfaces drawn once built, a vertex and a pixel
// program each with its binding, and the sampler names that bind texture layers to the pixel
// shader's samplers. They take no effects and have no inner children, unlike meshes.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/shader_binding.h"

namespace pelm {

class PixelShader;
class VertexShader;

class ShadedEntity : public Entity {
 public:
  PixelShader* pixel_shader = nullptr;
  VertexShader* vertex_shader = nullptr;
  // Set once the geometry exists; an entity not built is not drawn and is never in view.
  unsigned char built = 0;
  ShaderBinding vertex_binding;
  ShaderBinding pixel_binding;
  std::array<std::string, 8> sampler_names;

  // Whether any of its surfaces is in the camera's view volume.
  bool InView(Camera* camera) override;
  ShaderBinding* Binding(BindingSort sort) override;
  void SetSamplerName(int slot, const char* sampler) override;
  const std::array<std::string, 8>* SamplerNames() const override { return &sampler_names; }
  // Only the entity's own binding of that sort starts again with the program; the sampler names
  // stay.
  void SetVertexShader(VertexShader* shader) override;
  void SetPixelShader(PixelShader* shader) override;

 protected:
  // The programs, both bindings, the built flag and the sampler names, into a copy.
  void CopyShadingTo(ShadedEntity* copy) const;
};

}  // namespace pelm
