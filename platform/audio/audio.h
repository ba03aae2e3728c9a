// The sound library: samples loaded from files, played in 2D or 3D on numbered channels, and
// one listener. Backed by OpenAL Soft and libsndfile; with no audio device it plays into a
// silent output device, so that start-up never fails on a headless machine.
//
// Positions are left-handed (x right, y up, z forward), as everywhere in the engine.
// Sample and channel ids are above 0 and never reused while the process runs, so an old id
// names nothing. Channel 0, unknown channels and channels that ended are ignored by every
// channel call (the call answers below 0 and changes nothing).
//
// The 3D model: inverse distance, clamped at one unit, like DirectSound 3D:
//   gain = 1 / (1 + rolloff * (distance - 1))   for distance >= 1, else 1.
// The distance factor is metres per unit and only changes the speed of sound in units
// (343.3 m/s), which is what the Doppler shift depends on.
#pragma once

namespace paudio {

struct Vector {
  float x, y, z;
};

enum ChannelStatus { kNone = 0, kPlaying = 1, kPaused = 2 };

// Called with the entry point's name ("Init", "Sample_UnloadAll"...) at the start of each
// entry point while set; null turns it off. Lets tests observe the order of calls.
using TraceHook = void (*)(const char* call);
void SetTraceHook(TraceHook hook);

// Seconds of sound the output device has mixed since it was opened (the silent device too):
// the clock a play is heard by. A mixer thread that a busy machine holds up catches up with the
// wall clock in a burst, so tests wait on this clock rather than on the wall clock to know how
// long something was heard. Below 0 without Init.
double OutputSeconds();

// Opens the output device. `config` is reserved and must be null. 0 on success, also when
// already open (the open device is kept); below 0: failure.
int Init(const void* config);
// Closes the device and unloads every sample; safe without Init and when called twice.
void Free();

// Each pointer may be null; a null pointer leaves that vector unread or unchanged. Without
// Init: below 0 and nothing read or changed. Defaults after Init: position (0, 0, 0),
// front (0, 0, 1), top (0, 1, 0), velocity (0, 0, 0).
int Listener_GetParameters(Vector* position, Vector* front, Vector* top, Vector* velocity);
int Listener_SetParameters(const Vector* position, const Vector* front, const Vector* top,
                           const Vector* velocity);
// Apply at once to the channels playing in 3D and to later 3D plays. Defaults 1, 1, 1;
// a negative factor (or a distance factor of 0) is refused.
int Listener_SetRolloffFactor(float factor);
int Listener_SetDistanceFactor(float factor);
int Listener_SetDopplerFactor(float factor);

// Loads a mono or stereo WAV, OGG, FLAC or MP3 file whole into memory. `memory_flag` and
// `descriptor` are reserved (1, null). Returns a sample id above 0, below 0 on failure
// (no Init, missing or unreadable file, more than two channels).
int Sample_LoadFile(const char* file_name, int memory_flag, const void* descriptor);
// The file's sample rate in Hz; below 0 for an unknown sample.
int Sample_GetFileFrequency(int sample);
// Starts the sample and returns its channel (above 0), below 0 on failure. `loop` 1 repeats
// it; `group` is reserved (0); `start` 0 makes the channel paused until Channel_Pause(ch, 0).
// When every channel is busy, the oldest play is stopped to make room.
int Sample_Play(int sample, int loop, int group, int start);
// The same, placed at `position` moving at `velocity` (null: at rest). Stereo samples are
// placed as well: their two channels are mixed around the position.
int Sample_Play3D(int sample, int loop, int group, int start, const Vector* position,
                  const Vector* velocity);
// Stops the sample's channels and frees it.
int Sample_Unload(int sample);
// Unloads every sample; safe without Init.
void Sample_UnloadAll();

// kPlaying, kPaused, or kNone for channel 0, unknown and ended channels.
int Channel_Status(int channel);
int Channel_Stop(int channel);
int Channel_Pause(int channel, int pause);  // 1 pause, 0 resume
int Channel_SetLoop(int channel, int loop);
int Channel_SetFrequency(int channel, int hertz);  // 100..100000; plays at hertz / file rate
int Channel_SetVolume(int channel, int volume);    // 0..100, linear: 50 is half the amplitude
// 0..100, 50 centre. 2D plays only: a mono sample moves on the half circle in front of the
// listener (0 left only, 100 right only); a stereo sample keeps its near channel where it is and
// moves the other one across, so 0 and 100 put both channels on one side.
int Channel_SetPan(int channel, int pan);
int Channel_Set3DPosition(int channel, const Vector* position);  // 3D plays only

}  // namespace paudio
