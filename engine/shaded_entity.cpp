#include "engine/shaded_entity.h"

#include "engine/mesh.h"

namespace pelm {

namespace {

void CopyBinding(const ShaderBinding& from, ShaderBinding* to) {
  to->constants = from.constants;
  to->technique = from.technique;
  to->vertex_shader = from.vertex_shader;
  to->pixel_shader = from.pixel_shader;
  to->effect = from.effect;
}

}  // namespace

bool ShadedEntity::InView(Camera* camera) {
  std::vector<Surface*>* list = Surfaces();
  return built != 0 && list != nullptr && SurfacesInView(*list, camera, GetWorldMatrix(), TotalScale());
}

ShaderBinding* ShadedEntity::Binding(BindingSort sort) {
  switch (sort) {
    case BindingSort::kVertex: return &vertex_binding;
    case BindingSort::kPixel: return &pixel_binding;
    case BindingSort::kEffect: return nullptr;  // no effects on these kinds
  }
  return nullptr;
}

void ShadedEntity::SetSamplerName(int slot, const char* sampler) {
  sampler_names[static_cast<std::size_t>(slot)] = sampler;
}

void ShadedEntity::SetVertexShader(VertexShader* shader) {
  vertex_binding.Clear();
  vertex_binding.vertex_shader = shader;
  vertex_binding.pixel_shader = nullptr;
  vertex_binding.effect = nullptr;
  vertex_shader = shader;
}

void ShadedEntity::SetPixelShader(PixelShader* shader) {
  pixel_binding.Clear();
  pixel_binding.pixel_shader = shader;
  pixel_binding.vertex_shader = nullptr;
  pixel_binding.effect = nullptr;
  pixel_shader = shader;
}

void ShadedEntity::CopyShadingTo(ShadedEntity* copy) const {
  copy->pixel_shader = pixel_shader;
  copy->vertex_shader = vertex_shader;
  copy->built = built;
  CopyBinding(vertex_binding, &copy->vertex_binding);
  CopyBinding(pixel_binding, &copy->pixel_binding);
  copy->sampler_names = sampler_names;
}

}  // namespace pelm
