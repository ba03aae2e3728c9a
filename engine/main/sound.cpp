// Sounds, channels, music and the listener.
#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/mesh.h"
#include "engine/sound.h"
#include "engine/soundmanager.h"
#include "pelm3d.h"

using namespace pelm;

namespace {

constexpr const char* kNoSound = "Sound does not exists!";
constexpr const char* kNoChannel = "Channel does not exists!";

void NeedChannel(int channel, const std::source_location& at = std::source_location::current()) {
  Check(channel != 0, kNoChannel, at);
}

}  // namespace

extern "C" {

PELM_API PHandle pLoadSound(const char* file_name) {
  auto* sound = new Sound();
  sound->LoadSound(file_name, 0);
  SoundList.Add(sound);
  return HandleOf(sound);
}

PELM_API PHandle pLoad3DSound(const char* file_name) {
  auto* sound = new Sound();
  sound->Load3DSound(file_name, 0);
  SoundList.Add(sound);
  return HandleOf(sound);
}

PELM_API void pFreeSound(PHandle sound) {
  Sound* s = Need<Sound>(sound, kNoSound);
  Check(SoundList.Remove(s), kNoSound);
  paudio::Sample_Unload(s->sample);
  delete s;  // nothing else holds a sound; its handle is no longer live
}

PELM_API void pLoopSound(PHandle sound) {
  Sound* s = Need<Sound>(sound, kNoSound);
  s->loop = 1;
  paudio::Channel_SetLoop(s->channel, 1);
}

PELM_API void pSoundPitch(PHandle sound, int frequency) {
  frequency = Clamp(frequency, 100, 100000);
  Need<Sound>(sound, kNoSound)->frequency = frequency;
}

PELM_API void pSoundVolume(PHandle sound, float volume) {
  volume = Clamp(volume, 0.0f, 1.0f);
  Need<Sound>(sound, kNoSound)->volume = volume;
}

PELM_API void pSoundPan(PHandle sound, float pan) {
  pan = Clamp(pan, -1.0f, 1.0f);
  Need<Sound>(sound, kNoSound)->pan = pan;
}

PELM_API int pPlaySound(PHandle sound) { return Need<Sound>(sound, kNoSound)->Play(); }

PELM_API int pEmitSound(PHandle sound, PHandle entity) {
  Entity* e = Need<Entity>(entity, "Entity does not exists!");
  Sound* s = Need<Sound>(sound, kNoSound);
  Vector3 p = e->WorldPosition(true);
  s->position = {p.x, p.y, p.z};
  paudio::Channel_Set3DPosition(s->channel, &s->position);
  return s->Play();
}

PELM_API int pPlayMusic(const char* file_name) {
  const int sample = LoadSampleFile(file_name);
  Check(sample >= 0, "Can't load sound from file!");
  return PlayMusic(sample);
}

PELM_API void pStopChannel(int channel) {
  NeedChannel(channel);
  paudio::Channel_Stop(channel);
}

PELM_API void pPauseChannel(int channel) {
  NeedChannel(channel);
  paudio::Channel_Pause(channel, 1);
}

PELM_API void pResumeChannel(int channel) {
  NeedChannel(channel);
  paudio::Channel_Pause(channel, 0);
}

PELM_API void pChannelPitch(int channel, int frequency) {
  frequency = Clamp(frequency, 100, 100000);
  NeedChannel(channel);
  paudio::Channel_SetFrequency(channel, frequency);
}

PELM_API void pChannelVolume(int channel, float volume) {
  volume = Clamp(volume, 0.0f, 1.0f);
  NeedChannel(channel);
  paudio::Channel_SetVolume(channel, LibraryVolume(volume));
}

PELM_API void pChannelPan(int channel, float pan) {
  pan = Clamp(pan, -1.0f, 1.0f);
  NeedChannel(channel);
  paudio::Channel_SetPan(channel, LibraryPan(pan));
}

PELM_API int pChannelPlaying(int channel) {
  NeedChannel(channel);
  int status = paudio::Channel_Status(channel);
  return status == paudio::kPlaying || status == paudio::kPaused ? 1 : 0;
}

PELM_API PHandle pCreateListener(PHandle parent, float rolloff, float doppler, float distance) {
  Mesh* listener = SoundManager::CreateListener(Optional<Entity>(parent));
  paudio::Listener_SetRolloffFactor(rolloff);
  paudio::Listener_SetDistanceFactor(distance);
  paudio::Listener_SetDopplerFactor(doppler);
  return HandleOf(listener);
}

}  // extern "C"
