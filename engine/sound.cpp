#include "engine/sound.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/frame/report.h"
#include "platform/files/files.h"

namespace pelm {

namespace {
constexpr std::size_t kMaxFileName = 255;
}  // namespace

int LoadSampleFile(const char* file_name) {
  if (file_name == nullptr || std::strlen(file_name) > kMaxFileName) return -1;
  std::string path = pfiles::ResolvePath(file_name);
  return paudio::Sample_LoadFile(path.c_str(), 1, nullptr);
}

void Sound::LoadSound(const char* file_name, unsigned char loop_flag) {
  sample = LoadSampleFile(file_name);
  Check(sample >= 0, "Can't load sound from file!");
  loop = loop_flag;
  is_3d = 0;
  frequency = paudio::Sample_GetFileFrequency(sample);
  volume = 1.0f;
  pan = 0.0f;
}

void Sound::Load3DSound(const char* file_name, unsigned char loop_flag) {
  sample = LoadSampleFile(file_name);
  Check(sample >= 0, "Can't load 3D sound from file!");
  loop = loop_flag;
  is_3d = 1;
  position = {0, 0, 0};
  frequency = paudio::Sample_GetFileFrequency(sample);
  volume = 1.0f;
  pan = 0.0f;
}

int Sound::Play() {
  // A paused channel is the host's to resume or stop; only a playing one is cut off.
  if (paudio::Channel_Status(channel) == paudio::kPlaying) paudio::Channel_Stop(channel);
  channel = is_3d ? paudio::Sample_Play3D(sample, loop, 0, 1, &position, nullptr)
                  : paudio::Sample_Play(sample, loop, 0, 1);
  if (channel <= 0) return channel = 0;  // the library's failure is no channel
  paudio::Channel_SetFrequency(channel, frequency);
  paudio::Channel_SetVolume(channel, LibraryVolume(volume));
  if (!is_3d) paudio::Channel_SetPan(channel, LibraryPan(pan));
  return channel;
}

namespace {
struct MusicPlay {
  int sample, channel;
};
std::vector<MusicPlay> MusicPlays;
}  // namespace

int PlayMusic(int sample) {
  std::erase_if(MusicPlays, [](const MusicPlay& m) {
    if (paudio::Channel_Status(m.channel) != paudio::kNone) return false;
    paudio::Sample_Unload(m.sample);
    return true;
  });
  const int channel = paudio::Sample_Play(sample, 1, 0, 1);
  if (channel <= 0) {
    paudio::Sample_Unload(sample);
    return 0;
  }
  MusicPlays.push_back({sample, channel});
  return channel;
}

}  // namespace pelm
