// The vector angle exports. Neither checks its arguments: the zero vector has no direction
// and gives whatever its unguarded normalisation makes of it.
#include "engine/math.h"
#include "pelm3d.h"

namespace {

// The turn that takes the forward axis (0, 0, 1) onto the direction of (x, y, z).
pelm::Quaternion TurnOnto(float x, float y, float z) {
  pelm::Vector3 direction;
  direction.Set(x, y, z);
  direction.Normalize();
  pelm::Quaternion turn;
  turn.FromTwoVectors(pelm::Vector3(0, 0, 1), direction);
  return turn;
}

}  // namespace

extern "C" {

PELM_API float pVectorPitch(float x, float y, float z) { return TurnOnto(x, y, z).Pitch(); }

PELM_API float pVectorYaw(float x, float y, float z) { return TurnOnto(x, y, z).Yaw(); }

}  // extern "C"
