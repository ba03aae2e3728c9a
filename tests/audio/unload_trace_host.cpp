// A program linked with the engine that prints each sound library call it sees, so that a
// test can watch what the engine's unload does. Usage: unload_trace_host [start] [exit]
//   start: opens the sound library first; exit: leaves through exit(1), as a reported error does.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/audio/audio.h"

extern "C" const char* __lsan_default_suppressions() { return "leak:libopenal\n"; }

namespace {

void PrintCall(const char* call) {
  std::printf("%s\n", call);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  paudio::SetTraceHook(PrintCall);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "start") == 0 && paudio::Init(nullptr) < 0) return 2;
    if (std::strcmp(argv[i], "exit") == 0) std::exit(1);
  }
  return 0;
}
