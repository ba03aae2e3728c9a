// Whether the machine has anywhere to play sound, asked before OpenAL Soft starts.
#pragma once

namespace paudio {

// A sound server (PulseAudio, PipeWire) or a playback device node of a sound card or OSS.
bool HasSoundOutput();

// Once per process, before the first OpenAL call: on a machine with no sound output (a server,
// CI) OpenAL Soft is told to use its own null backend, so that the system backends do not
// fill standard error while they fail; one line says that sound is off. A backend list the
// user gave OpenAL Soft is left as it is.
void ChooseBackend();

}  // namespace paudio
