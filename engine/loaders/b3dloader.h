// The B3D model reader: one file in, a tree of node records and the file's texture and brush
// lists out. It creates no engine object; the model builder and the animation code turn these
// records into meshes, surfaces, bones and animators.
//
// Every record is a plain value: copying a node copies its whole subtree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/math.h"

namespace pelm {

class Texture;

// A rotation quaternion, x, y, z, w in that order; identity by default.
struct B3DRotation {
  float x = 0, y = 0, z = 0, w = 1;
};

// One vertex as the surfaces store it: the same 84-byte layout, field for field, so the model
// builder copies these records straight into a vertex buffer.
struct B3DVertex {
  Vector3 position;
  float weight[3] = {0, 0, 0};
  std::uint8_t bone[4] = {0, 0, 0, 0};  // blend indices; 0 = free
  Vector3 normal{0, 0, 1};
  Vector3 binormal{0, 1, 0};
  Vector3 tangent{1, 0, 0};
  std::uint32_t color = 0x00FFFFFF;  // ARGB, alpha in the top byte
  float u0 = 0, v0 = 0;
  float u1 = 0, v1 = 0;
};
static_assert(sizeof(B3DVertex) == 84 && offsetof(B3DVertex, weight) == 12 &&
                  offsetof(B3DVertex, bone) == 24 && offsetof(B3DVertex, normal) == 28 &&
                  offsetof(B3DVertex, binormal) == 40 && offsetof(B3DVertex, tangent) == 52 &&
                  offsetof(B3DVertex, color) == 64 && offsetof(B3DVertex, u0) == 68 &&
                  offsetof(B3DVertex, u1) == 76,
              "B3DVertex must keep the surface vertex layout");

// Three 16-bit vertex indices in front-face (clockwise) order.
struct B3DTriangle {
  std::uint16_t index[3] = {0, 0, 0};
};

struct B3DTexture {
  std::string file;  // the name without its directory
  int flags = 1;
  int blend = 2;
  float x_pos = 0, y_pos = 0;
  float x_scale = 1, y_scale = 1;
  float rotation = 0;
  Texture* texture = nullptr;  // filled by the model builder
};

struct B3DBrush {
  static constexpr int kTextureSlots = 8;
  std::string name;
  float red = 1, green = 1, blue = 1, alpha = 1;
  float shininess = 0;
  int blend = 1;
  float fx = 0;  // the file's int, as a float
  int texture_id[kTextureSlots] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

struct B3DTriSet {
  int brush_id = -1;
  std::uint8_t vertex_alpha = 0;  // 1 when a triangle touches a vertex of alpha below 255
  std::vector<B3DVertex> vertices;  // every vertex of the MESH, also those no triangle uses
  std::vector<B3DTriangle> triangles;
};

struct AnimKey {
  enum : int { kPosition = 1, kScale = 2, kRotation = 4 };
  int flags = 0;
  int set = 0;  // animation set the key belongs to; the reader always leaves 0
  int frame = 0;
  Vector3 position;
  Vector3 scale{1, 1, 1};
  B3DRotation rotation;
};

struct B3DBoneWeight {
  int vertex_id = 0;
  float weight = 0;
};

struct B3DSequence {
  int flags = 0;
  int start_frame = 0;
  int end_frame = 0;
  float fps = 0;
};

struct B3DNode {
  static constexpr int kRootBone = 300;  // bone index of the grouping node "loaderRootBone"
  std::string name;
  Vector3 position;
  Vector3 scale{1, 1, 1};
  B3DRotation rotation;
  std::vector<B3DNode> children;
  std::vector<B3DTriSet> tri_sets;
  std::vector<AnimKey> keys;
  std::vector<B3DBoneWeight> bone_weights;
  std::vector<B3DSequence> sequences;
  int bone_index = 0;  // 0 not a bone, 1.. the bone's number, kRootBone the grouping node
};

// A bounded read position over a span of bytes. Reading past the end yields zeros and leaves
// the position at the end, so no value read from a file can move the reader outside it.
class B3DCursor {
 public:
  B3DCursor(const std::uint8_t* data, std::size_t size) : data_(data), end_(size) {}

  std::size_t pos() const { return pos_; }
  std::size_t end() const { return end_; }
  std::size_t remaining() const { return end_ - pos_; }
  bool AtEnd() const { return pos_ >= end_; }
  void Seek(std::size_t p) { pos_ = p < end_ ? p : end_; }

  // A cursor over [pos, pos + length) clipped to this one; this one moves past it.
  B3DCursor Take(std::size_t length);

  void Bytes(void* out, std::size_t n);
  std::int32_t Int() {
    if (remaining() < 4) [[unlikely]]
      return ShortInt();
    const std::uint8_t* b = data_ + pos_;
    pos_ += 4;
    return static_cast<std::int32_t>(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 |
                                     std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24);
  }
  float Float() {
    std::int32_t bits = Int();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  // Up to a zero byte (consumed, not kept) or the end.
  std::string String();

 private:
  B3DCursor(const std::uint8_t* data, std::size_t begin, std::size_t end)
      : data_(data), pos_(begin), end_(end) {}
  std::int32_t ShortInt();  // an int cut by the end: the missing bytes read as zero
  const std::uint8_t* data_;
  std::size_t pos_ = 0;
  std::size_t end_;
};

class B3DLoader {
 public:
  virtual ~B3DLoader() = default;

  // Reads the whole file. Every failure is reported and ends the process; true otherwise.
  virtual bool LoadFile(const char* file_name, B3DNode& root, std::vector<B3DTexture>& textures,
                        std::vector<B3DBrush>& brushes);
  // The same read over a file already in memory.
  bool LoadMemory(const std::uint8_t* data, std::size_t size, B3DNode& root,
                  std::vector<B3DTexture>& textures, std::vector<B3DBrush>& brushes);

  int version = 0;
  int bone_counter = 1;

  // Nesting deeper than this is skipped, so that no file can exhaust the stack.
  static constexpr int kMaxNodeDepth = 1000;

 private:
  struct ChunkHeader {
    char tag[4] = {0, 0, 0, 0};
    std::int32_t length = 0;
    bool Is(const char* name) const;
  };

  ChunkHeader ReadChunkHeader(B3DCursor& in);
  // The body of a chunk whose header was just read, clipped to what holds it.
  B3DCursor Body(B3DCursor& in, const ChunkHeader& header);

  B3DNode ReadNode(B3DCursor& body, B3DNode* mesh_node, int depth);
  std::vector<B3DTriSet> ReadMesh(B3DCursor& body);
  // Entry readers answer false, leaving the entry unused, at the end of the body or on an
  // entry the body cuts short.
  bool ReadTexture(B3DCursor& in, B3DTexture& out);
  bool ReadBrush(B3DCursor& in, int n_texs, B3DBrush& out);
  B3DVertex ReadVertex(B3DCursor& in, int flags, int tex_coord_sets, int tex_coord_set_size);
  AnimKey ReadKey(B3DCursor& in, int flags);
  B3DSequence ReadSequence(B3DCursor& in, int flags);
  void ReadBone(B3DCursor& body, B3DNode& bone, B3DNode* mesh_node);
  // False for a pair whose vertex the first set lacks: it is skipped.
  bool ReadBoneWeight(B3DCursor& in, B3DTriSet& first_set, B3DBoneWeight& out);
  void ReadAnim(B3DCursor& in, const ChunkHeader& header, B3DNode& node);
};

}  // namespace pelm
