// Textures, surfaces and buffers: locks, copies, targets, and what draws read from them.
#include <cmath>

#include "gpu_fixture.h"

namespace pgpu::testing {
namespace {

class ResourceTest : public DeviceTest {
 protected:
  Surface* MakeTarget(int w, int h, D3DFORMAT format = D3DFMT_A8R8G8B8) {
    Surface* s = nullptr;
    EXPECT_EQ(device_->CreateRenderTarget(static_cast<DWORD>(w), static_cast<DWORD>(h), format, D3DMULTISAMPLE_NONE,
                                          0, 1, &s),
              D3D_OK);
    return s;
  }
  void UseBackBuffer() {
    Surface* back = nullptr;
    device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    device_->SetRenderTarget(0, back);
    back->Release();
  }
  // Fills a lockable surface with ARGB rows.
  static void Fill(Surface* s, const std::vector<std::uint32_t>& argb, int w, int h) {
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(s->LockRect(&lr, nullptr, 0), D3D_OK);
    for (int y = 0; y < h; ++y)
      std::memcpy(static_cast<std::uint8_t*>(lr.pBits) + y * lr.Pitch, argb.data() + y * w, 4 * static_cast<std::size_t>(w));
    ASSERT_EQ(s->UnlockRect(), D3D_OK);
  }
  // Draws texture stage 0 alone (SELECTARG1) over the whole back buffer.
  void DrawTexture(BaseTexture* texture) {
    device_->SetTexture(0, texture);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    const TexturedVertex quad[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0}, {kWidth, 0, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                                    {0, kHeight, 0.5f, 1, 0xFFFFFFFF, 0, 1}, {kWidth, kHeight, 0.5f, 1, 0xFFFFFFFF, 1, 1}};
    device_->SetFVF(kTexturedFvf);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexturedVertex)), D3D_OK);
    device_->SetTexture(0, nullptr);
  }
};

TEST_F(ResourceTest, CreationChecksSizesFormatsAndPools) {
  D3DCAPS9 caps{};
  device_->GetDeviceCaps(&caps);
  struct Case {
    DWORD w, h, usage;
    D3DFORMAT format;
    D3DPOOL pool;
    bool ok;
  };
  const Case cases[] = {
      {64, 64, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, true},
      {64, 64, D3DUSAGE_RENDERTARGET, D3DFMT_R32F, D3DPOOL_DEFAULT, true},
      {0, 64, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false},
      {caps.MaxTextureWidth + 1, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false},
      {4, 4, 0, static_cast<D3DFORMAT>(12345), D3DPOOL_MANAGED, false},
      {4, 4, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false},
      {4, 4, 0, D3DFMT_D24S8, D3DPOOL_MANAGED, false},
  };
  for (const Case& c : cases) {
    Texture* t = reinterpret_cast<Texture*>(1);
    const HRESULT hr = device_->CreateTexture(c.w, c.h, 1, c.usage, c.format, c.pool, &t);
    EXPECT_EQ(Succeeded(hr), c.ok) << c.w << "x" << c.h << " format " << c.format;
    if (Succeeded(hr)) t->Release();
    else EXPECT_EQ(t, nullptr);
  }
  // A full chain halves to 1 x 1.
  Texture* t = nullptr;
  ASSERT_EQ(device_->CreateTexture(64, 16, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
  EXPECT_EQ(t->GetLevelCount(), 7u);
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(t->GetLevelDesc(3, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, 8u);
  EXPECT_EQ(desc.Height, 2u);
  EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(t->GetLevelDesc(7, &desc), D3DERR_INVALIDCALL);
  t->Release();
  EXPECT_EQ(device_->CreateTexture(4, 4, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3DERR_INVALIDCALL);
}

TEST_F(ResourceTest, TextureLocksRoundTripAndReachGL) {
  Texture* t = nullptr;
  ASSERT_EQ(device_->CreateTexture(8, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
  EXPECT_EQ(lr.Pitch, 32);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      const std::uint32_t argb = 0x80000000u | static_cast<std::uint32_t>(y << 16 | x << 8 | (x ^ y));
      std::memcpy(static_cast<std::uint8_t*>(lr.pBits) + y * lr.Pitch + 4 * x, &argb, 4);
    }
  EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
  ASSERT_EQ(t->UnlockRect(0), D3D_OK);
  EXPECT_EQ(t->UnlockRect(0), D3DERR_INVALIDCALL);
  // A rectangle lock points at its top-left texel, which holds what was written.
  const RECT r{3, 2, 5, 4};
  ASSERT_EQ(t->LockRect(0, &lr, &r, 0), D3D_OK);
  std::uint32_t texel;
  std::memcpy(&texel, lr.pBits, 4);
  EXPECT_EQ(texel, 0x80020301u);
  std::uint32_t changed = 0xFFABCDEF;
  std::memcpy(static_cast<std::uint8_t*>(lr.pBits) + lr.Pitch + 4, &changed, 4);  // texel (4, 3)
  ASSERT_EQ(t->UnlockRect(0), D3D_OK);
  const RECT outside{6, 0, 9, 1};
  EXPECT_EQ(t->LockRect(0, &lr, &outside, 0), D3DERR_INVALIDCALL);
  // What GL holds, read through the level's surface.
  Surface* level = nullptr;
  ASSERT_EQ(t->GetSurfaceLevel(0, &level), D3D_OK);
  const auto pixels = Read(level);
  EXPECT_EQ(pixels[1 * 8 + 6], 0x80010607u);
  EXPECT_EQ(pixels[3 * 8 + 4], 0xFFABCDEFu);
  level->Release();
  t->Release();
}

TEST_F(ResourceTest, FormatsSampleAsDirect3DReadsThem) {
  struct Case {
    D3DFORMAT format;
    std::uint32_t bits;  // one texel, little-endian in memory
    D3DCOLOR sampled;
  };
  float half = 0.5f;
  std::uint32_t half_bits;
  std::memcpy(&half_bits, &half, 4);
  const Case cases[] = {
      {D3DFMT_A8R8G8B8, 0x80123456, 0x80123456},
      {D3DFMT_X8R8G8B8, 0x00123456, 0xFF123456},
      {D3DFMT_A1R5G5B5, 0x7C00, 0x00FF0000},
      {D3DFMT_A1R5G5B5, 0x83E0, 0xFF00FF00},
      {D3DFMT_R5G6B5, 0x001F, 0xFF0000FF},
      {D3DFMT_A4R4G4B4, 0x8F40, 0x88FF4400},
      {D3DFMT_L8, 0x40, 0xFF404040},
      {D3DFMT_A8, 0x40, 0x40000000},
      {D3DFMT_R32F, half_bits, 0xFF80FFFF},
  };
  for (const Case& c : cases) {
    Texture* t = nullptr;
    ASSERT_EQ(device_->CreateTexture(1, 1, 1, 0, c.format, D3DPOOL_MANAGED, &t), D3D_OK) << c.format;
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
    const int bytes = c.format == D3DFMT_L8 || c.format == D3DFMT_A8 ? 1
                      : c.format == D3DFMT_A8R8G8B8 || c.format == D3DFMT_X8R8G8B8 || c.format == D3DFMT_R32F ? 4
                                                                                                               : 2;
    std::memcpy(lr.pBits, &c.bits, static_cast<std::size_t>(bytes));
    t->UnlockRect(0);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    DrawTexture(t);
    EXPECT_TRUE(Near(BackBuffer()[20 * kWidth + 30], c.sampled, 1)) << "format " << c.format;
    t->Release();
  }
}

TEST_F(ResourceTest, CompressedTexturesDecodeAsS3tcSays) {
  Texture* t = nullptr;
  const HRESULT hr = device_->CreateTexture(4, 4, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &t);
  if (hr == D3DERR_NOTAVAILABLE) GTEST_SKIP() << "no S3TC";
  ASSERT_EQ(hr, D3D_OK);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
  EXPECT_EQ(lr.Pitch, 8);  // one row of 4 x 4 blocks
  // colour0 pure red (0xF800) > colour1 pure blue (0x001F): four-colour block. Row 0 indices
  // 0, 1, 2, 3: red, blue, 2/3 red + 1/3 blue, 1/3 red + 2/3 blue; other rows index 0.
  const std::uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x00, 0x00, 0x00};
  std::memcpy(lr.pBits, block, 8);
  t->UnlockRect(0);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  DrawTexture(t);
  const auto pixels = BackBuffer();
  // Texel x spans screen columns 16 x .. 16 x + 15 of the top row of blocks.
  EXPECT_TRUE(Near(pixels[2 * kWidth + 8], 0xFFFF0000, 2));
  EXPECT_TRUE(Near(pixels[2 * kWidth + 24], 0xFF0000FF, 2));
  EXPECT_TRUE(Near(pixels[2 * kWidth + 40], 0xFFAA0055, 3));
  EXPECT_TRUE(Near(pixels[2 * kWidth + 56], 0xFF5500AA, 3));
  EXPECT_TRUE(Near(pixels[30 * kWidth + 56], 0xFFFF0000, 2));
  t->Release();
}

TEST_F(ResourceTest, LockableRenderTargetReadsAndWritesArgb) {
  Surface* target = MakeTarget(16, 8);
  ASSERT_EQ(device_->SetRenderTarget(0, target), D3D_OK);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF203040, 1.0f, 0);
  device_->SetDepthStencilSurface(nullptr);
  DrawRect(4, 2, 8, 6, 0x80FF8000);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(target->LockRect(&lr, nullptr, 0), D3D_OK);
  EXPECT_EQ(target->LockRect(&lr, nullptr, 0), D3DERR_INVALIDCALL);
  auto at = [&](int x, int y) {
    std::uint32_t v;
    std::memcpy(&v, static_cast<std::uint8_t*>(lr.pBits) + y * lr.Pitch + 4 * x, 4);
    return v;
  };
  EXPECT_EQ(at(0, 0), 0xFF203040u);
  EXPECT_EQ(at(4, 2), 0x80FF8000u);
  EXPECT_EQ(at(7, 5), 0x80FF8000u);
  EXPECT_EQ(at(8, 5), 0xFF203040u);
  const std::uint32_t mark = 0x11223344;
  std::memcpy(static_cast<std::uint8_t*>(lr.pBits) + 7 * lr.Pitch + 4 * 15, &mark, 4);  // bottom-right
  ASSERT_EQ(target->UnlockRect(), D3D_OK);
  EXPECT_EQ(target->UnlockRect(), D3DERR_INVALIDCALL);
  EXPECT_EQ(Read(target)[7 * 16 + 15], mark);
  UseBackBuffer();
  target->Release();
}

TEST_F(ResourceTest, RenderTargetTextureLevelsRefuseLocks) {
  Texture* t = nullptr;
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t), D3D_OK);
  D3DLOCKED_RECT lr{};
  EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3DERR_INVALIDCALL);
  Surface* level = nullptr;
  ASSERT_EQ(t->GetSurfaceLevel(0, &level), D3D_OK);
  EXPECT_EQ(level->LockRect(&lr, nullptr, 0), D3DERR_INVALIDCALL);
  // New contents are zero, and the level renders.
  EXPECT_EQ(Read(level)[0], 0u);
  ASSERT_EQ(device_->SetRenderTarget(0, level), D3D_OK);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
  EXPECT_EQ(Read(level)[63], 0xFF00FF00u);
  UseBackBuffer();
  level->Release();
  t->Release();
}

TEST_F(ResourceTest, RenderedTexturesKeepRowZeroAtTheTop) {
  // Draw into the top-left quarter of a texture, then show the texture over the back buffer:
  // the mark stays top-left, where UV (0, 0) reads it.
  Texture* t = nullptr;
  ASSERT_EQ(device_->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t), D3D_OK);
  Surface* level = nullptr;
  t->GetSurfaceLevel(0, &level);
  device_->SetRenderTarget(0, level);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  DrawRect(0, 0, 8, 8, 0xFFFFFFFF);
  EXPECT_EQ(Read(level)[1 * 16 + 1], 0xFFFFFFFFu);
  EXPECT_EQ(Read(level)[14 * 16 + 1], 0xFF000000u);
  UseBackBuffer();
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
  DrawTexture(t);
  const auto pixels = BackBuffer();
  EXPECT_EQ(pixels[2 * kWidth + 2], 0xFFFFFFFFu);
  EXPECT_EQ(pixels[(kHeight - 3) * kWidth + 2], 0xFF000000u);
  EXPECT_EQ(pixels[2 * kWidth + kWidth - 3], 0xFF000000u);
  level->Release();
  t->Release();
}

TEST_F(ResourceTest, EachCubeFaceIsItsOwnTarget) {
  CubeTexture* cube = nullptr;
  ASSERT_EQ(device_->CreateCubeTexture(16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &cube), D3D_OK);
  const D3DCOLOR colors[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
  // The engine's main viewport does not fit a face: the viewport call fails, the face keeps its own.
  const D3DVIEWPORT9 big{0, 0, kWidth, kHeight, 0, 1};
  for (int f = 0; f < 6; ++f) {
    Surface* face = nullptr;
    ASSERT_EQ(cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(f), 0, &face), D3D_OK);
    ASSERT_EQ(device_->SetRenderTarget(0, face), D3D_OK);
    EXPECT_EQ(device_->SetViewport(&big), D3DERR_INVALIDCALL);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, colors[f], 1.0f, 0), D3D_OK);
    face->Release();
  }
  UseBackBuffer();
  Surface* copy = MakeTarget(16, 16);
  for (int f = 0; f < 6; ++f) {
    Surface* face = nullptr;
    cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(f), 0, &face);
    ASSERT_EQ(device_->StretchRect(face, nullptr, copy, nullptr, D3DTEXF_NONE), D3D_OK);
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::uint32_t v;
    std::memcpy(&v, static_cast<std::uint8_t*>(lr.pBits) + 9 * lr.Pitch + 4 * 3, 4);
    EXPECT_EQ(v, colors[f]) << "face " << f;
    copy->UnlockRect();
    face->Release();
  }
  Surface* seventh = nullptr;
  EXPECT_EQ(cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(6), 0, &seventh), D3DERR_INVALIDCALL);
  copy->Release();
  cube->Release();
}

TEST_F(ResourceTest, StretchRectScalesConvertsAndRefusesBadRectangles) {
  Surface* source = MakeTarget(4, 4);
  std::vector<std::uint32_t> pattern(16);
  for (int i = 0; i < 16; ++i) pattern[static_cast<std::size_t>(i)] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x111111);
  Fill(source, pattern, 4, 4);
  Surface* dest = MakeTarget(8, 8);
  // Point filtering doubles every texel into a 2 x 2 block.
  ASSERT_EQ(device_->StretchRect(source, nullptr, dest, nullptr, D3DTEXF_POINT), D3D_OK);
  auto out = Read(dest);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(out[static_cast<std::size_t>(y * 8 + x)], pattern[static_cast<std::size_t>(y / 2 * 4 + x / 2)]) << x << "," << y;
  // A source rectangle onto a destination rectangle; the rest stays.
  const RECT sr{1, 1, 3, 2}, dr{0, 6, 4, 8};
  ASSERT_EQ(device_->StretchRect(source, &sr, dest, &dr, D3DTEXF_NONE), D3D_OK);
  out = Read(dest);
  EXPECT_EQ(out[6 * 8 + 0], pattern[5]);
  EXPECT_EQ(out[7 * 8 + 3], pattern[6]);
  EXPECT_EQ(out[5 * 8 + 0], pattern[8]);
  // Linear filtering halves a two-colour checker into its average.
  Surface* small = MakeTarget(1, 1);
  Surface* pair = MakeTarget(2, 1);
  Fill(pair, {0xFF000000, 0xFFFFFFFF}, 2, 1);
  ASSERT_EQ(device_->StretchRect(pair, nullptr, small, nullptr, D3DTEXF_LINEAR), D3D_OK);
  EXPECT_TRUE(Near(Read(small)[0], 0xFF808080, 1));
  // Into a 16-bit target: five bits a channel.
  Surface* sixteen = MakeTarget(4, 4, D3DFMT_A1R5G5B5);
  ASSERT_EQ(device_->StretchRect(source, nullptr, sixteen, nullptr, D3DTEXF_NONE), D3D_OK);
  const std::uint32_t v = pattern[15];  // 0xFFFFFFFF
  EXPECT_EQ(Read(sixteen)[15], v);
  const std::uint32_t mid = pattern[8];  // 0x88 per channel: 17 of 31 after rounding
  const int five = static_cast<int>(std::lround(0x88 * 31 / 255.0));
  const auto expanded = static_cast<std::uint32_t>((five * 255 + 15) / 31);
  EXPECT_EQ(Read(sixteen)[8], 0xFF000000u | expanded << 16 | expanded << 8 | expanded) << std::hex << mid;
  std::vector<std::uint8_t> raw;
  int pitch = 0;
  ASSERT_EQ(device_->ReadRaw(sixteen, &raw, &pitch), D3D_OK);
  EXPECT_EQ(pitch, 8);
  std::uint16_t word;
  std::memcpy(&word, raw.data() + 2 * pitch + 0, 2);  // texel (0, 2) = pattern[8]
  EXPECT_EQ(word, static_cast<std::uint16_t>(0x8000 | five << 10 | five << 5 | five));

  const RECT empty{2, 2, 2, 3}, outside{0, 0, 5, 4}, a{0, 0, 2, 2}, b{1, 1, 3, 3};
  EXPECT_EQ(device_->StretchRect(source, &empty, dest, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->StretchRect(source, &outside, dest, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->StretchRect(source, &a, source, &b, D3DTEXF_NONE), D3DERR_INVALIDCALL);
  D3DLOCKED_RECT lr{};
  source->LockRect(&lr, nullptr, 0);
  EXPECT_EQ(device_->StretchRect(source, nullptr, dest, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
  source->UnlockRect();
  for (Surface* s : {source, dest, small, pair, sixteen}) s->Release();
}

TEST_F(ResourceTest, StretchRectIntoFloatTargetsKeepsValues) {
  // A8R8G8B8 into R32F keeps the red channel as r / 255; R32F into R32F keeps the float bits.
  Surface* colour = MakeTarget(2, 1);
  Fill(colour, {0xFF330000, 0xFFCC0000}, 2, 1);
  Surface* depth_like = MakeTarget(2, 1, D3DFMT_R32F);
  ASSERT_EQ(device_->StretchRect(colour, nullptr, depth_like, nullptr, D3DTEXF_NONE), D3D_OK);
  std::vector<std::uint8_t> raw;
  int pitch = 0;
  ASSERT_EQ(device_->ReadRaw(depth_like, &raw, &pitch), D3D_OK);
  float values[2];
  std::memcpy(values, raw.data(), 8);
  EXPECT_NEAR(values[0], 0x33 / 255.0f, 1e-6f);
  EXPECT_NEAR(values[1], 0xCC / 255.0f, 1e-6f);
  // Exact float bits through a lock and a copy.
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(depth_like->LockRect(&lr, nullptr, 0), D3D_OK);
  const float precise[2] = {0.123456789f, 1234.5f};
  std::memcpy(lr.pBits, precise, 8);
  depth_like->UnlockRect();
  Surface* copy = MakeTarget(2, 1, D3DFMT_R32F);
  ASSERT_EQ(device_->StretchRect(depth_like, nullptr, copy, nullptr, D3DTEXF_NONE), D3D_OK);
  ASSERT_EQ(device_->ReadRaw(copy, &raw, &pitch), D3D_OK);
  EXPECT_EQ(std::memcmp(raw.data(), precise, 8), 0);
  copy->Release();
  depth_like->Release();
  colour->Release();
}

TEST_F(ResourceTest, BackBufferCopiesInAndOut) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0);
  DrawRect(0, 0, 8, 8, 0xFFFFFFFF);
  Surface* back = nullptr;
  device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  Surface* copy = MakeTarget(kWidth, kHeight);
  ASSERT_EQ(device_->StretchRect(back, nullptr, copy, nullptr, D3DTEXF_NONE), D3D_OK);
  auto pixels = Read(copy);
  EXPECT_EQ(pixels[0], 0xFFFFFFFFu);
  EXPECT_EQ(pixels[kWidth * kHeight - 1], 0xFF336699u);
  // And back into the back buffer, moved: the white block lands at (32, 16).
  const RECT from{0, 0, 8, 8}, to{32, 16, 40, 24};
  ASSERT_EQ(device_->StretchRect(copy, &from, back, &to, D3DTEXF_NONE), D3D_OK);
  pixels = BackBuffer();
  EXPECT_EQ(pixels[20 * kWidth + 36], 0xFFFFFFFFu);
  EXPECT_EQ(pixels[20 * kWidth + 44], 0xFF336699u);
  Surface* data = MakeTarget(kWidth, kHeight);
  ASSERT_EQ(device_->GetRenderTargetData(back, data), D3D_OK);
  EXPECT_EQ(Read(data)[20 * kWidth + 36], 0xFFFFFFFFu);
  data->Release();
  copy->Release();
  back->Release();
}

TEST_F(ResourceTest, LargerDepthSurfaceServesSmallerTarget) {
  Surface* depth = nullptr;
  ASSERT_EQ(device_->CreateDepthStencilSurface(256, 256, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, 1, &depth), D3D_OK);
  Surface* saved = nullptr;
  ASSERT_EQ(device_->GetDepthStencilSurface(&saved), D3D_OK);
  Texture* t = nullptr;
  ASSERT_EQ(device_->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t), D3D_OK);
  Surface* level = nullptr;
  t->GetSurfaceLevel(0, &level);
  device_->SetRenderTarget(0, level);
  device_->SetDepthStencilSurface(depth);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  DrawRect(0, 0, 16, 32, 0xFFFF0000, 0.3f);
  DrawRect(0, 0, 32, 32, 0xFF00FF00, 0.6f);
  const auto pixels = Read(level);
  EXPECT_EQ(pixels[10 * 32 + 5], 0xFFFF0000u);
  EXPECT_EQ(pixels[10 * 32 + 25], 0xFF00FF00u);
  UseBackBuffer();
  device_->SetDepthStencilSurface(saved);
  saved->Release();
  level->Release();
  t->Release();
  depth->Release();
}

TEST_F(ResourceTest, BufferLocksByRangeAndWriteOnlyReads) {
  VertexBuffer* vb = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(0, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb), D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->CreateVertexBuffer(10 * 84, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb), D3D_OK);
  void* p = nullptr;
  ASSERT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
  for (int i = 0; i < 10 * 84; ++i) static_cast<std::uint8_t*>(p)[i] = static_cast<std::uint8_t>(i * 7);
  ASSERT_EQ(vb->Unlock(), D3D_OK);
  EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL);
  struct Case {
    DWORD offset, size;
    bool ok;
  };
  const Case cases[] = {{3 * 84, 84, true}, {9 * 84, 84, true}, {9 * 84, 0, true}, {9 * 84, 85, false},
                        {10 * 84, 0, true}, {10 * 84 + 1, 0, false}, {0, 10 * 84 + 1, false}};
  for (const Case& c : cases) {
    void* q = nullptr;
    const HRESULT hr = vb->Lock(c.offset, c.size, &q, 0);
    EXPECT_EQ(Succeeded(hr), c.ok) << c.offset << "+" << c.size;
    if (Failed(hr)) continue;
    if (c.offset < 10 * 84) {
      EXPECT_EQ(*static_cast<std::uint8_t*>(q), static_cast<std::uint8_t>(c.offset * 7));  // the write-only buffer reads
    }
    vb->Unlock();
  }
  vb->Release();
}

TEST_F(ResourceTest, DynamicBufferDiscardDrawsNewContents) {
  VertexBuffer* vb = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(6 * sizeof(ScreenVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kScreenFvf,
                                        D3DPOOL_DEFAULT, &vb),
            D3D_OK);
  device_->SetFVF(kScreenFvf);
  device_->SetStreamSource(0, vb, 0, sizeof(ScreenVertex));
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  for (int pass = 0; pass < 2; ++pass) {
    const float x0 = pass ? 32.0f : 0.0f;
    const D3DCOLOR c = pass ? 0xFF0000FF : 0xFFFF0000;
    const ScreenVertex v[6] = {{x0, 0, 0.5f, 1, c}, {x0 + 32, 0, 0.5f, 1, c}, {x0, 48, 0.5f, 1, c},
                               {x0 + 32, 0, 0.5f, 1, c}, {x0 + 32, 48, 0.5f, 1, c}, {x0, 48, 0.5f, 1, c}};
    void* p = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &p, D3DLOCK_DISCARD), D3D_OK);
    std::memcpy(p, v, sizeof v);
    vb->Unlock();
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
  }
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 2), D3DERR_INVALIDCALL);  // past the end
  const auto pixels = BackBuffer();
  EXPECT_EQ(pixels[10 * kWidth + 10], 0xFFFF0000u);
  EXPECT_EQ(pixels[10 * kWidth + 50], 0xFF0000FFu);
  device_->SetStreamSource(0, nullptr, 0, 0);
  vb->Release();
}

// The engine's 84-byte vertex.
struct EngineVertex {
  float position[3], weights[3];
  D3DCOLOR indices;
  float normal[3], binormal[3], tangent[3];
  D3DCOLOR color;
  float uv0[2], uv1[2];
};
static_assert(sizeof(EngineVertex) == 84);

TEST_F(ResourceTest, IndexedDrawsWithTheEngineVertexStayInsideTheBuffer) {
  const D3DVERTEXELEMENT9 elements[] = {
      {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},   {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_BLENDWEIGHT, 0},
      {0, 24, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_BLENDINDICES, 0}, {0, 28, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
      {0, 40, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_BINORMAL, 0},  {0, 52, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_TANGENT, 0},
      {0, 64, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},   {0, 68, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
      {0, 76, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 1},  D3DDECL_END};
  VertexDeclaration* decl = nullptr;
  ASSERT_EQ(device_->CreateVertexDeclaration(elements, &decl), D3D_OK);
  // Four corners in clip space (identity transforms): a full-screen quad, green.
  VertexBuffer* vb = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(4 * 84, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb), D3D_OK);
  EngineVertex* v = nullptr;
  ASSERT_EQ(vb->Lock(0, 0, reinterpret_cast<void**>(&v), 0), D3D_OK);
  const float corners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
  for (int i = 0; i < 4; ++i) {
    v[i] = EngineVertex{};
    v[i].position[0] = corners[i][0];
    v[i].position[1] = corners[i][1];
    v[i].position[2] = 0.5f;
    v[i].color = 0xFF00C000;
  }
  vb->Unlock();
  IndexBuffer* ib = nullptr;
  ASSERT_EQ(device_->CreateIndexBuffer(12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
  std::uint16_t* idx = nullptr;
  ASSERT_EQ(ib->Lock(0, 0, reinterpret_cast<void**>(&idx), 0), D3D_OK);
  const std::uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
  std::memcpy(idx, indices, sizeof indices);
  ib->Unlock();
  device_->SetVertexDeclaration(decl);
  device_->SetStreamSource(0, vb, 0, 84);
  device_->SetIndices(ib);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
  EXPECT_EQ(BackBuffer()[30 * kWidth + 40], 0xFF00C000u);
  // One triangle names vertex 9 of a four-vertex buffer: the draw is refused, nothing read.
  ASSERT_EQ(ib->Lock(6, 6, reinterpret_cast<void**>(&idx), 0), D3D_OK);
  idx[2] = 9;
  ib->Unlock();
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3DERR_INVALIDCALL);
  EXPECT_EQ(BackBuffer()[30 * kWidth + 40], 0xFF000000u);
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 1), D3D_OK);  // the first stays fine
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 1, 2), D3DERR_INVALIDCALL);  // past the indices
  device_->SetIndices(nullptr);
  device_->SetStreamSource(0, nullptr, 0, 0);
  device_->SetVertexDeclaration(nullptr);
  ib->Release();
  vb->Release();
  decl->Release();
}

TEST_F(ResourceTest, HalfPixelQuadCopiesATextureTexelForTexel) {
  // The post-effect quad: POSITIONT and two coordinate sets, from (-0.5, -0.5) to (W - 0.5,
  // H - 0.5). Each pixel then samples its texel's centre, so even linear filtering blends nothing.
  const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0},
                                        {0, 16, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                        {0, 24, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 1},
                                        D3DDECL_END};
  VertexDeclaration* decl = nullptr;
  ASSERT_EQ(device_->CreateVertexDeclaration(elements, &decl), D3D_OK);
  Texture* t = nullptr;
  ASSERT_EQ(device_->CreateTexture(kWidth, kHeight, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
  D3DLOCKED_RECT lr{};
  t->LockRect(0, &lr, nullptr, 0);
  std::vector<std::uint32_t> image(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      image[static_cast<std::size_t>(y * kWidth + x)] = 0xFF000000u | static_cast<std::uint32_t>((x * 4) << 16 | (y * 5) << 8 | ((x + y) & 1) * 255);
      std::memcpy(static_cast<std::uint8_t*>(lr.pBits) + y * lr.Pitch + 4 * x, &image[static_cast<std::size_t>(y * kWidth + x)], 4);
    }
  t->UnlockRect(0);
  struct QuadVertex {
    float x, y, z, rhw, u0, v0, u1, v1;
  };
  const float l = -0.5f, r = kWidth - 0.5f, top = -0.5f, b = kHeight - 0.5f;
  const QuadVertex quad[4] = {{l, top, 0, 1, 0, 0, 0, 0}, {r, top, 0, 1, 1, 0, 1, 0}, {l, b, 0, 1, 0, 1, 0, 1},
                              {r, b, 0, 1, 1, 1, 1, 1}};
  device_->SetVertexDeclaration(decl);
  device_->SetTexture(0, t);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(QuadVertex)), D3D_OK);
  const auto pixels = BackBuffer();
  for (std::size_t i = 0; i < pixels.size(); ++i) ASSERT_TRUE(Near(pixels[i], image[i], 1)) << i;
  device_->SetTexture(0, nullptr);
  device_->SetVertexDeclaration(nullptr);
  t->Release();
  decl->Release();
}

TEST_F(ResourceTest, VolumeTexturesLockByBox) {
  VolumeTexture* volume = nullptr;
  ASSERT_EQ(device_->CreateVolumeTexture(4, 4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &volume), D3D_OK);
  EXPECT_EQ(volume->GetLevelCount(), 3u);
  D3DVOLUME_DESC desc{};
  ASSERT_EQ(volume->GetLevelDesc(1, &desc), D3D_OK);
  EXPECT_EQ(desc.Depth, 2u);
  D3DLOCKED_BOX box{};
  const int part[6] = {1, 2, 3, 2, 3, 4};
  ASSERT_EQ(volume->LockBox(0, &box, part, 0), D3D_OK);
  EXPECT_EQ(box.RowPitch, 16);
  EXPECT_EQ(box.SlicePitch, 64);
  const std::uint32_t texel = 0xCAFEBABE;
  std::memcpy(box.pBits, &texel, 4);
  ASSERT_EQ(volume->UnlockBox(0), D3D_OK);
  ASSERT_EQ(volume->LockBox(0, &box, nullptr, D3DLOCK_READONLY), D3D_OK);
  std::uint32_t back;
  std::memcpy(&back, static_cast<std::uint8_t*>(box.pBits) + 3 * 64 + 2 * 16 + 4, 4);
  EXPECT_EQ(back, texel);
  volume->UnlockBox(0);
  device_->SetTexture(3, volume);
  DrawRect(0, 0, 4, 4, 0xFFFFFFFF);  // bound to a stage while another draws
  device_->SetTexture(3, nullptr);
  volume->Release();
}

TEST_F(ResourceTest, UpdateTextureFillsRenderTargetTextures) {
  // A mip chain made on the CPU lands in a render-target texture that refuses locks.
  Texture* staging = nullptr;
  Texture* target = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &staging), D3D_OK);
  ASSERT_EQ(device_->CreateTexture(4, 4, 0, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target), D3D_OK);
  ASSERT_EQ(staging->GetLevelCount(), 3u);
  const std::uint32_t level_color[3] = {0xFF112233, 0xFF445566, 0xFF778899};
  for (DWORD level = 0; level < 3; ++level) {
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(staging->LockRect(level, &lr, nullptr, 0), D3D_OK);
    const int side = 4 >> level;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x)
        std::memcpy(static_cast<std::uint8_t*>(lr.pBits) + y * lr.Pitch + 4 * x, &level_color[level], 4);
    staging->UnlockRect(level);
  }
  ASSERT_EQ(device_->UpdateTexture(staging, target), D3D_OK);
  for (DWORD level = 0; level < 3; ++level) {
    Surface* s = nullptr;
    target->GetSurfaceLevel(level, &s);
    EXPECT_EQ(Read(s).back(), level_color[level]) << level;
    s->Release();
  }
  Texture* other = nullptr;
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &other), D3D_OK);
  EXPECT_EQ(device_->UpdateTexture(staging, other), D3DERR_INVALIDCALL);  // sizes differ
  EXPECT_EQ(device_->UpdateTexture(target, staging), D3DERR_INVALIDCALL);  // the source must be lockable
  other->Release();
  target->Release();
  staging->Release();
}

TEST_F(ResourceTest, PlainSurfacesReceiveRenderTargetData) {
  Surface* plain = nullptr;
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &plain), D3D_OK);
  EXPECT_EQ(device_->SetRenderTarget(0, plain), D3DERR_INVALIDCALL);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0A0B0C, 1.0f, 0);
  Surface* back = nullptr;
  device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  ASSERT_EQ(device_->GetRenderTargetData(back, plain), D3D_OK);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(plain->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  std::uint32_t v;
  std::memcpy(&v, static_cast<std::uint8_t*>(lr.pBits) + (kHeight - 1) * lr.Pitch, 4);
  EXPECT_EQ(v, 0xFF0A0B0Cu);
  plain->UnlockRect();
  back->Release();
  plain->Release();
}

}  // namespace
}  // namespace pgpu::testing
