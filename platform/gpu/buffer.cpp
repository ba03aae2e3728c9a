// Vertex and index buffers: a CPU copy that every lock hands out (so write-only buffers still
// answer reads) and every last unlock uploads, only the bytes locked, into the buffer's GL
// storage: a GL buffer of its own, or for small static buffers a range of a shared block.
#include <algorithm>
#include <cstring>

#include "platform/gpu/device_impl.h"

namespace pgpu {

std::uint64_t NextSerial() {
  static std::uint64_t serial = 0;
  return ++serial;
}

VertexBuffer::VertexBuffer(Device* device, DWORD size, DWORD usage, DWORD fvf, D3DPOOL pool, unsigned target)
    : Resource(device), size_(size), usage_(usage), fvf_(fvf), pool_(pool), target_(target), serial_(NextSerial()),
      cpu_(size, 0) {
  if (!(usage & D3DUSAGE_DYNAMIC)) return;  // static: storage at the first draw
  device_->MakeCurrent();
  glGenBuffers(1, &gl_name_);
  // Element buffers are bound through a vertex array; upload through the copy-write target.
  glBindBuffer(GL_COPY_WRITE_BUFFER, gl_name_);
  glBufferData(GL_COPY_WRITE_BUFFER, size, cpu_.data(), GL_DYNAMIC_DRAW);
}

VertexBuffer::~VertexBuffer() {
  device_->MakeCurrent();
  DeviceImpl& d = *device_->impl_;
  d.ForgetBuffer(this);
  if (block_) (target_ == GL_ELEMENT_ARRAY_BUFFER ? d.index_arena : d.vertex_arena).Free(block_, gl_offset_, size_);
  else if (gl_name_) glDeleteBuffers(1, &gl_name_);
}

bool VertexBuffer::Shared() const { return !(usage_ & D3DUSAGE_DYNAMIC) && size_ <= BufferArena::kLargestShared; }

bool VertexBuffer::Place(DWORD align) {
  if (gl_name_) return true;
  DeviceImpl& d = *device_->impl_;
  if (Shared()) {
    BufferArena& arena = target_ == GL_ELEMENT_ARRAY_BUFFER ? d.index_arena : d.vertex_arena;
    block_ = arena.Place(size_, align, cpu_.data(), &gl_offset_);
    if (block_) gl_name_ = block_->gl_name;
    return block_ != nullptr;
  }
  glGenBuffers(1, &gl_name_);
  glBindBuffer(GL_COPY_WRITE_BUFFER, gl_name_);
  glBufferData(GL_COPY_WRITE_BUFFER, size_, cpu_.data(), GL_STATIC_DRAW);
  return true;
}

IndexBuffer::IndexBuffer(Device* device, DWORD size, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : VertexBuffer(device, size, usage, 0, pool, GL_ELEMENT_ARRAY_BUFFER), format_(format) {}

HRESULT VertexBuffer::Lock(DWORD offset, DWORD size, void** data, DWORD flags) {
  if (!data) return D3DERR_INVALIDCALL;
  *data = nullptr;
  if (size == 0) {
    if (offset > size_) return D3DERR_INVALIDCALL;
    size = size_ - offset;
  }
  if (offset > size_ || size > size_ - offset) return D3DERR_INVALIDCALL;
  if (flags & D3DLOCK_DISCARD) discard_ = true;
  if (!(flags & D3DLOCK_READONLY)) {
    ++write_count_;
    if (lock_count_ == 0 || dirty_end_ == dirty_begin_) {
      dirty_begin_ = offset;
      dirty_end_ = offset + size;
    } else {
      dirty_begin_ = std::min(dirty_begin_, offset);
      dirty_end_ = std::max(dirty_end_, offset + size);
    }
  }
  ++lock_count_;
  *data = cpu_.data() + offset;
  return D3D_OK;
}

HRESULT VertexBuffer::Unlock() {
  if (lock_count_ == 0) return D3DERR_INVALIDCALL;
  if (--lock_count_ > 0) return D3D_OK;
  OnUnlocked();
  return D3D_OK;
}

void VertexBuffer::OnUnlocked() {
  if (dirty_end_ <= dirty_begin_ && !discard_) return;
  if (gl_name_) {
    device_->MakeCurrent();
    glBindBuffer(GL_COPY_WRITE_BUFFER, gl_name_);
    if (discard_ && !block_) {
      // A fresh store: draws still queued keep reading the old one.
      glBufferData(GL_COPY_WRITE_BUFFER, size_, cpu_.data(), GL_DYNAMIC_DRAW);
    } else if (discard_) {
      // A range of a shared block cannot be orphaned on its own: GL orders the write after
      // the draws already queued.
      glBufferSubData(GL_COPY_WRITE_BUFFER, gl_offset_, size_, cpu_.data());
    } else {
      glBufferSubData(GL_COPY_WRITE_BUFFER, gl_offset_ + dirty_begin_, dirty_end_ - dirty_begin_,
                      cpu_.data() + dirty_begin_);
    }
  }
  if (target_ == GL_ELEMENT_ARRAY_BUFFER) {
    auto* ib = static_cast<IndexBuffer*>(this);
    const DWORD begin = discard_ ? 0 : dirty_begin_, end = discard_ ? size_ : dirty_end_;
    if (ib->format_ == D3DFMT_INDEX16) {
      for (DWORD i = begin & ~1u; i + 2 <= end; i += 2) {
        std::uint16_t v;
        std::memcpy(&v, cpu_.data() + i, 2);
        ib->max_index_ = std::max<std::uint32_t>(ib->max_index_, v);
      }
    } else {
      for (DWORD i = begin & ~3u; i + 4 <= end; i += 4) {
        std::uint32_t v;
        std::memcpy(&v, cpu_.data() + i, 4);
        ib->max_index_ = std::max(ib->max_index_, v);
      }
    }
  }
  discard_ = false;
  dirty_begin_ = dirty_end_ = 0;
}

HRESULT Device::CreateVertexBuffer(DWORD length, DWORD usage, DWORD fvf, D3DPOOL pool, VertexBuffer** buffer, void*) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  if (length == 0 || pool > D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
  *buffer = new VertexBuffer(this, length, usage, fvf, pool, GL_ARRAY_BUFFER);
  return D3D_OK;
}

HRESULT Device::CreateIndexBuffer(DWORD length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IndexBuffer** buffer,
                                  void*) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  if (length == 0 || pool > D3DPOOL_SCRATCH || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
    return D3DERR_INVALIDCALL;
  *buffer = new IndexBuffer(this, length, usage, format, pool);
  return D3D_OK;
}

Device::SharedBufferFigures Device::SharedBuffers() const {
  SharedBufferFigures f{};
  DWORD blocks = 0;
  std::uint64_t reserved = 0, used = 0;
  for (const BufferArena* arena : {&impl_->vertex_arena, &impl_->index_arena}) {
    arena->Figures(&blocks, &reserved, &used);
    f.blocks += blocks;
    f.reserved_bytes += reserved;
    f.used_bytes += used;
  }
  return f;
}

}  // namespace pgpu
