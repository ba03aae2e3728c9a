// The device the channels play into: the system's default audio output, or, when there is
// none, a silent one that still runs in real time so that plays end when they should.
#pragma once

#include <AL/alc.h>

#include <atomic>
#include <thread>
#include <vector>

namespace paudio {

class OutputDevice {
 public:
  // Opens the device without its context (the mixer, by far the larger part): the default
  // output, else the silent one. False only when not even the silent device can be made.
  bool Reserve();
  // Reserves the device if need be and makes its context current. False only when not even
  // the silent device can be made.
  bool Open();
  void Close();
  bool IsReserved() const { return device_ != nullptr; }
  bool IsOpen() const { return context_ != nullptr; }
  // Seconds mixed since the device was opened; below 0 when closed.
  double MixedSeconds() const;

 private:
  bool OpenDefault();
  bool OpenSilent();
  void RenderSilently();

  ALCdevice* device_ = nullptr;
  bool silent_ = false;  // device_ is the loopback device the silent output mixes
  ALCcontext* context_ = nullptr;
  std::thread renderer_;
  std::atomic<bool> rendering_{false};
  std::vector<float> scratch_;
};

}  // namespace paudio
