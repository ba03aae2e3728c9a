// The channels: a fixed set of OpenAL sources, made once at Init and reused by every play.
//
// A channel id names one play on one source: id = serial * kSourceCount + source index + 1,
// with a serial that grows with every play. So the source of an id is found without a search,
// and an id whose source has moved on to a later play no longer matches it.
#pragma once

#include <AL/al.h>

#include <cstdint>

namespace paudio {

struct ChannelSlot {
  ALuint source = 0;
  int channel = 0;  // the id of the source's latest play; 0 before the first
  int sample = 0;
  int file_frequency = 0;
  bool is_3d = false;
};

class ChannelPool {
 public:
  static constexpr int kSourceCount = 64;

  // Makes up to kSourceCount sources; false when not even one can be made.
  bool Create();
  void Destroy();

  // The slot of a channel that is playing or paused; null for 0, unknown and ended channels.
  ChannelSlot* Find(int channel);
  // The slot for a new play, given a fresh channel id: a source whose play ended, or else
  // the source of the oldest play, stopped. Null once the ids run out.
  ChannelSlot* Begin();
  // Stops the plays of `sample` (all plays for 0) and lets go of their buffers.
  void Release(int sample);

  template <class Visit>
  void ForEachLive(Visit visit) {
    for (int i = 0; i < count_; ++i)
      if (IsLive(slots_[i])) visit(slots_[i]);
  }

  static int Status(const ChannelSlot& slot);

 private:
  static bool IsLive(const ChannelSlot& slot) { return Status(slot) != 0; }

  ChannelSlot slots_[kSourceCount];
  int count_ = 0;
  int64_t next_serial_ = 0;  // kept through Destroy: ids are never reused
};

}  // namespace paudio
