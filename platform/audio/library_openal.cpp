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

double OutputSeconds() { return State().device.MixedSeconds(); }

int Init(const void* config) {
  Trace("Init");
  LibraryState& state = State();
  if (config != nullptr) return -1;
  if (state.device.IsOpen()) return 0;
  if (!state.device.Open()) return -1;
  if (!state.channels.Create()) {
    state.device.Close();
    return -1;
  }
  state.listener = ListenerState{};
  SendListener(state.listener);
  return 0;
}

void Free() {
  Trace("Free");
  LibraryState& state = State();
  if (!state.device.IsOpen()) return;
  state.channels.Destroy();
  // Ids go on counting, so none given before is given again.
  for (auto& [id, sample] : state.samples) alDeleteBuffers(1, &sample.buffer);
  state.samples = {};
  state.device.Close();
}

}  // namespace paudio
