#include "engine/skeletal/skin_workers.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace pelm {
namespace {

// More threads than this gain nothing on the vertices of one frame: the draws that follow
// upload them on one thread anyway.
constexpr int kMostThreads = 8;

class Workers {
 public:
  Workers() {
    const unsigned cores = std::thread::hardware_concurrency();
    wanted_ = std::clamp(static_cast<int>(cores), 1, kMostThreads) - 1;
    owner_ = getpid();
  }

  int Threads() const { return 1 + (getpid() == owner_ ? wanted_ : 0); }

  void Run(std::size_t count, SkinTask task, void* context) {
    if (count == 0) return;
    if (count == 1 || getpid() != owner_ || wanted_ == 0) {
      for (std::size_t i = 0; i < count; ++i) task(context, i);
      return;
    }
    Start();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      task_ = task;
      context_ = context;
      count_ = count;
      next_.store(0, std::memory_order_relaxed);
      busy_ = started_;
      ++generation_;
    }
    wake_.notify_all();
    Work();
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return busy_ == 0; });
  }

 private:
  void Start() {
    if (started_ == wanted_) return;
    while (started_ < wanted_) {
      try {
        std::thread worker([this] { Loop(); });
        worker.detach();  // they live as long as the process; nothing of theirs is freed
      } catch (const std::system_error&) {
        wanted_ = started_;  // the system gives no more threads: those there are do the work
        break;
      }
      ++started_;
    }
  }

  // Takes tasks until none is left.
  void Work() {
    for (std::size_t i = next_.fetch_add(1, std::memory_order_relaxed); i < count_;
         i = next_.fetch_add(1, std::memory_order_relaxed))
      task_(context_, i);
  }

  void Loop() {
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
      wake_.wait(lock, [&] { return generation_ != seen; });
      seen = generation_;
      lock.unlock();
      Work();
      lock.lock();
      if (--busy_ == 0) done_.notify_one();
    }
  }

  int wanted_ = 0;
  int started_ = 0;
  pid_t owner_ = 0;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::uint64_t generation_ = 0;
  int busy_ = 0;
  SkinTask task_ = nullptr;
  void* context_ = nullptr;
  std::size_t count_ = 0;
  std::atomic<std::size_t> next_{0};
};

// Never destroyed: a thread waiting on it at exit is ended with the process.
Workers& TheWorkers() {
  static Workers* workers = new Workers;
  return *workers;
}

}  // namespace

void RunSkinTasks(std::size_t count, SkinTask task, void* context) { TheWorkers().Run(count, task, context); }

int SkinThreadCount() { return TheWorkers().Threads(); }

}  // namespace pelm
