// What bone and node animation sets have in common: a frame range taken out of a set as a set
// of its own, and the B3D file an added sequence is read from.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/frame/report.h"
#include "engine/loaders/b3dloader.h"
#include "engine/loaders/helpers.h"

namespace pelm {

// Frame numbers come from hosts and files and may lie anywhere in the int range: their sums and
// differences are taken in 64 bits. A frame count or an end frame beyond the int range is held
// at its end.
inline int ClampFrame(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); }
// Frames from `from` to `to`.
inline int FrameSpan(int from, int to) { return ClampFrame(std::int64_t{to} - from); }
// The frame `count` frames after `start`.
inline int FrameAfter(int start, int count) { return ClampFrame(std::int64_t{start} + count); }
// How many frames `frame` lies after `from`, as a time in frames.
inline float FrameOffset(int frame, int from) { return static_cast<float>(std::int64_t{frame} - from); }

// Appends the frames first_frame..last_frame of set `index` as a new set and returns its
// index; `copy(source, set, first, last)` moves the keys. Reports as `where`.
template <class Set, class CopyKeys>
int ExtractSet(std::vector<std::unique_ptr<Set>>& sets, int index, int first_frame, int last_frame,
               const char* where, CopyKeys copy) {
  CheckAs(index >= 0 && static_cast<std::size_t>(index) < sets.size(), where, "Animation sequence does not exists!");
  const Set& source = *sets[static_cast<std::size_t>(index)];
  auto set = std::make_unique<Set>();
  set->fps = source.fps > 0 ? source.fps : 30.0f;
  set->frame_count = FrameSpan(first_frame, last_frame);
  set->start_frame = first_frame;
  set->duration = static_cast<float>(set->frame_count) / set->fps;
  copy(source, set.get(), first_frame, last_frame);
  sets.push_back(std::move(set));
  return static_cast<int>(sets.size()) - 1;
}

// The node tree of a B3D file read for its animation; a file of another type or one that does
// not load is reported as `where`.
inline void ReadAnimationFile(const char* file_name, const char* where, B3DNode* root) {
  CheckAs(DX9_GetMeshFileType(file_name) == 0, where, "Unsupported mesh file type!");
  B3DLoader loader;
  std::vector<B3DTexture> textures;
  std::vector<B3DBrush> brushes;
  CheckAs(loader.LoadFile(file_name, *root, textures, brushes), where, "Failed loading mesh from B3D file!");
}

}  // namespace pelm
