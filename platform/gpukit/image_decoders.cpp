#include "platform/gpukit/image_decoders.h"

namespace pgpukit {

bool DecodedSizeAllowed(std::uint64_t width, std::uint64_t height, std::size_t file_size,
                        std::uint64_t max_ratio) {
  constexpr std::uint64_t kAlwaysAllowed = 16u << 20;
  const std::uint64_t bytes = width * height * 4;  // both at most 2^14 where it matters
  if (width > kMaxImageEdge || height > kMaxImageEdge) return false;
  return bytes <= kAlwaysAllowed || bytes / max_ratio <= file_size;
}

std::uint32_t UnitFloatToByte(float v) {
  v = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;  // NaN fails both tests and reads as 0
  return static_cast<std::uint32_t>(v * 255.0f + 0.5f);
}

}  // namespace pgpukit
