// What the sound exports report for handles and files they cannot use.
#include "sound/sound_fixture.h"

#include <filesystem>
#include <fstream>
#include <functional>

namespace sound_test {
namespace {

struct Report {
  const char* function;
  const char* message;
  std::function<void()> call;
};

// The report names the function and the message, in this order.
std::string Pattern(const Report& r) {
  return std::string("Function: +") + r.function + "\\(\\)\nError message:\n" + r.message;
}

TEST_F(SoundTest, BadHandlesAreReported) {
  const Report reports[] = {
      {"pFreeSound", "Sound does not exists!", [] { pFreeSound(0); }},
      {"pLoopSound", "Sound does not exists!", [] { pLoopSound(0); }},
      {"pSoundPitch", "Sound does not exists!", [] { pSoundPitch(0, 50); }},
      {"pSoundVolume", "Sound does not exists!", [] { pSoundVolume(0, 1); }},
      {"pSoundPan", "Sound does not exists!", [] { pSoundPan(0, 0); }},
      {"pPlaySound", "Sound does not exists!", [] { pPlaySound(0); }},
      {"pEmitSound", "Entity does not exists!", [] { pEmitSound(0, 0); }},
      {"pEmitSound", "Sound does not exists!", [] { pEmitSound(0, pCreatePivot(0)); }},
      {"pStopChannel", "Channel does not exists!", [] { pStopChannel(0); }},
      {"pPauseChannel", "Channel does not exists!", [] { pPauseChannel(0); }},
      {"pResumeChannel", "Channel does not exists!", [] { pResumeChannel(0); }},
      {"pChannelPitch", "Channel does not exists!", [] { pChannelPitch(0, 1000); }},
      {"pChannelVolume", "Channel does not exists!", [] { pChannelVolume(0, 1); }},
      {"pChannelPan", "Channel does not exists!", [] { pChannelPan(0, 0); }},
      {"pChannelPlaying", "Channel does not exists!", [] { pChannelPlaying(0); }},
  };
  for (const Report& r : reports) EXPECT_EXIT(r.call(), testing::ExitedWithCode(1), Pattern(r)) << r.function;
}

TEST_F(SoundTest, FreeingASoundTwiceIsReported) {
  PHandle sound = pLoadSound(Tone("a.wav", 440, 0.1).c_str());
  PHandle kept = pLoadSound(Tone("b.wav", 440, 0.1).c_str());
  FreeSound(sound);
  EXPECT_EQ(pelm::SoundList.Size(), 1u);
  EXPECT_EQ(pelm::SoundList[0], reinterpret_cast<pelm::Sound*>(kept));
  EXPECT_EXIT(pFreeSound(sound), testing::ExitedWithCode(1),
              Pattern({"pFreeSound", "Sound does not exists!", {}}));
}

// A file name of 256 characters or more is refused as unloadable, never cut short, even when
// the file exists.
TEST_F(SoundTest, FilesThatCannotBeLoadedAreReported) {
  auto name_of_length = [](std::size_t length) {
    std::string folder = audio_test::ScratchDirectory() + "/";
    const std::string file = "/t.wav";
    folder.append(length - folder.size() - file.size(), 'd');
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(Tone("t.wav", 440, 0.1), folder + file,
                               std::filesystem::copy_options::overwrite_existing);
    return folder + file;
  };
  std::string longest = name_of_length(255), too_long = name_of_length(256);
  EXPECT_GT(pLoadSound(longest.c_str()), 0u);
  EXPECT_GT(pPlayMusic(longest.c_str()), 0);
  std::string missing = audio_test::ScratchDirectory() + "/missing.wav";
  std::string not_sound = audio_test::ScratchDirectory() + "/text.wav";
  std::ofstream(not_sound) << "not a sound";

  const Report reports[] = {
      {"Sound::LoadSound", "Can't load sound from file!", [&] { pLoadSound(missing.c_str()); }},
      {"Sound::LoadSound", "Can't load sound from file!", [&] { pLoadSound(not_sound.c_str()); }},
      {"Sound::LoadSound", "Can't load sound from file!", [&] { pLoadSound(too_long.c_str()); }},
      {"Sound::Load3DSound", "Can't load 3D sound from file!", [&] { pLoad3DSound(missing.c_str()); }},
      {"Sound::Load3DSound", "Can't load 3D sound from file!", [&] { pLoad3DSound(too_long.c_str()); }},
      {"pPlayMusic", "Can't load sound from file!", [&] { pPlayMusic(missing.c_str()); }},
      {"pPlayMusic", "Can't load sound from file!", [&] { pPlayMusic(too_long.c_str()); }},
  };
  for (const Report& r : reports) EXPECT_EXIT(r.call(), testing::ExitedWithCode(1), Pattern(r)) << r.function;
}

}  // namespace
}  // namespace sound_test
