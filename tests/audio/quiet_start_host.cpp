// Starts and stops the sound library as the engine's start-up does, with no backend chosen
// by the environment, so that what it writes to standard error can be checked.
#include <cstdlib>
#include <cstdio>

#include "platform/audio/audio.h"
#include "platform/audio/output_probe.h"

int main() {
  unsetenv("ALSOFT_DRIVERS");
  if (paudio::Init(nullptr) != 0) return 1;
  paudio::Free();
  // Tells the checking script which answer to expect.
  std::printf("sound output: %s\n", paudio::HasSoundOutput() ? "yes" : "no");
  return 0;
}
