// The transparent queue: surfaces that are not opaque, collected with a depth key while a pass
// draws its entities and drawn far to near at the end of the pass.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/math.h"

namespace pelm {

class Entity;
class Surface;
class ShaderBinding;
class Skeleton;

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
  // Where the surface is drawn when it is not where its entity's world matrix puts it (a 3D
  // sprite's surface turned towards the camera).
  bool own_world = false;
  Matrix4 world;
};

struct RenderQueueItem {
  float key = 0;  // squared distance to the camera
  RenderItemState state;
};

struct DepthKey {
  float key = 0;
  int index = 0;  // into the items
};

class TransparentQueue {
 public:
  // Slots stay allocated from pass to pass; only the used count returns to 0.
  std::vector<RenderQueueItem> items;
  std::vector<DepthKey> keys;
  std::size_t used = 0;

  // Queues a transparent surface of `entity` with its squared distance to the current camera;
  // nothing without a camera. `world`, when given, places the surface instead of the entity's
  // world matrix (the queue keeps a copy).
  void QueueSurface(Surface* surface, Entity* entity, const Matrix4* world = nullptr);
  // Sorts keys[first..last] by key, largest first; keys that are not numbers go last.
  void SortByDepth(std::ptrdiff_t first, std::ptrdiff_t last);
  // Sorts and draws the queued surfaces, then empties the queue.
  void Flush();
  // Drops the queued surfaces of an entity that is being freed.
  void Forget(const Entity* entity);
};

// The queue of the pass under way.
extern TransparentQueue RenderQueue;

}  // namespace pelm
