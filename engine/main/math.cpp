// The vector angle exports. Neither checks its arguments.
#include "engine/math.h"
#include "pelm3d.h"

namespace {

// The turn that takes the forward axis (0, 0, 1) onto the direction of (x, y, z). The zero
// vector (also any vector whose components all snap to 0) has no direction; rather than the
// not-a-number its normalisation would spread, it gets no turn, so both angles are 0.
pelm::Quaternion TurnOnto(float x, float y, float z) {
  pelm::Vector3 direction;
  direction.Set(x, y, z);
  pelm::Quaternion turn;
  if (direction.x == 0 && direction.y == 0 && direction.z == 0) return turn;
  direction.Normalize();
  turn.FromTwoVectors(pelm::Vector3(0, 0, 1), direction);
  return turn;
}

}  // namespace

extern "C" {

PELM_API float pVectorPitch(float x, float y, float z) { return TurnOnto(x, y, z).Pitch(); }

PELM_API float pVectorYaw(float x, float y, float z) { return TurnOnto(x, y, z).Yaw(); }

}  // extern "C"
