// Small static buffers share large GL buffers: each draw reads its own range, locks upload
// only into their own range, and freed ranges are reused and given back.
#include <array>

#include "gpu_fixture.h"

namespace pgpu::testing {
namespace {

constexpr int kColumns = 4;
constexpr int kScreenWidth = 64, kScreenHeight = 48;  // the fixture's back buffer
constexpr float kColumnWidth = static_cast<float>(kScreenWidth) / kColumns;
constexpr float kHalf = kScreenHeight / 2.0f;
constexpr DWORD kStride = sizeof(ScreenVertex);

// Column c holds rectangle A (top half) from vertices 0..3 and rectangle B (bottom half) from
// vertices 4..7, drawn by indices 0..5 and 6..11.
constexpr std::array<std::uint16_t, 12> kIndices = {0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6};

void WriteRect(ScreenVertex* v, int column, int half, D3DCOLOR color) {
  const float x0 = column * kColumnWidth, x1 = x0 + kColumnWidth, y0 = half * kHalf, y1 = y0 + kHalf;
  const ScreenVertex corners[4] = {{x0, y0, 0.5f, 1, color}, {x1, y0, 0.5f, 1, color}, {x0, y1, 0.5f, 1, color},
                                   {x1, y1, 0.5f, 1, color}};
  std::memcpy(v, corners, sizeof corners);
}

class SharedBufferTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->SetFVF(kScreenFvf);
  }

  // A static buffer of `lead` padding bytes and then column c's two rectangles.
  VertexBuffer* MakeColumn(int column, D3DCOLOR top, D3DCOLOR bottom, DWORD lead = 0) {
    VertexBuffer* vb = nullptr;
    EXPECT_EQ(device_->CreateVertexBuffer(lead + 8 * kStride, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb), D3D_OK);
    void* p = nullptr;
    EXPECT_EQ(vb->Lock(lead, 0, &p, 0), D3D_OK);
    WriteRect(static_cast<ScreenVertex*>(p), column, 0, top);
    WriteRect(static_cast<ScreenVertex*>(p) + 4, column, 1, bottom);
    vb->Unlock();
    return vb;
  }
  IndexBuffer* MakeIndices() {
    IndexBuffer* ib = nullptr;
    EXPECT_EQ(device_->CreateIndexBuffer(sizeof kIndices, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib),
              D3D_OK);
    void* p = nullptr;
    EXPECT_EQ(ib->Lock(0, 0, &p, 0), D3D_OK);
    std::memcpy(p, kIndices.data(), sizeof kIndices);
    ib->Unlock();
    return ib;
  }
  void DrawIndexed(VertexBuffer* vb, IndexBuffer* ib, DWORD lead = 0) {
    device_->SetStreamSource(0, vb, lead, kStride);
    device_->SetIndices(ib);
    ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 0, 4), D3D_OK);
  }
  // The colour at the centre of column c's top (half 0) or bottom (half 1) rectangle.
  static std::uint32_t At(const std::vector<std::uint32_t>& pixels, int column, int half) {
    const int x = static_cast<int>((column + 0.5f) * kColumnWidth), y = static_cast<int>((half + 0.5f) * kHalf);
    return pixels[static_cast<std::size_t>(y * kWidth + x)];
  }
  void Unbind() {
    device_->SetStreamSource(0, nullptr, 0, 0);
    device_->SetIndices(nullptr);
  }
};

TEST_F(SharedBufferTest, NeighboursDrawAndUploadOnlyTheirOwnRanges) {
  // Column 0 starts 4 bytes into its buffer, so its stream is not at a whole vertex of the block.
  const DWORD leads[kColumns] = {4, 0, 0, 0};
  std::array<std::array<D3DCOLOR, 2>, kColumns> expected = {
      {{0xFFFF0000, 0xFF800000}, {0xFF00FF00, 0xFF008000}, {0xFF0000FF, 0xFF000080}, {0xFFFFFF00, 0xFF808000}}};
  VertexBuffer* vbs[kColumns];
  IndexBuffer* ibs[kColumns];
  for (int c = 0; c < kColumns; ++c) {
    vbs[c] = MakeColumn(c, expected[c][0], expected[c][1], leads[c]);
    ibs[c] = MakeIndices();
  }
  auto draw_all = [&] {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    for (int c = 0; c < kColumns; ++c) DrawIndexed(vbs[c], ibs[c], leads[c]);
    const auto pixels = BackBuffer();
    for (int c = 0; c < kColumns; ++c)
      for (int half = 0; half < 2; ++half)
        EXPECT_EQ(At(pixels, c, half), expected[c][half]) << "column " << c << " half " << half;
  };
  draw_all();
  // One block of vertices and one of indices: the buffers really share.
  EXPECT_EQ(device_->SharedBuffers().blocks, 2u);

  // Column 1's bottom rectangle alone, locked by range.
  void* p = nullptr;
  ASSERT_EQ(vbs[1]->Lock(4 * kStride, 4 * kStride, &p, 0), D3D_OK);
  WriteRect(static_cast<ScreenVertex*>(p), 1, 1, 0xFF00FFFF);
  vbs[1]->Unlock();
  expected[1][1] = 0xFF00FFFF;
  // Column 2's second triangle pair redrawn from the top rectangle's corners: its bottom goes.
  ASSERT_EQ(ibs[2]->Lock(6 * 2, 6 * 2, &p, 0), D3D_OK);
  std::memcpy(p, kIndices.data(), 6 * 2);
  ibs[2]->Unlock();
  expected[2][1] = 0xFF000000;
  // Column 3's whole buffer rewritten.
  ASSERT_EQ(vbs[3]->Lock(0, 0, &p, 0), D3D_OK);
  WriteRect(static_cast<ScreenVertex*>(p), 3, 0, 0xFFFF00FF);
  WriteRect(static_cast<ScreenVertex*>(p) + 4, 3, 1, 0xFF800080);
  vbs[3]->Unlock();
  expected[3] = {0xFFFF00FF, 0xFF800080};
  draw_all();

  // A buffer's indices name only its own vertices, even with its neighbour right behind it.
  ASSERT_EQ(ibs[1]->Lock(0, 2, &p, 0), D3D_OK);
  static_cast<std::uint16_t*>(p)[0] = 8;
  ibs[1]->Unlock();
  device_->SetStreamSource(0, vbs[1], 0, kStride);
  device_->SetIndices(ibs[1]);
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 0, 4), D3DERR_INVALIDCALL);
  // Non-indexed draws from a shared range start at its own first vertex.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  device_->SetStreamSource(0, vbs[2], 4 * kStride, kStride);
  ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 1, 2), D3DERR_INVALIDCALL);  // past its end
  const auto pixels = BackBuffer();
  EXPECT_EQ(At(pixels, 2, 1), 0xFF000080u);  // its vertices still hold the bottom rectangle
  EXPECT_EQ(At(pixels, 2, 0), 0xFF000000u);
  EXPECT_EQ(At(pixels, 3, 1), 0xFF000000u);

  Unbind();
  for (int c = 0; c < kColumns; ++c) {
    vbs[c]->Release();
    ibs[c]->Release();
  }
  EXPECT_EQ(device_->SharedBuffers().used_bytes, 0u);
}

TEST_F(SharedBufferTest, FreedRangesAreReusedAndManyFreedMeshesGiveMemoryBack) {
  IndexBuffer* ib = MakeIndices();
  VertexBuffer* vbs[3];
  for (int c = 0; c < 3; ++c) {
    vbs[c] = MakeColumn(c, 0xFF0000FF, 0xFF0000FF);
    DrawIndexed(vbs[c], ib);
  }
  const Device::SharedBufferFigures full = device_->SharedBuffers();
  vbs[1]->Release();
  EXPECT_EQ(device_->SharedBuffers().used_bytes, full.used_bytes - 8 * kStride);
  // The new buffer takes the freed range: nothing more is reserved, and all three still draw
  // their own rectangles.
  vbs[1] = MakeColumn(1, 0xFF00FF00, 0xFF00FF00);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  for (VertexBuffer* vb : vbs) DrawIndexed(vb, ib);
  const Device::SharedBufferFigures reused = device_->SharedBuffers();
  EXPECT_EQ(reused.used_bytes, full.used_bytes);
  EXPECT_EQ(reused.reserved_bytes, full.reserved_bytes);
  const auto pixels = BackBuffer();
  for (int half = 0; half < 2; ++half) {
    EXPECT_EQ(At(pixels, 0, half), 0xFF0000FFu);
    EXPECT_EQ(At(pixels, 1, half), 0xFF00FF00u);
    EXPECT_EQ(At(pixels, 2, half), 0xFF0000FFu);
  }
  Unbind();
  for (VertexBuffer* vb : vbs) vb->Release();

  // Enough 4 KB meshes to fill several blocks, each drawn once, then all freed.
  constexpr int kMany = 2000;
  std::vector<VertexBuffer*> many;
  for (int i = 0; i < kMany; ++i) {
    VertexBuffer* vb = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(4096, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb), D3D_OK);
    device_->SetStreamSource(0, vb, 0, kStride);
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_POINTLIST, 0, 1), D3D_OK);
    many.push_back(vb);
  }
  const Device::SharedBufferFigures busy = device_->SharedBuffers();
  EXPECT_GE(busy.used_bytes, std::uint64_t{kMany} * 4096);
  EXPECT_GE(busy.blocks, 4u);
  Unbind();
  for (VertexBuffer* vb : many) vb->Release();
  ib->Release();
  const Device::SharedBufferFigures after = device_->SharedBuffers();
  EXPECT_EQ(after.used_bytes, 0u);
  // At most one empty block is kept for the next meshes.
  EXPECT_LE(after.blocks, 2u);
  EXPECT_LE(after.reserved_bytes * 2, busy.reserved_bytes);
}

TEST_F(SharedBufferTest, IdenticalBuffersShareUntilOneIsWritten) {
  IndexBuffer* ib = MakeIndices();
  VertexBuffer* a = MakeColumn(0, 0xFF00FF00, 0xFF00FF00);
  VertexBuffer* b = MakeColumn(0, 0xFF00FF00, 0xFF00FF00);
  DrawIndexed(a, ib);
  DrawIndexed(b, ib);
  const std::uint64_t one = 8 * kStride + sizeof kIndices;
  EXPECT_EQ(device_->SharedBuffers().used_bytes, one);
  // Reading does not part them; the bytes read are the ones written.
  void* p = nullptr;
  ASSERT_EQ(b->Lock(0, 0, &p, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(static_cast<ScreenVertex*>(p)[5].color, 0xFF00FF00u);
  b->Unlock();
  DrawIndexed(b, ib);
  EXPECT_EQ(device_->SharedBuffers().used_bytes, one);
  // Writing b's bottom rectangle leaves a's alone.
  ASSERT_EQ(b->Lock(4 * kStride, 4 * kStride, &p, 0), D3D_OK);
  WriteRect(static_cast<ScreenVertex*>(p), 0, 1, 0xFFFF0000);
  b->Unlock();
  struct Case {
    VertexBuffer* vb;
    D3DCOLOR top, bottom;
  };
  for (const Case& c : {Case{a, 0xFF00FF00, 0xFF00FF00}, Case{b, 0xFF00FF00, 0xFFFF0000}}) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    DrawIndexed(c.vb, ib);
    const auto pixels = BackBuffer();
    EXPECT_EQ(At(pixels, 0, 0), c.top);
    EXPECT_EQ(At(pixels, 0, 1), c.bottom);
    ASSERT_EQ(c.vb->Lock(5 * kStride, kStride, &p, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<ScreenVertex*>(p)->color, c.bottom);
    c.vb->Unlock();
  }
  EXPECT_EQ(device_->SharedBuffers().used_bytes, one + 8 * kStride);
  // The first owner going does not take the shared bytes with it.
  VertexBuffer* c = MakeColumn(0, 0xFF00FF00, 0xFF00FF00);
  a->Release();
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  DrawIndexed(c, ib);
  EXPECT_EQ(At(BackBuffer(), 0, 1), 0xFF00FF00u);
  Unbind();
  b->Release();
  c->Release();
  ib->Release();
  EXPECT_EQ(device_->SharedBuffers().used_bytes, 0u);
}

}  // namespace
}  // namespace pgpu::testing
