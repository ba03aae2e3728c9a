// The one collision manager: entities by collision type, rules, and last pass's records.
#pragma once

namespace pelm {

class CollisionManager {
 public:
  // Filled in with collisions.
};

}  // namespace pelm
