// Any bytes as an image file: the header read and the load either fail or give surfaces whose
// sizes hold what they say, with no crash, hang or sanitizer finding.
#include <cstdlib>

#include "platform/gpukit/image.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

void CheckImage(const pgpukit::Image& img) {
  Require(img.Surfaces.size() == std::size_t{img.Faces} * img.Levels);
  for (const pgpukit::ImageSurface& s : img.Surfaces) {
    const std::uint64_t rows = pgpukit::RowCountOf(img.Format, s.Height);
    Require(s.RowPitch >= pgpukit::RowPitchOf(img.Format, s.Width));
    Require(s.Bytes.size() >= rows * s.RowPitch * s.Depth);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pgpukit::D3DXIMAGE_INFO info;
  const bool header = !pgpu::Failed(pgpukit::GetImageInfoFromMemory(data, size, &info));
  pgpukit::LoadOptions exact;
  exact.Width = exact.Height = pgpu::D3DX_DEFAULT_NONPOW2;
  exact.MipLevels = 1;
  pgpukit::Image img;
  if (!pgpu::Failed(pgpukit::LoadTextureFromMemory(data, size, exact, &img))) {
    Require(header);
    CheckImage(img);
    // The engine's own options (sizes rounded up, a full chain, a colour key) on small images.
    if (std::uint64_t{info.Width} * info.Height <= 256 * 256) {
      pgpukit::LoadOptions engine;
      engine.ColorKey = 0xFF000000u;
      Require(!pgpu::Failed(pgpukit::LoadTextureFromMemory(data, size, engine, &img)));
      CheckImage(img);
    }
  }
  return 0;
}
