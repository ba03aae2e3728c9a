// Sound start-up and the listener.
#pragma once

#include "platform/audio/audio.h"

namespace pelm {

class Entity;

// Position first: position, front, top, velocity.
extern paudio::Vector ListenerParameters[4];
extern Entity* ListenerEntity;

struct SoundManager {
  // Starts the sound library and reads the listener's parameters.
  static void Create();
};

}  // namespace pelm
