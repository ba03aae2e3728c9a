// The per-frame and per-play costs of the sound library, on OpenAL Soft's null device, with
// the heap allocations each call makes (counted through operator new).
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/audio/audio.h"

namespace {

std::atomic<long> allocations{0};

}  // namespace

// GCC takes the replaced pair for a mismatch once it inlines them into the library's code.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

std::string WriteTone() {
  std::string path = "/tmp/pelm-audio-bench-" + std::to_string(getpid()) + ".wav";
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  std::vector<float> data(44100);
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = 0.5f * std::sin(2 * 3.14159265f * 440 * i / 44100);
  sf_writef_float(file, data.data(), static_cast<sf_count_t>(data.size()));
  sf_close(file);
  return path;
}

// One open library for the whole run, with one sample loaded.
struct Library {
  int sample = -1;
  Library() {
    setenv("ALSOFT_DRIVERS", "null", 0);
    paudio::Init(nullptr);
    std::string path = WriteTone();
    sample = paudio::Sample_LoadFile(path.c_str(), 1, nullptr);
    unlink(path.c_str());
  }
  ~Library() { paudio::Free(); }
};

Library& Open() {
  static Library library;
  return library;
}

template <class Body>
void Measure(benchmark::State& state, Body body) {
  long before = allocations.load();
  for (auto _ : state) body();
  state.counters["allocs/call"] = benchmark::Counter(
      static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations()));
}

void PlayAndStop2D(benchmark::State& state) {
  int sample = Open().sample;
  Measure(state, [&] {
    int channel = paudio::Sample_Play(sample, 0, 0, 1);
    paudio::Channel_SetFrequency(channel, 44100);
    paudio::Channel_SetVolume(channel, 80);
    paudio::Channel_SetPan(channel, 30);
    paudio::Channel_Stop(channel);
  });
}
BENCHMARK(PlayAndStop2D);

// Every source busy: each play makes room by stopping the oldest.
void PlayWithEveryChannelBusy(benchmark::State& state) {
  int sample = Open().sample;
  for (int i = 0; i < 64; ++i) paudio::Sample_Play(sample, 1, 0, 1);
  if (paudio::Sample_Play(sample, 1, 0, 1) <= 0) state.SkipWithError("no play");
  Measure(state, [&] { benchmark::DoNotOptimize(paudio::Sample_Play(sample, 1, 0, 1)); });
}

void ChannelCalls(benchmark::State& state) {
  int sample = Open().sample;
  int channel = paudio::Sample_Play3D(sample, 1, 0, 1, nullptr, nullptr);
  paudio::Vector at{1, 2, 3};
  Measure(state, [&] {
    benchmark::DoNotOptimize(paudio::Channel_Status(channel));
    paudio::Channel_Set3DPosition(channel, &at);
  });
  paudio::Channel_Stop(channel);
}
BENCHMARK(ChannelCalls);

// What the engine sends every frame once it has a listener.
void ListenerEachFrame(benchmark::State& state) {
  Open();
  paudio::Vector position{1, 2, 3};
  Measure(state, [&] {
    position.x += 0.001f;
    paudio::Listener_SetParameters(&position, nullptr, nullptr, nullptr);
  });
}
BENCHMARK(ListenerEachFrame);
BENCHMARK(PlayWithEveryChannelBusy);

}  // namespace

BENCHMARK_MAIN();
