// The test process's sound output: OpenAL Soft's wave writer into a file, chosen before the
// first OpenAL call (OpenAL Soft reads its configuration once a process).
#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "audio/wave_recording.h"

namespace audio_test {

// The file the wave writer fills while the library is open.
const std::string& WaveOutputPath();

// The library opened on the wave writer; Finish closes it, which completes the file.
class WaveSession {
 public:
  WaveSession();
  ~WaveSession();
  WaveRecording Finish();
};

// The wave writer mixes in real time.
inline void Wait(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace audio_test
