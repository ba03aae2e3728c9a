#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/audio/output_probe.h"

namespace paudio {
namespace {

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// ALSA names playback device nodes pcmC<card>D<device>p.
bool HasAlsaPlayback() {
  DIR* dir = opendir("/dev/snd");
  if (dir == nullptr) return false;
  bool found = false;
  while (const dirent* entry = readdir(dir)) {
    const size_t length = std::strlen(entry->d_name);
    if (length > 4 && std::strncmp(entry->d_name, "pcmC", 4) == 0 &&
        entry->d_name[length - 1] == 'p') {
      found = true;
      break;
    }
  }
  closedir(dir);
  return found;
}

bool HasSoundServer() {
  const char* server = std::getenv("PULSE_SERVER");
  if (server != nullptr && *server != '\0') return true;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime) {
    const std::string dir = runtime;
    if (Exists(dir + "/pulse/native") || Exists(dir + "/pipewire-0")) return true;
  }
  return Exists("/run/pulse/native");
}

}  // namespace

bool HasSoundOutput() { return HasSoundServer() || HasAlsaPlayback() || Exists("/dev/dsp"); }

void ChooseBackend() {
  static bool chosen = false;
  if (chosen) return;
  chosen = true;
  if (std::getenv("ALSOFT_DRIVERS") != nullptr || HasSoundOutput()) return;
  setenv("ALSOFT_DRIVERS", "null", 0);
  std::fputs("Pelm3D: no sound device found, sound is off\n", stderr);
  std::fflush(stderr);
}

}  // namespace paudio
