#include "engine/soundmanager.h"

#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/mesh.h"
#include "engine/render.h"

namespace pelm {

paudio::Vector ListenerParameters[4];
Entity* ListenerEntity = nullptr;

void SoundManager::Create() {
  Check(paudio::Init(nullptr) >= 0, "Can't initialize Squall!");
  paudio::Listener_GetParameters(&ListenerParameters[0], &ListenerParameters[1],
                                 &ListenerParameters[2], &ListenerParameters[3]);
}

void SoundManager::DestroyListener() {
  Entity* listener = ListenerEntity;
  if (listener == nullptr) return;
  ListenerEntity = nullptr;
  if (listener->parent != nullptr) listener->parent->RemoveChild(listener);
  listener->parent = nullptr;
  for (Entity* child : listener->children) {
    child->parent = nullptr;
    child->MarkDirty();
  }
  listener->children.clear();
  RenderInstance.ForgetEntity(listener);
  delete listener;
}

Mesh* SoundManager::CreateListener(Entity* parent) {
  DestroyListener();
  Mesh* listener = new Mesh();
  ListenerEntity = listener;
  listener->SetParent(parent);
  return listener;
}

}  // namespace pelm
