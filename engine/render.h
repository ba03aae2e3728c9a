// The single renderer object.
#pragma once

namespace pelm {

class Render {
 public:
  // Filled in with the graphics device.
};

}  // namespace pelm
