// Opening and closing the library.
#include <new>

#include "platform/audio/library_state.h"

namespace paudio {

LibraryState& State() {
  alignas(LibraryState) static unsigned char storage[sizeof(LibraryState)];
  static LibraryState* state = new (storage) LibraryState;
  return *state;
}

void SetTraceHook(TraceHook hook) { State().trace = hook; }

double OutputSeconds() { return Ready() ? State().device.MixedSeconds() : -1; }

// Starting opens the device, which says at once whether there is sound and what the machine
// has; its context (OpenAL Soft's mixer, a few megabytes of voices) is made at the first call
// that needs it, so that a host that plays no sound never pays for one.
int Init(const void* config) {
  Trace("Init");
  LibraryState& state = State();
  if (config != nullptr) return -1;
  if (state.started) return 0;
  if (!state.device.Reserve()) return -1;
  state.started = true;
  state.listener = ListenerState{};
  return 0;
}

bool Ready() {
  LibraryState& state = State();
  if (state.device.IsOpen()) return true;
  if (!state.started || !state.device.Open()) return false;
  if (!state.channels.Create()) {
    state.device.Close();
    return false;
  }
  SendListener(state.listener);
  return true;
}

void Free() {
  Trace("Free");
  LibraryState& state = State();
  state.started = false;
  if (!state.device.IsReserved()) return;
  state.channels.Destroy();
  // Ids go on counting, so none given before is given again.
  for (auto& [id, sample] : state.samples) alDeleteBuffers(1, &sample.buffer);
  state.samples = {};
  state.device.Close();
}

}  // namespace paudio
