// Sound start-up and the listener.
#pragma once

#include "platform/audio/audio.h"

namespace pelm {

class Entity;
class Mesh;

// Position first: position, front, top, velocity.
extern paudio::Vector ListenerParameters[4];
// The one listener, or null. A mesh without geometry kept in no object list, so that it is
// never drawn, picked or collided; freeing it as an entity clears this.
extern Entity* ListenerEntity;

struct SoundManager {
  // Starts the sound library and reads the listener's parameters.
  static void Create();
  // Destroys the listener there is and makes a new one under `parent` (null for none).
  static Mesh* CreateListener(Entity* parent);
  // Destroys the listener, when there is one: it leaves its parent, and its children stay
  // where they are in the world's lists as roots, so that no entity keeps the freed address.
  static void DestroyListener();
};

}  // namespace pelm
