// S3TC blocks decoded by the device itself (for GLs without the extension), checked against
// values worked out from the block layout by hand, and against the GL's own decoder.
#include "gpu_fixture.h"
#include "platform/gpu/dxt.h"

namespace pgpu::testing {
namespace {

TEST(DxtDecodeTest, BlocksDecodeByTheirLayout) {
  struct Case {
    const char* what;
    D3DFORMAT format;
    std::vector<std::uint8_t> block;
    int texel;  // index 0..15, row by row
    std::uint32_t argb;
  };
  // Colour half used below: c0 red 0xF800, c1 blue 0x001F, row 0 indices 0 1 2 3 (0xE4).
  const std::vector<std::uint8_t> four = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x00, 0x00, 0x00};
  // c0 < c1 (blue first): three colours and transparent black.
  const std::vector<std::uint8_t> three = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0x00, 0x00, 0x00};
  auto with_alpha = [&](std::vector<std::uint8_t> alpha) {
    alpha.insert(alpha.end(), four.begin(), four.end());
    return alpha;
  };
  const Case cases[] = {
      {"dxt1 colour 0", D3DFMT_DXT1, four, 0, 0xFFFF0000},
      {"dxt1 colour 1", D3DFMT_DXT1, four, 1, 0xFF0000FF},
      {"dxt1 two thirds", D3DFMT_DXT1, four, 2, 0xFFAA0055},
      {"dxt1 one third", D3DFMT_DXT1, four, 3, 0xFF5500AA},
      {"dxt1 half", D3DFMT_DXT1, three, 2, 0xFF7F007F},
      {"dxt1 transparent", D3DFMT_DXT1, three, 3, 0x00000000},
      {"dxt1 second row", D3DFMT_DXT1, four, 5, 0xFFFF0000},
      // Explicit alpha: texel 1 takes the high nibble of byte 0 (0xA -> 0xAA).
      {"dxt3 alpha", D3DFMT_DXT3, with_alpha({0x5A, 0, 0, 0, 0, 0, 0, 0}), 1, 0x550000FF},
      {"dxt3 alpha low nibble", D3DFMT_DXT3, with_alpha({0x5A, 0, 0, 0, 0, 0, 0, 0}), 0, 0xAAFF0000},
      // Interpolated alpha: a0 200 > a1 100; texel 0 index 2 = (6*200 + 100)/7 = 185, texel 1
      // index 1 = 100.
      {"dxt5 interpolated", D3DFMT_DXT5, with_alpha({200, 100, 0x0A, 0, 0, 0, 0, 0}), 0, 0xB9FF0000},
      {"dxt5 endpoint", D3DFMT_DXT5, with_alpha({200, 100, 0x0A, 0, 0, 0, 0, 0}), 1, 0x640000FF},
      // a0 <= a1: index 6 is 0 and 7 is 255; texel 0 index 7.
      {"dxt5 opaque code", D3DFMT_DXT5, with_alpha({10, 20, 0x07, 0, 0, 0, 0, 0}), 0, 0xFFFF0000},
  };
  for (const Case& c : cases) {
    std::uint32_t out[16] = {};
    ASSERT_TRUE(DecodeDxt(c.format, c.block.data(), 4, 4, out)) << c.what;
    EXPECT_EQ(out[c.texel], c.argb) << c.what << std::hex << " got 0x" << out[c.texel];
  }
  std::uint32_t out[16];
  EXPECT_FALSE(DecodeDxt(D3DFMT_A8R8G8B8, four.data(), 4, 4, out));
}

// A 8 x 8 texture of four varied blocks of each format, drawn point-sampled over the back buffer.
class DxtDrawTest : public DeviceTest {
 protected:
  void SetUp() override {}
  std::vector<std::uint32_t> DrawAll(bool decode) {
    decode_compressed_ = decode;
    Open(D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE);
    std::vector<std::uint32_t> all;
    for (D3DFORMAT format : {D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5}) {
      Texture* t = nullptr;
      EXPECT_EQ(device_->CreateTexture(8, 8, 1, 0, format, D3DPOOL_MANAGED, &t), D3D_OK);
      D3DLOCKED_RECT lr{};
      EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
      const int bytes = format == D3DFMT_DXT1 ? 8 : 16;
      for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 2 * bytes; ++i)
          static_cast<std::uint8_t*>(lr.pBits)[row * lr.Pitch + i] = static_cast<std::uint8_t>(i * 37 + row * 91 + 11);
      t->UnlockRect(0);
      device_->SetTexture(0, t);
      device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
      device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
      const TexturedVertex quad[4] = {{0, 0, 0.5f, 1, ~0u, 0, 0}, {kWidth, 0, 0.5f, 1, ~0u, 1, 0},
                                      {0, kHeight, 0.5f, 1, ~0u, 0, 1}, {kWidth, kHeight, 0.5f, 1, ~0u, 1, 1}};
      device_->SetFVF(kTexturedFvf);
      device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexturedVertex));
      const auto pixels = BackBuffer();
      all.insert(all.end(), pixels.begin(), pixels.end());
      device_->SetTexture(0, nullptr);
      t->Release();
    }
    Close();
    return all;
  }
};

TEST_F(DxtDrawTest, OwnDecoderMatchesTheGL) {
  const auto by_gl = DrawAll(false);
  const auto by_cpu = DrawAll(true);
  ASSERT_EQ(by_gl.size(), by_cpu.size());
  int worst = 0;
  for (std::size_t i = 0; i < by_gl.size(); ++i)
    for (int shift = 0; shift < 32; shift += 8)
      worst = std::max(worst, std::abs(Channel(by_gl[i], shift) - Channel(by_cpu[i], shift)));
  // Decoders may round the interpolated entries differently by a step.
  EXPECT_LE(worst, 2);
}

}  // namespace
}  // namespace pgpu::testing
