// A loaded sound: the library sample and what its next play uses. Channels belong to the
// sound library; a sound only remembers the channel of its last play.
#pragma once

#include "engine/frame/live.h"
#include "platform/audio/audio.h"

namespace pelm {

class Sound : public Live<Sound> {
 public:
  unsigned char loop = 0;
  int sample = 0;
  // 0 before the first play.
  int channel = 0;
  // Where 3D plays start.
  paudio::Vector position{0, 0, 0};
  unsigned char is_3d = 0;
  // Hz, 100..100000 once the host sets it; the file's own rate after a load.
  int frequency = 0;
  float volume = 0;  // 0..1
  float pan = 0;     // -1..1, 2D plays only

  // Load the file the host names into the sample. A failed load reports and never returns.
  void LoadSound(const char* file_name, unsigned char loop_flag);
  void Load3DSound(const char* file_name, unsigned char loop_flag);
  // Starts a new channel with the sound's settings, stopping the last one when it still
  // plays, and returns it; 0 (no channel) when the library could not start one.
  int Play();
};

// Plays a loaded music sample on a looping channel of its own and returns the channel (0 when
// it could not start). The sample lives while its channel does: the samples of music the host
// has stopped are freed at the next music play.
int PlayMusic(int sample);

// The library's sample for a host's file name, below 0 when it cannot be loaded. Host names
// are Windows paths. Names are at most 255 characters: a longer one is never loaded, since
// cutting it short could open another file.
int LoadSampleFile(const char* file_name);

// The library's volume (0..100) and pan (0..100, 50 centre) for the engine's 0..1 and -1..1.
inline int LibraryVolume(float volume) { return static_cast<int>(volume * 100.0f); }
inline int LibraryPan(float pan) { return static_cast<int>(pan * 50.0f + 50.0f); }

}  // namespace pelm
