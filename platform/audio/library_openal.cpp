// Opening and closing the library.
#include <new>

#include "platform/audio/library_state.h"
#include "platform/audio/output_probe.h"

namespace paudio {

LibraryState& State() {
  alignas(LibraryState) static unsigned char storage[sizeof(LibraryState)];
  static LibraryState* state = new (storage) LibraryState;
  return *state;
}

void SetTraceHook(TraceHook hook) { State().trace = hook; }

double OutputSeconds() { return Ready() ? State().device.MixedSeconds() : -1; }

// Starting only readies the library: the device opens (and OpenAL Soft builds its mixer) at
// the first call that needs it, so that a host that plays no sound never pays for one. The
// backend is chosen now, so that what start-up says about the machine's sound comes at once.
int Init(const void* config) {
  Trace("Init");
  LibraryState& state = State();
  if (config != nullptr) return -1;
  if (state.started) return 0;
  ChooseBackend();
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
  if (!state.device.IsOpen()) return;
  state.channels.Destroy();
  // Ids go on counting, so none given before is given again.
  for (auto& [id, sample] : state.samples) alDeleteBuffers(1, &sample.buffer);
  state.samples = {};
  state.device.Close();
}

}  // namespace paudio
