// Shared GL buffers for small static vertex and index data: many small buffers live as ranges
// of a few large GL buffers, so that draws of different small meshes keep one vertex array
// bound and the driver tracks a few buffer objects instead of one per mesh.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/gpu/device.h"

namespace pgpu {

struct DeviceImpl;

// One large GL buffer and the free ranges in it.
struct BufferBlock {
  unsigned gl_name = 0;
  DWORD size = 0;
  DWORD used = 0;                                 // bytes handed out (alignment gaps stay free)
  std::uint64_t serial = 0;                       // for element-buffer bookkeeping; never reused
  std::map<DWORD, DWORD> free;                    // offset -> length, neighbours merged
  std::vector<VertexBuffer::VertexArray> arrays;  // vertex arrays reading this block
};

// What a buffer holds: the CPU copy every lock hands out and where GL keeps it. Small static
// buffers holding the same bytes (copies of one primitive, say) share one; a lock that may
// write gives its buffer a copy of its own first.
struct BufferContents {
  std::vector<std::uint8_t> bytes;
  unsigned gl_name = 0;          // 0 until placed
  BufferBlock* block = nullptr;  // a range of a shared block, or a GL buffer of its own
  DWORD gl_offset = 0;
  DWORD users = 1;
  unsigned target = 0;  // vertex or index data: never shared between the two
  std::uint64_t hash = 0;
  bool listed = false;  // findable by its bytes
};

// The blocks of one kind of data (vertices or indices).
class BufferArena {
 public:
  // Buffers up to this size are placed in blocks; larger ones keep a GL buffer of their own.
  static constexpr DWORD kLargestShared = 64 * 1024;
  static constexpr DWORD kBlockSize = 1024 * 1024;
  // The first block is this small; each new one is as large as all the others together, up
  // to kBlockSize.
  static constexpr DWORD kFirstBlockSize = 128 * 1024;

  explicit BufferArena(DeviceImpl* device) : device_(device) {}
  ~BufferArena();
  BufferArena(const BufferArena&) = delete;
  BufferArena& operator=(const BufferArena&) = delete;

  // A range of `size` bytes at a multiple of `align`, uploaded from `data`; null when GL gave
  // no storage.
  BufferBlock* Place(DWORD size, DWORD align, const void* data, DWORD* offset);
  // Gives a range back. A block left empty is deleted unless it is the only empty one, so
  // that freeing many meshes returns their memory and one mesh made and freed per frame does
  // not make a block per frame.
  void Free(BufferBlock* block, DWORD offset, DWORD size);

  // Vertex arrays of every block (a declaration going away walks them).
  template <typename F>
  void ForEachBlock(F&& f) {
    for (auto& b : blocks_) f(*b);
  }
  void Figures(DWORD* blocks, std::uint64_t* reserved, std::uint64_t* used) const;
  // Deletes every block's GL objects (the context is current).
  void Clear();

 private:
  void DeleteBlock(BufferBlock& block);
  DeviceImpl* device_;
  std::vector<std::unique_ptr<BufferBlock>> blocks_;
  std::size_t last_ = 0;  // the block the last range came from: where the next is likely to fit
};

}  // namespace pgpu
