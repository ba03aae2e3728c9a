// Any bytes as a DDS file (the "DDS " signature is put in front): the reader and the 2D, cube
// and volume loaders either fail or give surfaces that hold what they say.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gpukit/dds.h"
#include "platform/gpukit/image.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

void CheckImage(const pgpukit::Image& img) {
  Require(img.Surfaces.size() == std::size_t{img.Faces} * img.Levels);
  for (const pgpukit::ImageSurface& s : img.Surfaces) {
    const std::uint64_t rows = pgpukit::RowCountOf(img.Format, s.Height);
    Require(s.Bytes.size() >= rows * s.RowPitch * s.Depth);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> file(4 + size);
  std::memcpy(file.data(), "DDS ", 4);
  if (size) std::memcpy(file.data() + 4, data, size);
  if (size >= 4 && std::memcmp(data, "DDS ", 4) == 0) file.assign(data, data + size);  // seeds are whole files
  pgpukit::Image img;
  pgpu::D3DFORMAT format;
  if (!pgpu::Failed(pgpukit::ReadDds(file.data(), file.size(), &img, &format))) {
    CheckImage(img);
    pgpukit::LoadOptions o;
    o.Width = o.Height = o.Depth = pgpu::D3DX_FROM_FILE;
    o.MipLevels = pgpu::D3DX_FROM_FILE;
    const bool small = std::uint64_t{img.Width} * img.Height * img.Depth <= 64 * 64 * 64;
    pgpukit::Image loaded;
    if (!pgpu::Failed(pgpukit::LoadTextureFromMemory(file.data(), file.size(), o, &loaded))) CheckImage(loaded);
    if (small && !pgpu::Failed(pgpukit::LoadCubeTextureFromMemory(file.data(), file.size(), o, &loaded)))
      CheckImage(loaded);
    if (small && !pgpu::Failed(pgpukit::LoadVolumeTextureFromMemory(file.data(), file.size(), o, &loaded)))
      CheckImage(loaded);
  }
  return 0;
}
