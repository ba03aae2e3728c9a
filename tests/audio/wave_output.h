// The test process's sound output: OpenAL Soft's wave writer into a file, chosen before the
// first OpenAL call (OpenAL Soft reads its configuration once a process).
#pragma once

#include <string>

#include "audio/output_clock.h"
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

}  // namespace audio_test
