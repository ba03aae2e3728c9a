#include <climits>

#include "platform/audio/audio.h"
#include "platform/audio/channel_pool.h"

namespace paudio {

bool ChannelPool::Create() {
  if (count_ > 0) return true;
  while (count_ < kSourceCount) {
    ALuint source = 0;
    alGetError();
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) break;
    slots_[count_++] = ChannelSlot{source};
  }
  return count_ > 0;
}

void ChannelPool::Destroy() {
  Release(0);
  for (int i = 0; i < count_; ++i) alDeleteSources(1, &slots_[i].source);
  for (ChannelSlot& slot : slots_) slot = ChannelSlot{};
  count_ = 0;
}

int ChannelPool::Status(const ChannelSlot& slot) {
  ALint state = AL_STOPPED;
  alGetSourcei(slot.source, AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING) return kPlaying;
  if (state == AL_PAUSED) return kPaused;
  return kNone;
}

ChannelSlot* ChannelPool::Find(int channel) {
  if (channel <= 0) return nullptr;
  ChannelSlot& slot = slots_[(channel - 1) % kSourceCount];
  if (slot.channel != channel || slot.source == 0 || !IsLive(slot)) return nullptr;
  return &slot;
}

ChannelSlot* ChannelPool::Begin() {
  if (count_ == 0) return nullptr;
  ChannelSlot* chosen = nullptr;
  for (int i = 0; i < count_ && chosen == nullptr; ++i)
    if (!IsLive(slots_[i])) chosen = &slots_[i];
  if (chosen == nullptr) {
    chosen = &slots_[0];
    for (int i = 1; i < count_; ++i)
      if (slots_[i].channel < chosen->channel) chosen = &slots_[i];
  }
  int64_t channel = next_serial_ * kSourceCount + (chosen - slots_) + 1;
  if (channel > INT_MAX) return nullptr;
  ++next_serial_;
  alSourceStop(chosen->source);
  alSourcei(chosen->source, AL_BUFFER, 0);
  chosen->channel = static_cast<int>(channel);
  return chosen;
}

void ChannelPool::Release(int sample) {
  for (int i = 0; i < count_; ++i) {
    ChannelSlot& slot = slots_[i];
    if (slot.sample == 0 || (sample != 0 && slot.sample != sample)) continue;
    alSourceStop(slot.source);
    alSourcei(slot.source, AL_BUFFER, 0);
    slot.sample = 0;
  }
}

}  // namespace paudio
