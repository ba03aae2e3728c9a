#include "engine/skeletal/animcontroller.h"

namespace pelm {

AnimController::~AnimController() {
  for (AnimationSet* set : sets) delete set;
}

AnimController* AnimController::Clone(Skeleton* target_skeleton) const {
  auto* copy = new AnimController();
  copy->skeleton = target_skeleton;
  for (const AnimationSet* set : sets) copy->sets.push_back(new AnimationSet(*set));
  return copy;
}

}  // namespace pelm
