// The listener and the 3D model's factors.
#include "platform/audio/library_state.h"

namespace paudio {
namespace {

constexpr float kSpeedOfSound = 343.3f;  // metres a second

void SendOrientation(const ListenerState& listener) {
  const ALfloat orientation[6] = {listener.front.x, listener.front.y, -listener.front.z,
                                  listener.top.x,   listener.top.y,   -listener.top.z};
  alListenerfv(AL_ORIENTATION, orientation);
}

}  // namespace

void SendListener(const ListenerState& listener) {
  alListener3f(AL_POSITION, listener.position.x, listener.position.y, -listener.position.z);
  alListener3f(AL_VELOCITY, listener.velocity.x, listener.velocity.y, -listener.velocity.z);
  SendOrientation(listener);
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  alDopplerFactor(listener.doppler);
  alSpeedOfSound(kSpeedOfSound / listener.distance_factor);
}

void ApplyDistanceModel(const ChannelSlot& slot) {
  alSourcef(slot.source, AL_ROLLOFF_FACTOR, State().listener.rolloff);
}

int Listener_GetParameters(Vector* position, Vector* front, Vector* top, Vector* velocity) {
  Trace("Listener_GetParameters");
  LibraryState& state = State();
  if (!state.started) return -1;
  const ListenerState& listener = state.listener;
  if (position != nullptr) *position = listener.position;
  if (front != nullptr) *front = listener.front;
  if (top != nullptr) *top = listener.top;
  if (velocity != nullptr) *velocity = listener.velocity;
  return 0;
}

int Listener_SetParameters(const Vector* position, const Vector* front, const Vector* top, const Vector* velocity) {
  Trace("Listener_SetParameters");
  LibraryState& state = State();
  if (!state.started) return -1;
  // Kept for the device; sent now only when it is open (opening sends all of it).
  const bool open = state.device.IsOpen();
  ListenerState& listener = state.listener;
  if (position != nullptr) {
    listener.position = *position;
    if (open) alListener3f(AL_POSITION, position->x, position->y, -position->z);
  }
  if (front != nullptr || top != nullptr) {
    if (front != nullptr) listener.front = *front;
    if (top != nullptr) listener.top = *top;
    if (open) SendOrientation(listener);
  }
  if (velocity != nullptr) {
    listener.velocity = *velocity;
    if (open) alListener3f(AL_VELOCITY, velocity->x, velocity->y, -velocity->z);
  }
  return 0;
}

int Listener_SetRolloffFactor(float factor) {
  Trace("Listener_SetRolloffFactor");
  LibraryState& state = State();
  if (!state.started || !(factor >= 0)) return -1;
  state.listener.rolloff = factor;
  state.channels.ForEachLive([](ChannelSlot& slot) {
    if (slot.is_3d) ApplyDistanceModel(slot);
  });
  return 0;
}

int Listener_SetDistanceFactor(float factor) {
  Trace("Listener_SetDistanceFactor");
  LibraryState& state = State();
  if (!state.started || !(factor > 0)) return -1;
  state.listener.distance_factor = factor;
  if (state.device.IsOpen()) alSpeedOfSound(kSpeedOfSound / factor);
  return 0;
}

int Listener_SetDopplerFactor(float factor) {
  Trace("Listener_SetDopplerFactor");
  LibraryState& state = State();
  if (!state.started || !(factor >= 0)) return -1;
  state.listener.doppler = factor;
  if (state.device.IsOpen()) alDopplerFactor(factor);
  return 0;
}

}  // namespace paudio
