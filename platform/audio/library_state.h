// What the entry points share: the device, the loaded samples, the channels and the listener.
#pragma once

#include <AL/al.h>

#include <climits>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/channel_pool.h"
#include "platform/audio/output_device.h"

namespace paudio {

struct LoadedSample {
  ALuint buffer = 0;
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
  // The loaded samples by id; an unloaded one leaves, so a host that loads and unloads for
  // ever keeps only what it holds. Ids count up from 1 and are not given again until they
  // run out at INT_MAX, after which they start from 1 again, passing over those in use.
  std::unordered_map<int, LoadedSample> samples;
  int next_sample = 1;
  ListenerState listener;
  TraceHook trace = nullptr;
  bool started = false;  // Init has run and Free has not since; the device may still be closed

  LoadedSample* FindSample(int sample) {
    auto it = samples.find(sample);
    return it != samples.end() ? &it->second : nullptr;
  }
  // An id for a new sample; -1 when every id is in use.
  int NewSampleId() {
    for (std::size_t tried = 0; tried < static_cast<std::size_t>(INT_MAX); ++tried) {
      const int id = next_sample;
      next_sample = next_sample == INT_MAX ? 1 : next_sample + 1;
      if (samples.count(id) == 0) return id;
    }
    return -1;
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
// Opens the device of a started library if it is not open yet; whether it is open.
bool Ready();
// Applies the listener's rolloff to a 3D play.
void ApplyDistanceModel(const ChannelSlot& slot);

}  // namespace paudio
