// An entry of the draw-order lists, which draw chosen entities before and after the scene.
#pragma once

namespace pelm {

class Entity;

struct OrderEntry {
  int order = 0;
  Entity* entity = nullptr;
};

}  // namespace pelm
