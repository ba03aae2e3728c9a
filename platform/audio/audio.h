// The sound library: samples loaded from files, played in 2D or 3D on numbered channels, and
// one listener. Backed by OpenAL Soft and libsndfile; with no audio device it plays into a
// silent output device, so that start-up never fails on a headless machine.
//
// Positions are left-handed (x right, y up, z forward), as everywhere in the engine.
// Channel 0 and channels that ended are ignored by every channel call.
#pragma once

namespace paudio {

struct Vector {
  float x, y, z;
};

enum ChannelStatus { kNone = 0, kPlaying = 1, kPaused = 2 };

// Opens the output device. `config` is reserved and must be null. Below 0: failure.
int Init(const void* config);
// Closes the device; safe without Init and when called twice.
void Free();

// Each pointer may be null; a null pointer leaves that vector unread or unchanged.
int Listener_GetParameters(Vector* position, Vector* front, Vector* top, Vector* velocity);
int Listener_SetParameters(const Vector* position, const Vector* front, const Vector* top,
                           const Vector* velocity);
int Listener_SetRolloffFactor(float factor);
int Listener_SetDistanceFactor(float factor);
int Listener_SetDopplerFactor(float factor);

// Loads WAV, OGG, FLAC or MP3. `memory_flag` and `descriptor` are reserved (1, null).
// Returns a sample id above 0, below 0 on failure.
int Sample_LoadFile(const char* file_name, int memory_flag, const void* descriptor);
int Sample_GetFileFrequency(int sample);
// Starts the sample at once and returns its channel (above 0), below 0 on failure.
int Sample_Play(int sample, int loop, int group, int start);
int Sample_Play3D(int sample, int loop, int group, int start, const Vector* position,
                  const Vector* velocity);
int Sample_Unload(int sample);
// Unloads every sample; safe without Init.
void Sample_UnloadAll();

// kPlaying, kPaused, or kNone for channel 0, unknown and ended channels.
int Channel_Status(int channel);
int Channel_Stop(int channel);
int Channel_Pause(int channel, int pause);
int Channel_SetLoop(int channel, int loop);
int Channel_SetFrequency(int channel, int hertz);   // 100..100000
int Channel_SetVolume(int channel, int volume);     // 0..100
int Channel_SetPan(int channel, int pan);           // 0..100, 50 centre
int Channel_Set3DPosition(int channel, const Vector* position);

}  // namespace paudio
