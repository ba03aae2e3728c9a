// The engine's own math types. Matrix products, inverses and projections come from
// platform/gpukit.
#pragma once

namespace pelm {

struct Vector3 {
  float x = 0, y = 0, z = 0;
};

}  // namespace pelm
