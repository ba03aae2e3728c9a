// The animation sets of a mesh's sequences and the controller that plays them on its skeleton.
// Filled in with skeletal animation: until then a controller keeps its sets and plays nothing.
#pragma once

#include <vector>

namespace pelm {

class Skeleton;

struct AnimationSet {
  float frame_count = 0;
  float fps = 0;
  float duration = 0;  // seconds
};

class AnimController {
 public:
  AnimController() = default;
  ~AnimController();
  AnimController(const AnimController&) = delete;
  AnimController& operator=(const AnimController&) = delete;

  Skeleton* skeleton = nullptr;  // the mesh's; not owned
  std::vector<AnimationSet*> sets;

  // A controller for a mesh copy on `skeleton`, with a copy of every set.
  AnimController* Clone(Skeleton* skeleton) const;
};

}  // namespace pelm
