#include "platform/gpu/buffer_arena.h"

#include <algorithm>

#include "platform/gpu/device_impl.h"

namespace pgpu {

namespace {

// First fit at a multiple of align; the head and tail left over stay free.
bool TakeRange(BufferBlock& b, DWORD size, DWORD align, DWORD* offset) {
  for (auto it = b.free.begin(); it != b.free.end(); ++it) {
    const DWORD start = it->first, length = it->second;
    const std::uint64_t at = (std::uint64_t{start} + align - 1) / align * align;
    if (at + size > std::uint64_t{start} + length) continue;
    const auto begin = static_cast<DWORD>(at), end = begin + size;
    b.free.erase(it);
    if (begin > start) b.free.emplace(start, begin - start);
    if (start + length > end) b.free.emplace(end, start + length - end);
    b.used += size;
    *offset = begin;
    return true;
  }
  return false;
}

}  // namespace

BufferArena::~BufferArena() = default;

BufferBlock* BufferArena::Place(DWORD size, DWORD align, const void* data, DWORD* offset) {
  align = std::max<DWORD>(align, 4);
  BufferBlock* block = nullptr;
  if (last_ < blocks_.size() && TakeRange(*blocks_[last_], size, align, offset)) block = blocks_[last_].get();
  for (std::size_t i = 0; !block && i < blocks_.size(); ++i) {
    BufferBlock& b = *blocks_[i];
    if (i == last_ || b.size - b.used < size) continue;
    if (TakeRange(b, size, align, offset)) {
      block = &b;
      last_ = i;
    }
  }
  if (!block) {
    auto fresh = std::make_unique<BufferBlock>();
    // Blocks grow with what the arena holds: a small scene reserves little, a large one
    // soon reaches full-size blocks.
    std::uint64_t reserved = 0;
    for (const auto& b : blocks_) reserved += b->size;
    const auto grown = static_cast<DWORD>(std::clamp<std::uint64_t>(reserved, kFirstBlockSize, kBlockSize));
    fresh->size = std::max(grown, size);
    glGenBuffers(1, &fresh->gl_name);
    glBindBuffer(GL_COPY_WRITE_BUFFER, fresh->gl_name);
    glBufferData(GL_COPY_WRITE_BUFFER, fresh->size, nullptr, GL_STATIC_DRAW);
    if (glGetError() == GL_OUT_OF_MEMORY) {
      glDeleteBuffers(1, &fresh->gl_name);
      return nullptr;
    }
    fresh->serial = NextSerial();
    fresh->free.emplace(0, fresh->size);
    TakeRange(*fresh, size, align, offset);
    block = fresh.get();
    blocks_.push_back(std::move(fresh));
    last_ = blocks_.size() - 1;
  }
  glBindBuffer(GL_COPY_WRITE_BUFFER, block->gl_name);
  glBufferSubData(GL_COPY_WRITE_BUFFER, *offset, size, data);
  return block;
}

void BufferArena::Free(BufferBlock* block, DWORD offset, DWORD size) {
  block->used -= size;
  auto next = block->free.lower_bound(offset);
  DWORD begin = offset, end = offset + size;
  if (next != block->free.begin()) {
    auto prev = std::prev(next);
    if (prev->first + prev->second == begin) {
      begin = prev->first;
      block->free.erase(prev);
    }
  }
  if (next != block->free.end() && next->first == end) {
    end += next->second;
    block->free.erase(next);
  }
  block->free.emplace(begin, end - begin);
  if (block->used != 0) return;
  for (std::size_t i = 0; i < blocks_.size(); ++i) {
    BufferBlock& other = *blocks_[i];
    if (&other == block || other.used != 0) continue;
    // Another block is empty already: keep one of them only.
    auto it = std::find_if(blocks_.begin(), blocks_.end(), [&](const auto& b) { return b.get() == block; });
    DeleteBlock(*block);
    blocks_.erase(it);
    last_ = 0;
    return;
  }
}

void BufferArena::DeleteBlock(BufferBlock& block) {
  for (const VertexBuffer::VertexArray& a : block.arrays) {
    if (device_->bound_vao == a.vao) device_->bound_vao = 0;
    glDeleteVertexArrays(1, &a.vao);
  }
  block.arrays.clear();
  glDeleteBuffers(1, &block.gl_name);
}

void BufferArena::Figures(DWORD* blocks, std::uint64_t* reserved, std::uint64_t* used) const {
  *blocks = static_cast<DWORD>(blocks_.size());
  *reserved = *used = 0;
  for (const auto& b : blocks_) {
    *reserved += b->size;
    *used += b->used;
  }
}

void BufferArena::Clear() {
  for (auto& b : blocks_) DeleteBlock(*b);
  blocks_.clear();
  last_ = 0;
}

}  // namespace pgpu
