// What the entry points share: the device, the loaded samples, the channels and the listener.
#pragma once

#include <AL/al.h>

#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/channel_pool.h"
#include "platform/audio/output_device.h"

namespace paudio {

struct LoadedSample {
  ALuint buffer = 0;  // 0 once unloaded
  int frequency = 0;
  int channels = 0;
};

struct ListenerState {
  Vector position{0, 0, 0};
  Vector front{0, 0, 1};
  Vector top{0, 1, 0};
  Vector velocity{0, 0, 0};
  float rolloff = 1;
  float distance_factor = 1;
  float doppler = 1;
};

struct LibraryState {
  OutputDevice device;
  ChannelPool channels;
  // Sample id = first_sample + index; after Free the list starts again above the old ids.
  std::vector<LoadedSample> samples;
  int first_sample = 1;
  ListenerState listener;
  TraceHook trace = nullptr;

  LoadedSample* FindSample(int sample) {
    if (sample < first_sample) return nullptr;
    size_t index = static_cast<size_t>(sample - first_sample);
    if (index >= samples.size() || samples[index].buffer == 0) return nullptr;
    return &samples[index];
  }
};

// The one state, never destroyed: the engine frees the library from a static destructor,
// which may run after this file's statics would have been destroyed.
LibraryState& State();

inline void Trace(const char* call) {
  if (TraceHook hook = State().trace) hook(call);
}

// Engine coordinates are left-handed; OpenAL's are right-handed with the same x and y.
inline void SetSourceVector(ALuint source, ALenum parameter, const Vector& v) {
  alSource3f(source, parameter, v.x, v.y, -v.z);
}

// Sends every listener setting to the current context.
void SendListener(const ListenerState& listener);
// Applies the listener's rolloff to a 3D play.
void ApplyDistanceModel(const ChannelSlot& slot);

}  // namespace paudio
