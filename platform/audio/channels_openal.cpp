// Channel calls: each one finds a playing or paused channel, or does nothing.
#include <algorithm>

#include "platform/audio/library_state.h"
#include "platform/audio/stereo_placement.h"

namespace paudio {

int Channel_Status(int channel) {
  Trace("Channel_Status");
  ChannelSlot* slot = State().channels.Find(channel);
  return slot != nullptr ? ChannelPool::Status(*slot) : kNone;
}

int Channel_Stop(int channel) {
  Trace("Channel_Stop");
  ChannelSlot* slot = State().channels.Find(channel);
  if (slot == nullptr) return -1;
  alSourceStop(slot->source);
  return 0;
}

int Channel_Pause(int channel, int pause) {
  Trace("Channel_Pause");
  ChannelSlot* slot = State().channels.Find(channel);
  if (slot == nullptr) return -1;
  // Playing a source that already plays would start it again from the beginning.
  int status = ChannelPool::Status(*slot);
  if (pause != 0 && status == kPlaying) alSourcePause(slot->source);
  if (pause == 0 && status == kPaused) alSourcePlay(slot->source);
  return 0;
}

int Channel_SetLoop(int channel, int loop) {
  Trace("Channel_SetLoop");
  ChannelSlot* slot = State().channels.Find(channel);
  if (slot == nullptr) return -1;
  alSourcei(slot->source, AL_LOOPING, loop != 0 ? AL_TRUE : AL_FALSE);
  return 0;
}

int Channel_SetFrequency(int channel, int hertz) {
  Trace("Channel_SetFrequency");
  ChannelSlot* slot = State().channels.Find(channel);
  if (slot == nullptr) return -1;
  hertz = std::clamp(hertz, 100, 100000);
  alSourcef(slot->source, AL_PITCH,
            static_cast<float>(hertz) / static_cast<float>(slot->file_frequency));
  return 0;
}

int Channel_SetVolume(int channel, int volume) {
  Trace("Channel_SetVolume");
  ChannelSlot* slot = State().channels.Find(channel);
  if (slot == nullptr) return -1;
  alSourcef(slot->source, AL_GAIN, static_cast<float>(std::clamp(volume, 0, 100)) / 100.0f);
  return 0;
}

int Channel_SetPan(int channel, int pan) {
  Trace("Channel_SetPan");
  ChannelSlot* slot = State().channels.Find(channel);
  if (slot == nullptr || slot->is_3d) return -1;
  PlaceIn2D(slot->source, std::clamp(pan, 0, 100));
  return 0;
}

int Channel_Set3DPosition(int channel, const Vector* position) {
  Trace("Channel_Set3DPosition");
  ChannelSlot* slot = State().channels.Find(channel);
  if (slot == nullptr || !slot->is_3d || position == nullptr) return -1;
  SetSourceVector(slot->source, AL_POSITION, *position);
  return 0;
}

}  // namespace paudio
