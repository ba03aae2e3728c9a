// The user-memory stream and work held back by a client: a long run of large user-memory
// draws keeps every draw's data and a store the size of the largest draw; held-back work runs
// before every call that could change or read what it would draw, and only then; indexed
// draws the device holds back together each keep their own world matrix, range and bytes.
#include <epoxy/gl.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gpu_fixture.h"

namespace pgpu::testing {
namespace {

using StreamTest = DeviceTest;

TEST_F(StreamTest, LongRunsOfLargeDrawsKeepEveryDrawAndABoundedStore) {
  // Each draw: about 20,000 vertices (400 KB) of degenerate triangles, then one quad over the screen
  // in its own colour; a run of 200 streams 80 MB.
  constexpr int kFiller = 19998 - 6;  // whole triangles
  std::vector<ScreenVertex> vertices(kFiller + 6, ScreenVertex{0, 0, 0.5f, 1, 0});
  ASSERT_EQ(device_->SetFVF(kScreenFvf), D3D_OK);
  GLint64 largest_store = 0;
  for (int draw = 0; draw < 200; ++draw) {
    const D3DCOLOR colour = 0xFF000000u | static_cast<D3DCOLOR>(draw * 0x010203);
    const ScreenVertex a{0, 0, 0.5f, 1, colour}, b{kWidth, 0, 0.5f, 1, colour}, c{0, kHeight, 0.5f, 1, colour},
        d{kWidth, kHeight, 0.5f, 1, colour};
    const ScreenVertex quad[6] = {a, b, c, c, b, d};
    std::copy(quad, quad + 6, vertices.begin() + kFiller);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<DWORD>(vertices.size() / 3), vertices.data(),
                                       sizeof(ScreenVertex)),
              D3D_OK);
    GLint64 store = 0;
    glGetBufferParameteri64v(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &store);
    largest_store = std::max(largest_store, store);
    if (draw % 50 == 49 || draw == 199) {
      const auto pixels = BackBuffer();
      ASSERT_EQ(pixels[5 * kWidth + 7], colour) << "draw " << draw;
    }
  }
  const GLint64 draw_bytes = static_cast<GLint64>(vertices.size() * sizeof(ScreenVertex));
  EXPECT_GE(largest_store, draw_bytes);
  EXPECT_LE(largest_store, std::max<GLint64>(2 * draw_bytes, GLint64{1} << 20));
}

int held_runs = 0;
void CountRun(void* device) {
  ++held_runs;
  // Forgotten before it runs: a held draw may use the device without coming back here.
  EXPECT_FALSE(static_cast<Device*>(device)->HasPendingDraw());
}

// Indexed draws that differ only by world matrix and range are held back and sent together:
// each must still draw with its own world matrix, its own indices and base vertex, and the
// bytes its buffer held when it was drawn, and a buffer let go of between them must not go
// before they are sent.
TEST_F(StreamTest, IndexedDrawsHeldTogetherKeepTheirWorldRangeAndBytes) {
  auto quad = [](WorldVertex* v, D3DCOLOR c) {  // 0.4 wide in clip space, about the origin
    const WorldVertex corners[4] = {{-0.2f, 0.2f, 0.5f, c}, {0.2f, 0.2f, 0.5f, c}, {-0.2f, -0.2f, 0.5f, c},
                                    {0.2f, -0.2f, 0.5f, c}};
    std::memcpy(v, corners, sizeof corners);
  };
  auto make_buffer = [&](D3DCOLOR first, D3DCOLOR second) {
    VertexBuffer* vb = nullptr;
    EXPECT_EQ(device_->CreateVertexBuffer(8 * sizeof(WorldVertex), D3DUSAGE_WRITEONLY, kWorldFvf, D3DPOOL_MANAGED, &vb),
              D3D_OK);
    void* p = nullptr;
    EXPECT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
    quad(static_cast<WorldVertex*>(p), first);
    quad(static_cast<WorldVertex*>(p) + 4, second);
    vb->Unlock();
    return vb;
  };
  VertexBuffer* vb = make_buffer(0xFFFF0000, 0xFF00FF00);   // red quad, green quad
  VertexBuffer* other = make_buffer(0xFFFFFF00, 0xFFFFFF00);  // yellow
  IndexBuffer* ib = nullptr;
  ASSERT_EQ(device_->CreateIndexBuffer(24, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
  const std::uint16_t indices[12] = {0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6};
  void* p = nullptr;
  ASSERT_EQ(ib->Lock(0, 0, &p, 0), D3D_OK);
  std::memcpy(p, indices, sizeof indices);
  ib->Unlock();

  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device_->SetFVF(kWorldFvf);
  device_->SetIndices(ib);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  auto draw_at = [&](VertexBuffer* from, float x, float y, std::int32_t base_vertex, DWORD start_index) {
    const D3DMATRIX world{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x, y, 0, 1}}};
    device_->SetTransform(D3DTS_WORLD, &world);
    device_->SetStreamSource(0, from, 0, sizeof(WorldVertex));
    ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, base_vertex, 0, 8, start_index, 2), D3D_OK);
  };
  draw_at(vb, 0.5f, 0.5f, 0, 6);    // green by its indices, top right
  draw_at(vb, -0.5f, 0.5f, 0, 0);   // red, top left
  draw_at(vb, -0.5f, -0.5f, 4, 0);  // green by the base vertex, bottom left
  // The red quad turns blue before the fourth draw: the second keeps red.
  ASSERT_EQ(vb->Lock(0, 4 * sizeof(WorldVertex), &p, 0), D3D_OK);
  quad(static_cast<WorldVertex*>(p), 0xFF0000FF);
  vb->Unlock();
  draw_at(vb, 0.5f, -0.5f, 0, 0);    // blue, bottom right
  draw_at(other, 0.0f, 0.0f, 0, 0);  // yellow, the centre
  device_->SetStreamSource(0, vb, 0, sizeof(WorldVertex));
  EXPECT_EQ(other->Release(), 0u);  // gone while its draw may still be held
  const auto pixels = BackBuffer();
  auto at = [&](float x, float y) {
    const auto row = static_cast<std::size_t>((1 - y) / 2 * kHeight), column = static_cast<std::size_t>((x + 1) / 2 * kWidth);
    return pixels[row * kWidth + column];
  };
  EXPECT_EQ(at(-0.5f, 0.5f), 0xFFFF0000u);
  EXPECT_EQ(at(0.5f, 0.5f), 0xFF00FF00u);
  EXPECT_EQ(at(-0.5f, -0.5f), 0xFF00FF00u);
  EXPECT_EQ(at(0.5f, -0.5f), 0xFF0000FFu);
  EXPECT_EQ(at(0.0f, 0.0f), 0xFFFFFF00u);
  EXPECT_EQ(at(0.0f, 0.6f), 0xFF000000u);  // nothing between them
  device_->SetStreamSource(0, nullptr, 0, 0);
  device_->SetIndices(nullptr);
  vb->Release();
  ib->Release();
}

TEST_F(StreamTest, HeldBackWorkRunsBeforeWhatCouldChangeOrReadIt) {
  Texture* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  Texture* target = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target), D3D_OK);
  Surface* target_level = nullptr;
  ASSERT_EQ(target->GetSurfaceLevel(0, &target_level), D3D_OK);
  Surface* back = nullptr;
  ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  VertexBuffer* buffer = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(3 * sizeof(ScreenVertex), 0, kScreenFvf, D3DPOOL_MANAGED, &buffer), D3D_OK);
  const ScreenVertex point{1, 1, 0.5f, 1, 0xFFFFFFFF};
  const D3DMATRIX turned{{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  const float plane[4] = {1, 0, 0, 0};
  const D3DVIEWPORT9 viewport{1, 1, 8, 8, 0, 1};
  const RECT scissor{0, 0, 8, 8};
  struct Case {
    std::string what;
    std::function<void()> call;
    bool runs;
  };
  const Case cases[] = {
      {"a render state changing", [&] { device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1); }, true},
      {"a render state set to its value", [&] { device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1); }, false},
      {"a stage state", [&] { device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD); }, true},
      {"a sampler state", [&] { device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR); }, true},
      {"a texture", [&] { device_->SetTexture(0, texture); }, true},
      {"the same texture", [&] { device_->SetTexture(0, texture); }, false},
      {"a transform", [&] { device_->SetTransform(D3DTS_TEXTURE0, &turned); }, true},
      {"a clip plane", [&] { device_->SetClipPlane(0, plane); }, true},
      {"an FVF", [&] { device_->SetFVF(kTexturedFvf); }, true},
      {"the same FVF", [&] { device_->SetFVF(kTexturedFvf); }, false},
      {"a vertex constant", [&] { device_->SetVertexShaderConstantF(0, plane, 1); }, true},
      {"a viewport", [&] { device_->SetViewport(&viewport); }, true},
      {"a scissor rectangle", [&] { device_->SetScissorRect(&scissor); }, true},
      {"reading states back",
       [&] {
         DWORD value = 0;
         device_->GetRenderState(D3DRS_ZENABLE, &value);
         device_->GetSamplerState(0, D3DSAMP_MINFILTER, &value);
         device_->GetFVF(&value);
       },
       false},
      {"a draw", [&] { device_->SetFVF(kScreenFvf), device_->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof point); },
       true},
      {"a vertex buffer", [&] { device_->SetStreamSource(0, buffer, 0, sizeof(ScreenVertex)); }, true},
      {"the same vertex buffer", [&] { device_->SetStreamSource(0, buffer, 0, sizeof(ScreenVertex)); }, false},
      {"a clear", [&] { device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0); }, true},
      {"a texture lock", [&] {
         D3DLOCKED_RECT locked{};
         ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
         texture->UnlockRect(0);
       },
       true},
      {"a read-back", [&] { std::vector<std::uint32_t> p; device_->ReadArgb(back, &p); }, true},
      {"a copy", [&] { device_->StretchRect(back, nullptr, target_level, nullptr, D3DTEXF_NONE); }, true},
      {"a render target change", [&] { device_->SetRenderTarget(0, target_level); }, true},
      {"Present", [&] { device_->SetRenderTarget(0, back), device_->Present(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    held_runs = 0;
    device_->SetPendingDraw(&CountRun, device_);
    c.call();
    EXPECT_EQ(held_runs, c.runs ? 1 : 0);
    EXPECT_EQ(device_->HasPendingDraw(), !c.runs);
    device_->SetPendingDraw(nullptr, nullptr);
  }
  device_->SetTexture(0, nullptr);
  device_->SetStreamSource(0, nullptr, 0, 0);
  buffer->Release();
  back->Release();
  target_level->Release();
  target->Release();
  texture->Release();
}

}  // namespace
}  // namespace pgpu::testing

namespace pgpu::testing {
namespace {

// The window after Present, rows top first as the back buffer holds them.
std::vector<std::uint32_t> ReadWindow(int width, int height) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_FRONT);
  std::vector<std::uint32_t> rows(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
  // GL counts the window's rows from the bottom.
  std::vector<std::uint32_t> top_first(rows.size());
  for (int y = 0; y < height; ++y)
    std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>(y) * width, width,
                top_first.begin() + static_cast<std::ptrdiff_t>(height - 1 - y) * width);
  return top_first;
}

class PresentTest : public DeviceTest, public ::testing::WithParamInterface<DWORD> {
 protected:
  void SetUp() override { Open(D3DFMT_A8R8G8B8, GetParam()); }
};

// Four differently coloured quarters, each with a marker pixel, land in the window upright and
// unswapped, single-sampled or resolved from samples, frame after frame.
TEST_P(PresentTest, TheWindowShowsTheBackBufferUpright) {
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    const D3DCOLOR quarters[4] = {0xFFE01020u, 0xFF20E010u, 0xFF1020E0u, 0xFFE0E020u};
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    for (int q = 0; q < 4; ++q) {
      const float x0 = (q % 2) * kWidth / 2.0f, y0 = static_cast<float>(q / 2) * kHeight / 2.0f;
      DrawRect(x0, y0, x0 + kWidth / 2.0f, y0 + kHeight / 2.0f, quarters[q] ^ static_cast<D3DCOLOR>(frame * 0x101010));
    }
    DrawRect(3, 2, 4, 3, 0xFFFFFFFF);
    const std::vector<std::uint32_t> back = BackBuffer();
    ASSERT_EQ(device_->Present(), D3D_OK);
    const std::vector<std::uint32_t> window = ReadWindow(kWidth, kHeight);
    int wrong = 0;
    for (int i = 0; i < kWidth * kHeight; ++i)
      if ((window[static_cast<std::size_t>(i)] & 0xFFFFFFu) != (back[static_cast<std::size_t>(i)] & 0xFFFFFFu) &&
          wrong++ < 8)
        ADD_FAILURE() << "pixel (" << i % kWidth << ", " << i / kWidth << ") is " << std::hex
                      << window[static_cast<std::size_t>(i)] << ", want " << back[static_cast<std::size_t>(i)];
    EXPECT_EQ(wrong, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, PresentTest, ::testing::Values(DWORD{D3DMULTISAMPLE_NONE}, DWORD{4}));  // 4 samples

}  // namespace
}  // namespace pgpu::testing
