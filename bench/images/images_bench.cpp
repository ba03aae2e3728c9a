// Load-time costs: decoding and resampling textures, and drawing a font atlas.
#include <benchmark/benchmark.h>

#include <stb_image_write.h>

#include <cstring>
#include <vector>

#include "platform/fonts/fonts.h"
#include "platform/gpukit/image.h"

namespace {

std::vector<std::uint8_t> Png(int w, int h) {
  std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = std::uint8_t(i * 7 + (i >> 10));
  std::vector<std::uint8_t> out;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto* v = static_cast<std::vector<std::uint8_t>*>(context);
        v->insert(v->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
      },
      &out, w, h, 4, rgba.data(), w * 4);
  return out;
}

// A 1000 x 1000 file becomes 1024 x 1024 with its full mip chain, as model textures load.
void BM_LoadTextureDefaultOptions(benchmark::State& state) {
  const auto file = Png(1000, 1000);
  pgpukit::Image img;
  for (auto _ : state) {
    pgpukit::LoadTextureFromMemory(file.data(), file.size(), pgpukit::LoadOptions{}, &img);
    benchmark::DoNotOptimize(img.Surfaces.data());
  }
}
BENCHMARK(BM_LoadTextureDefaultOptions)->Unit(benchmark::kMillisecond);

// The same size kept, one level: decoding alone.
void BM_LoadTextureExact(benchmark::State& state) {
  const auto file = Png(1024, 1024);
  pgpukit::LoadOptions o;
  o.Width = o.Height = pgpu::D3DX_DEFAULT_NONPOW2;
  o.MipLevels = 1;
  pgpukit::Image img;
  for (auto _ : state) {
    pgpukit::LoadTextureFromMemory(file.data(), file.size(), o, &img);
    benchmark::DoNotOptimize(img.Surfaces.data());
  }
}
BENCHMARK(BM_LoadTextureExact)->Unit(benchmark::kMillisecond);

// A DXT1 level decoded for a lock or a conversion.
void BM_DecodeDxt1(benchmark::State& state) {
  const std::uint32_t w = 1024, h = 1024;
  std::vector<std::uint8_t> blocks(std::size_t(w / 4) * (h / 4) * 8);
  for (std::size_t i = 0; i < blocks.size(); ++i) blocks[i] = std::uint8_t(i * 31);
  std::vector<std::uint32_t> argb(std::size_t(w) * h);
  for (auto _ : state) {
    pgpukit::DecodeToArgb(pgpu::D3DFMT_DXT1, blocks.data(), blocks.size(), w / 4 * 8, w, h, argb.data());
    benchmark::DoNotOptimize(argb.data());
  }
}
BENCHMARK(BM_DecodeDxt1)->Unit(benchmark::kMillisecond);

// The atlas of a 12-point font: 255 glyphs drawn into a 512 x 512 DIB.
void BM_DrawFontAtlas(benchmark::State& state) {
  auto font = pfonts::CreateFont(-pfonts::MulDiv(12, 96, 72), 0, 0, 0, pfonts::FW_NORMAL, 0, 0, 0,
                                 pfonts::OEM_CHARSET, 0, 0, pfonts::ANTIALIASED_QUALITY, pfonts::VARIABLE_PITCH, "Arial");
  for (auto _ : state) {
    pfonts::DibSection dib(512, 512);
    pfonts::DeviceContext dc;
    dc.SelectBitmap(&dib);
    dc.SetBkColor(0);
    dc.SelectFont(font.get());
    dc.SetTextColor(0xFFFFFF);
    int x = 0, y = 0;
    for (int c = 0; c < 255; ++c) {
      const char byte = char(c);
      pfonts::SIZE size;
      dc.GetTextExtentPoint32(&byte, 1, &size);
      if (x + size.cx + 1 > 512) x = 0, y += size.cy + 1;
      dc.ExtTextOut(x, y, pfonts::ETO_OPAQUE, nullptr, &byte, 1, nullptr);
      x += size.cx + 7;
    }
    benchmark::DoNotOptimize(dib.Bits());
  }
}
BENCHMARK(BM_DrawFontAtlas)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
