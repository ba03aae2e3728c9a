// Vertex and index buffers: a CPU copy that every lock hands out (so write-only buffers still
// answer reads) and every last unlock uploads, only the bytes locked, into the buffer's GL
// storage: a GL buffer of its own, or for small static buffers a range of a shared block.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/gpu/device_impl.h"

namespace pgpu {

std::uint64_t NextSerial() {
  static std::uint64_t serial = 0;
  return ++serial;
}

VertexBuffer::VertexBuffer(Device* device, DWORD size, DWORD usage, DWORD fvf, D3DPOOL pool, unsigned target)
    : Resource(device), size_(size), usage_(usage), fvf_(fvf), pool_(pool), target_(target), serial_(NextSerial()),
      contents_(new BufferContents) {
  contents_->bytes.assign(size, 0);
  contents_->target = target;
  if (!(usage & D3DUSAGE_DYNAMIC)) return;  // static: storage at the first draw
  device_->MakeCurrent();
  glGenBuffers(1, &contents_->gl_name);
  // Element buffers are bound through a vertex array; upload through the copy-write target.
  glBindBuffer(GL_COPY_WRITE_BUFFER, contents_->gl_name);
  glBufferData(GL_COPY_WRITE_BUFFER, size, contents_->bytes.data(), GL_DYNAMIC_DRAW);
}

VertexBuffer::~VertexBuffer() {
  device_->FlushPendingDraw();  // held draws may read this buffer
  device_->MakeCurrent();
  device_->impl_->ForgetBuffer(this);
  DropContents();
}

IndexBuffer::IndexBuffer(Device* device, DWORD size, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : VertexBuffer(device, size, usage, 0, pool, GL_ELEMENT_ARRAY_BUFFER), format_(format) {}

bool VertexBuffer::Shared() const { return !(usage_ & D3DUSAGE_DYNAMIC) && size_ <= BufferArena::kLargestShared; }

bool VertexBuffer::Place(DWORD align) {
  BufferContents& c = *contents_;
  if (c.gl_name) return true;
  DeviceImpl& d = *device_->impl_;
  if (Shared()) {
    BufferArena& arena = target_ == GL_ELEMENT_ARRAY_BUFFER ? d.index_arena : d.vertex_arena;
    c.block = arena.Place(size_, align, c.bytes.data(), &c.gl_offset);
    if (c.block) c.gl_name = c.block->gl_name;
    return c.block != nullptr;
  }
  glGenBuffers(1, &c.gl_name);
  glBindBuffer(GL_COPY_WRITE_BUFFER, c.gl_name);
  glBufferData(GL_COPY_WRITE_BUFFER, size_, c.bytes.data(), GL_STATIC_DRAW);
  return true;
}

namespace {

void Unlist(DeviceImpl& d, BufferContents* c) {
  if (!c->listed) return;
  auto [first, last] = d.contents_by_hash.equal_range(c->hash);
  for (auto it = first; it != last; ++it)
    if (it->second == c) {
      d.contents_by_hash.erase(it);
      break;
    }
  c->listed = false;
}

}  // namespace

void VertexBuffer::DropContents() {
  BufferContents* c = contents_;
  contents_ = nullptr;
  if (--c->users > 0) return;
  DeviceImpl& d = *device_->impl_;
  Unlist(d, c);
  if (c->block) (target_ == GL_ELEMENT_ARRAY_BUFFER ? d.index_arena : d.vertex_arena).Free(c->block, c->gl_offset, size_);
  else if (c->gl_name) glDeleteBuffers(1, &c->gl_name);
  delete c;
}

void VertexBuffer::Unshare() {
  DeviceImpl& d = *device_->impl_;
  if (contents_->users == 1) {
    Unlist(d, contents_);  // its bytes are about to change
    return;
  }
  auto* own = new BufferContents;
  own->bytes = contents_->bytes;
  own->target = target_;
  --contents_->users;
  contents_ = own;
}

void VertexBuffer::ShareIdentical() {
  DeviceImpl& d = *device_->impl_;
  BufferContents* c = contents_;
  const std::string_view view(reinterpret_cast<const char*>(c->bytes.data()), c->bytes.size());
  c->hash = std::hash<std::string_view>{}(view) ^ (target_ == GL_ELEMENT_ARRAY_BUFFER ? 0x9E3779B97F4A7C15u : 0);
  auto [first, last] = d.contents_by_hash.equal_range(c->hash);
  for (auto it = first; it != last; ++it) {
    BufferContents* other = it->second;
    if (other->target != c->target || other->bytes.size() != c->bytes.size() || std::memcmp(other->bytes.data(), c->bytes.data(), view.size()) != 0)
      continue;
    ++other->users;
    DropContents();
    contents_ = other;
    return;
  }
  d.contents_by_hash.emplace(c->hash, c);
  c->listed = true;
}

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
    // A pointer an outer lock handed out keeps reading the shared bytes: nesting a writing
    // lock inside a read-only one of the same buffer is the caller's race, as in Direct3D.
    if (contents_->users > 1 || contents_->listed) Unshare();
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
  *data = contents_->bytes.data() + offset;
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
  device_->FlushPendingDraw();  // held draws read the bytes as they were
  const bool whole = discard_ || (dirty_begin_ == 0 && dirty_end_ == size_);
  if (target_ == GL_ELEMENT_ARRAY_BUFFER) {
    auto* ib = static_cast<IndexBuffer*>(this);
    const DWORD begin = discard_ ? 0 : dirty_begin_, end = discard_ ? size_ : dirty_end_;
    const std::uint8_t* bytes = contents_->bytes.data();
    if (ib->format_ == D3DFMT_INDEX16) {
      for (DWORD i = begin & ~1u; i + 2 <= end; i += 2) {
        std::uint16_t v;
        std::memcpy(&v, bytes + i, 2);
        ib->max_index_ = std::max<std::uint32_t>(ib->max_index_, v);
      }
    } else {
      for (DWORD i = begin & ~3u; i + 4 <= end; i += 4) {
        std::uint32_t v;
        std::memcpy(&v, bytes + i, 4);
        ib->max_index_ = std::max(ib->max_index_, v);
      }
    }
  }
  // Only a whole write looks for identical contents: finding them costs a pass over the
  // bytes, no more than writing them did.
  // Letting go of contents may delete GL objects: the device's context must be current.
  if (whole && Shared()) {
    device_->MakeCurrent();
    ShareIdentical();
  }
  BufferContents& c = *contents_;
  if (c.gl_name && c.users == 1) {
    device_->MakeCurrent();
    glBindBuffer(GL_COPY_WRITE_BUFFER, c.gl_name);
    if (discard_ && !c.block) {
      // A fresh store: draws still queued keep reading the old one.
      glBufferData(GL_COPY_WRITE_BUFFER, size_, c.bytes.data(), GL_DYNAMIC_DRAW);
    } else if (discard_) {
      // A range of a shared block cannot be orphaned on its own: GL orders the write after
      // the draws already queued.
      glBufferSubData(GL_COPY_WRITE_BUFFER, c.gl_offset, size_, c.bytes.data());
    } else {
      glBufferSubData(GL_COPY_WRITE_BUFFER, c.gl_offset + dirty_begin_, dirty_end_ - dirty_begin_,
                      c.bytes.data() + dirty_begin_);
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
