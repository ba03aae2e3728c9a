#include "engine/soundmanager.h"

#include "engine/frame/report.h"

namespace pelm {

paudio::Vector ListenerParameters[4];
Entity* ListenerEntity = nullptr;

void SoundManager::Create() {
  Check(paudio::Init(nullptr) >= 0, "Can't initialize Squall!");
  paudio::Listener_GetParameters(&ListenerParameters[0], &ListenerParameters[1],
                                 &ListenerParameters[2], &ListenerParameters[3]);
}

}  // namespace pelm
