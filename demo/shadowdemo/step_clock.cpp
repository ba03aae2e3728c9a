#include "demo/shadowdemo/step_clock.h"

#include <chrono>

namespace demo {
namespace {
const auto ProgramStart = std::chrono::steady_clock::now();
}  // namespace

std::uint32_t ProgramMilliseconds() {
  auto since = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - ProgramStart);
  return static_cast<std::uint32_t>(since.count());  // wraps, as the differences expect
}

}  // namespace demo
