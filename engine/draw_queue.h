// The records of entity drawing: the draw-order entries and the transparent queue's items.
#pragma once

#include <array>
#include <string>

namespace pelm {

class Entity;
class Surface;
class ShaderBinding;
class Skeleton;

struct OrderEntry {
  int order = 0;
  Entity* entity = nullptr;
};

// What a queued surface needs to be drawn after the opaque scene, taken from its entity when
// it was queued. Copies own their texts.
struct RenderItemState {
  Entity* entity = nullptr;
  Surface* surface = nullptr;
  ShaderBinding* vertex_binding = nullptr;
  ShaderBinding* pixel_binding = nullptr;
  ShaderBinding* effect_binding = nullptr;  // meshes only
  Skeleton* skeleton = nullptr;             // meshes only
  std::array<std::string, 8> sampler_names;
  std::string bones_array_name;
  int skinning_method = 1;
};

struct RenderQueueItem {
  float key = 0;  // squared distance to the camera
  RenderItemState state;
};

struct DepthKey {
  float key = 0;
  int index = 0;  // into the transparent queue
};

}  // namespace pelm
