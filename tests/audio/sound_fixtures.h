// Sound files written for the tests with libsndfile, into a folder of this test process.
#pragma once

#include <functional>
#include <string>

namespace audio_test {

// The folder, made on first use and removed when the process ends.
const std::string& ScratchDirectory();

// Writes `seconds` of sound; value(channel, time in seconds) gives each sample.
// `format` is a libsndfile major|minor format.
std::string WriteSoundFile(const std::string& name, int format, int rate, int channels,
                           double seconds, const std::function<float(int, double)>& value);

// A mono 16-bit WAV sine of amplitude 0.5.
std::string WriteTone(const std::string& name, double hertz, double seconds, int rate = 48000);

}  // namespace audio_test
