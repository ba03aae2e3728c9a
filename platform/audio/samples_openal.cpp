// Samples: loading, playing and unloading.
#include <AL/alext.h>

#include "platform/audio/library_state.h"
#include "platform/audio/sound_file.h"
#include "platform/audio/stereo_placement.h"

namespace paudio {
namespace {

int Play(int sample, int loop, int start, bool is_3d, const Vector* position, const Vector* velocity) {
  LibraryState& state = State();
  LoadedSample* loaded = state.FindSample(sample);
  if (loaded == nullptr) return -1;
  ChannelSlot* slot = state.channels.Begin();
  if (slot == nullptr) return -1;
  slot->sample = sample;
  slot->file_frequency = loaded->frequency;
  slot->is_3d = is_3d;
  ALuint source = slot->source;
  alSourcei(source, AL_BUFFER, static_cast<ALint>(loaded->buffer));
  alSourcei(source, AL_LOOPING, loop != 0 ? AL_TRUE : AL_FALSE);
  alSourcef(source, AL_PITCH, 1);
  alSourcef(source, AL_GAIN, 1);
  alSourcef(source, AL_REFERENCE_DISTANCE, 1);
  if (is_3d) {
    // Stereo samples are placed too, their two channels mixed around the position.
    alSourcei(source, AL_SOURCE_SPATIALIZE_SOFT, AL_TRUE);
    alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
    ApplyDistanceModel(*slot);
    const Vector at_rest{0, 0, 0};
    SetSourceVector(source, AL_POSITION, position != nullptr ? *position : at_rest);
    SetSourceVector(source, AL_VELOCITY, velocity != nullptr ? *velocity : at_rest);
    PlaceStereoChannels(source, 50);
  } else {
    // A 2D play sits at a fixed spot in front of the listener, wherever the listener goes.
    alSourcei(source, AL_SOURCE_SPATIALIZE_SOFT, AL_AUTO_SOFT);
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0);
    alSource3f(source, AL_VELOCITY, 0, 0, 0);
    PlaceIn2D(source, 50);
  }
  alSourcePlay(source);
  if (start == 0) alSourcePause(source);
  return slot->channel;
}

}  // namespace

int Sample_LoadFile(const char* file_name, int /*memory_flag*/, const void* /*descriptor*/) {
  Trace("Sample_LoadFile");
  LibraryState& state = State();
  if (file_name == nullptr || !Ready()) return -1;
  const int id = state.NewSampleId();
  if (id < 0) return -1;
  DecodedSound sound;
  if (!DecodeSoundFile(file_name, sound)) return -1;
  ALuint buffer = 0;
  alGetError();
  alGenBuffers(1, &buffer);
  if (alGetError() != AL_NO_ERROR) return -1;
  alBufferData(buffer, sound.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, sound.frames.data(),
               static_cast<ALsizei>(sound.frames.size() * sizeof(int16_t)), sound.frequency);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &buffer);
    return -1;
  }
  state.samples.emplace(id, LoadedSample{buffer, sound.frequency, sound.channels});
  return id;
}

int Sample_GetFileFrequency(int sample) {
  Trace("Sample_GetFileFrequency");
  LoadedSample* loaded = State().FindSample(sample);
  return loaded != nullptr ? loaded->frequency : -1;
}

int Sample_Play(int sample, int loop, int /*group*/, int start) {
  Trace("Sample_Play");
  return Play(sample, loop, start, false, nullptr, nullptr);
}

int Sample_Play3D(int sample, int loop, int /*group*/, int start, const Vector* position, const Vector* velocity) {
  Trace("Sample_Play3D");
  return Play(sample, loop, start, true, position, velocity);
}

int Sample_Unload(int sample) {
  Trace("Sample_Unload");
  LibraryState& state = State();
  LoadedSample* loaded = state.FindSample(sample);
  if (loaded == nullptr) return -1;
  state.channels.Release(sample);
  alDeleteBuffers(1, &loaded->buffer);
  state.samples.erase(sample);
  return 0;
}

void Sample_UnloadAll() {
  Trace("Sample_UnloadAll");
  LibraryState& state = State();
  if (!state.device.IsOpen()) return;
  state.channels.Release(0);
  for (auto& [id, sample] : state.samples) alDeleteBuffers(1, &sample.buffer);
  state.samples.clear();
}

}  // namespace paudio
