#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alext.h>

#include <chrono>

#include "platform/audio/output_device.h"
#include "platform/audio/output_probe.h"

namespace paudio {
namespace {

// The silent device mixes in steps of 10 ms, like a sound card's period.
constexpr int kSilentFrequency = 44100;
constexpr int kSilentStepFrames = kSilentFrequency / 100;
constexpr int kSilentChannels = 2;

}  // namespace

bool OutputDevice::Reserve() {
  if (IsReserved()) return true;
  ChooseBackend();
  device_ = alcOpenDevice(nullptr);
  silent_ = false;
  if (device_ != nullptr) return true;
  if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) return false;
  device_ = alcLoopbackOpenDeviceSOFT(nullptr);
  silent_ = device_ != nullptr;
  return device_ != nullptr;
}

bool OutputDevice::Open() {
  if (IsOpen()) return true;
  if (!Reserve()) return false;
  if (silent_ ? OpenSilent() : OpenDefault()) return true;
  // The default output took no context: the silent one stands in.
  Close();
  if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") == ALC_TRUE) {
    device_ = alcLoopbackOpenDeviceSOFT(nullptr);
    silent_ = device_ != nullptr;
    if (device_ != nullptr && OpenSilent()) return true;
  }
  Close();
  return false;
}

bool OutputDevice::OpenDefault() {
  context_ = alcCreateContext(device_, nullptr);
  return context_ != nullptr && alcMakeContextCurrent(context_) == ALC_TRUE;
}

// OpenAL Soft's loopback device mixes only when asked to; a thread asks at the pace of a real
// device and throws the mix away.
bool OutputDevice::OpenSilent() {
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                               ALC_STEREO_SOFT,  //
                               ALC_FORMAT_TYPE_SOFT,
                               ALC_FLOAT_SOFT,  //
                               ALC_FREQUENCY,
                               kSilentFrequency,  //
                               0};
  context_ = alcCreateContext(device_, attributes);
  if (context_ == nullptr || alcMakeContextCurrent(context_) != ALC_TRUE) return false;
  scratch_.assign(static_cast<size_t>(kSilentStepFrames * kSilentChannels), 0.0f);
  rendering_ = true;
  renderer_ = std::thread(&OutputDevice::RenderSilently, this);
  return true;
}

void OutputDevice::RenderSilently() {
  using Clock = std::chrono::steady_clock;
  constexpr auto kStep = std::chrono::microseconds(1000000LL * kSilentStepFrames / kSilentFrequency);
  auto next = Clock::now();
  while (rendering_.load()) {
    alcRenderSamplesSOFT(device_, scratch_.data(), kSilentStepFrames);
    next += kStep;
    std::this_thread::sleep_until(next);
  }
}

double OutputDevice::MixedSeconds() const {
  if (!IsOpen()) return -1;
  ALCint64SOFT nanoseconds = 0;
  alcGetInteger64vSOFT(device_, ALC_DEVICE_CLOCK_SOFT, 1, &nanoseconds);
  return static_cast<double>(nanoseconds) / 1e9;
}

void OutputDevice::Close() {
  if (rendering_.exchange(false)) renderer_.join();
  if (context_ != nullptr) {
    if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    context_ = nullptr;
  }
  if (device_ != nullptr) {
    alcCloseDevice(device_);
    device_ = nullptr;
  }
  scratch_ = {};
}

}  // namespace paudio
