#include "engine/loaders/b3dloader.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "engine/frame/report.h"
#include "engine/loaders/helpers.h"

namespace pelm {

// ---- bounded cursor -------------------------------------------------------------------------

B3DCursor B3DCursor::Take(std::size_t length) {
  std::size_t begin = pos_;
  std::size_t stop = length <= remaining() ? pos_ + length : end_;
  pos_ = stop;
  return B3DCursor(data_, begin, stop);
}

void B3DCursor::Bytes(void* out, std::size_t n) {
  std::size_t have = n <= remaining() ? n : remaining();
  if (have > 0) std::memcpy(out, data_ + pos_, have);
  if (have < n) std::memset(static_cast<std::uint8_t*>(out) + have, 0, n - have);
  pos_ += have;
}

std::int32_t B3DCursor::ShortInt() {
  std::uint8_t b[4];
  Bytes(b, 4);
  return static_cast<std::int32_t>(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 |
                                   std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24);
}

std::string B3DCursor::String() {
  const std::uint8_t* begin = data_ + pos_;
  const void* zero = remaining() > 0 ? std::memchr(begin, 0, remaining()) : nullptr;
  std::size_t n = zero ? static_cast<const std::uint8_t*>(zero) - begin : remaining();
  std::string s(reinterpret_cast<const char*>(begin), n);
  Seek(pos_ + n + (zero ? 1 : 0));
  return s;
}

// ---- value helpers --------------------------------------------------------------------------

namespace {

constexpr const char* kLoadFile = "B3DLoader::LoadFile";

float Snap(float v) { return std::fabs(v) < 0.00001f ? 0.0f : v; }

Vector3 ReadVector(B3DCursor& in) {
  Vector3 v;
  v.x = Snap(in.Float());
  v.y = Snap(in.Float());
  v.z = Snap(in.Float());
  return v;
}

// Stored w, x, y, z; kept as the conjugate, which is the rotation the engine's matrices expect.
// Exporters write (0, 0, 0, 0) for "no rotation"; taken literally it turns every position
// below it into NaN, so it reads as the identity.
B3DRotation ReadRotation(B3DCursor& in) {
  float w = Snap(in.Float()), x = Snap(in.Float()), y = Snap(in.Float()), z = Snap(in.Float());
  if (w == 0.0f && x == 0.0f && y == 0.0f && z == 0.0f) return B3DRotation{0.0f, 0.0f, 0.0f, 1.0f};
  return B3DRotation{-x, -y, -z, w};
}

// A colour component 0..1 as a byte; values outside the range saturate instead of wrapping.
std::uint32_t ColorByte(float c) {
  float v = c * 255.0f;
  if (!(v > 0.0f)) return 0;  // also NaN
  if (v >= 255.0f) return 255;
  return static_cast<std::uint32_t>(v);
}

// Entry sizes are worked out in 64 bits: the counts come from the file.
// Beyond 2^32 floats a vertex cannot fit in any file; the cap keeps the byte count in range.
std::int64_t TexCoordFloats(int sets, int size) {
  if (sets <= 0 || size <= 0) return 0;
  std::int64_t n = std::int64_t(sets) * size;
  return n < (std::int64_t(1) << 32) ? n : (std::int64_t(1) << 32);
}

std::size_t Length(std::int32_t length) { return length > 0 ? std::size_t(length) : 0; }

}  // namespace

bool B3DLoader::ChunkHeader::Is(const char* name) const { return std::memcmp(tag, name, 4) == 0; }

B3DLoader::ChunkHeader B3DLoader::ReadChunkHeader(B3DCursor& in) {
  ChunkHeader h;
  in.Bytes(h.tag, 4);
  h.length = in.Int();
  return h;
}

B3DCursor B3DLoader::Body(B3DCursor& in, const ChunkHeader& header) {
  return in.Take(Length(header.length));
}

// ---- file -----------------------------------------------------------------------------------

bool B3DLoader::LoadFile(const char* file_name, B3DNode& root, std::vector<B3DTexture>& textures,
                         std::vector<B3DBrush>& brushes) {
  std::vector<std::uint8_t> bytes;
  if (!ReadModelFile(file_name, bytes)) FailAs(kLoadFile, "Can't open file with model!");
  return LoadMemory(bytes.data(), bytes.size(), root, textures, brushes);
}

bool B3DLoader::LoadMemory(const std::uint8_t* data, std::size_t size, B3DNode& root,
                           std::vector<B3DTexture>& textures, std::vector<B3DBrush>& brushes) {
  B3DCursor in(data, size);
  if (in.remaining() < 4) FailAs(kLoadFile, "File is not B3D model!");
  ChunkHeader first = ReadChunkHeader(in);
  if (!first.Is("BB3D")) FailAs(kLoadFile, "File is not B3D model!");
  // The BB3D length is not trusted: every chunk after the version, to the end of the file, is
  // read as a top-level chunk.
  version = in.Int();

  while (in.remaining() >= 8) {
    ChunkHeader h = ReadChunkHeader(in);
    B3DCursor body = Body(in, h);
    if (h.Is("TEXS")) {
      B3DTexture t;
      while (ReadTexture(body, t)) textures.push_back(std::move(t));
    } else if (h.Is("BRUS")) {
      int n_texs = body.Int();
      B3DBrush b;
      while (ReadBrush(body, n_texs, b)) brushes.push_back(std::move(b));
    } else if (h.Is("NODE")) {
      bone_counter = 1;
      root = ReadNode(body, nullptr, 0);
    }
  }
  return true;
}

bool B3DLoader::ReadTexture(B3DCursor& in, B3DTexture& out) {
  if (in.AtEnd()) return false;
  out = B3DTexture();
  out.file = TextureFileName(in.String());
  if (in.remaining() < 28) return false;  // a cut entry is dropped
  out.flags = in.Int();
  out.blend = in.Int();
  out.x_pos = in.Float();
  out.y_pos = in.Float();
  out.x_scale = in.Float();
  out.y_scale = in.Float();
  out.rotation = in.Float();
  return true;
}

bool B3DLoader::ReadBrush(B3DCursor& in, int n_texs, B3DBrush& out) {
  if (in.AtEnd()) return false;
  out = B3DBrush();
  out.name = in.String();
  std::int64_t ids = n_texs > 0 ? n_texs : 0;
  if (std::int64_t(in.remaining()) < 28 + 4 * ids) return false;
  out.red = in.Float();
  out.green = in.Float();
  out.blue = in.Float();
  out.alpha = in.Float();
  out.shininess = in.Float();
  out.blend = in.Int();
  out.fx = static_cast<float>(in.Int());
  // Ids past the eight slots are read to stay in step and dropped.
  for (std::int64_t i = 0; i < ids; ++i) {
    int id = in.Int();
    if (i < B3DBrush::kTextureSlots) out.texture_id[i] = id;
  }
  return true;
}

// ---- nodes ----------------------------------------------------------------------------------

B3DNode B3DLoader::ReadNode(B3DCursor& body, B3DNode* mesh_node, int depth) {
  B3DNode node;
  node.name = body.String();
  node.position = ReadVector(body);
  node.scale = ReadVector(body);
  node.rotation = ReadRotation(body);

  const int first_number = bone_counter;
  bone_counter = 1;

  while (body.remaining() >= 8) {
    ChunkHeader h = ReadChunkHeader(body);
    if (h.Is("ANIM")) {
      ReadAnim(body, h, node);
      continue;
    }
    B3DCursor sub = Body(body, h);
    if (h.Is("MESH")) {
      node.tri_sets = ReadMesh(sub);
    } else if (h.Is("BONE")) {
      bone_counter = first_number;
      node.bone_index = first_number;
      ReadBone(sub, node, mesh_node);
      ++bone_counter;
    } else if (h.Is("NODE")) {
      if (depth + 1 >= kMaxNodeDepth) continue;
      // Bones number on in file order across siblings; a node that is not a bone numbers its
      // own bones from 1 and must not disturb the count of the level that holds it.
      const int counter_before = bone_counter;
      B3DNode child = ReadNode(sub, node.bone_index == 0 ? &node : mesh_node, depth + 1);
      if (child.bone_index == 0) bone_counter = counter_before;
      node.children.push_back(std::move(child));
    } else if (h.Is("KEYS")) {
      int flags = sub.Int();
      std::size_t size = 4 + ((flags & AnimKey::kPosition) ? 12 : 0) +
                         ((flags & AnimKey::kScale) ? 12 : 0) + ((flags & AnimKey::kRotation) ? 16 : 0);
      while (sub.remaining() >= size) node.keys.push_back(ReadKey(sub, flags));
    }
  }

  // Several bone children hang under one grouping bone, after the node's other children.
  if (node.bone_index == 0) {
    std::size_t bones = 0;
    for (const B3DNode& c : node.children) bones += c.bone_index > 0 ? 1 : 0;
    if (bones > 1) {
      B3DNode group;
      group.name = "loaderRootBone";
      group.bone_index = B3DNode::kRootBone;
      std::vector<B3DNode> others;
      for (B3DNode& c : node.children)
        (c.bone_index > 0 ? group.children : others).push_back(std::move(c));
      others.push_back(std::move(group));
      node.children = std::move(others);
    }
  }

  if (mesh_node != nullptr && node.sequences.empty() && !mesh_node->sequences.empty())
    node.sequences = mesh_node->sequences;
  return node;
}

void B3DLoader::ReadAnim(B3DCursor& in, const ChunkHeader& header, B3DNode& node) {
  if (version == 1) {
    B3DCursor body = Body(in, header);
    B3DSequence s;
    s.flags = body.Int();
    int frames = body.Int();
    s.fps = body.Float();
    s.end_frame = static_cast<int>(static_cast<std::uint32_t>(frames) - 1u);
    node.sequences.push_back(s);
  } else if (version == 2) {
    // This engine's own form: the flags word comes before the length it declares.
    int flags = in.Int();
    B3DCursor body = Body(in, header);
    while (body.remaining() >= 12) node.sequences.push_back(ReadSequence(body, flags));
  } else {
    FailAs("B3DLoader::ReadNode", "Unsuported B3D file version!");
  }
}

B3DSequence B3DLoader::ReadSequence(B3DCursor& in, int flags) {
  B3DSequence s;
  s.flags = flags;
  s.start_frame = in.Int();
  s.end_frame = in.Int();
  s.fps = in.Float();
  return s;
}

AnimKey B3DLoader::ReadKey(B3DCursor& in, int flags) {
  AnimKey k;
  k.flags = flags;
  k.frame = in.Int();
  if (flags & AnimKey::kPosition) k.position = ReadVector(in);
  if (flags & AnimKey::kScale) k.scale = ReadVector(in);
  if (flags & AnimKey::kRotation) k.rotation = ReadRotation(in);
  return k;
}

// ---- bones ----------------------------------------------------------------------------------

void B3DLoader::ReadBone(B3DCursor& body, B3DNode& bone, B3DNode* mesh_node) {
  // Without vertices to weight, the chunk still makes the node a bone (animation-only files
  // rely on its number), but its pairs have nothing to name.
  if (mesh_node == nullptr || mesh_node->tri_sets.empty()) return;
  std::vector<B3DTriSet>& sets = mesh_node->tri_sets;
  bool changed = false;
  while (body.remaining() >= 8) {
    B3DBoneWeight w;
    if (ReadBoneWeight(body, sets.front(), w)) {
      bone.bone_weights.push_back(w);
      changed = true;
    }
  }
  // The other sets keep identical copies of the first set's vertices.
  if (changed)
    for (std::size_t i = 1; i < sets.size(); ++i) sets[i].vertices = sets.front().vertices;
}

bool B3DLoader::ReadBoneWeight(B3DCursor& in, B3DTriSet& first_set, B3DBoneWeight& out) {
  out.vertex_id = in.Int();
  out.weight = in.Float();
  if (out.vertex_id < 0 || std::size_t(out.vertex_id) >= first_set.vertices.size()) return false;
  B3DVertex& v = first_set.vertices[std::size_t(out.vertex_id)];
  for (int slot = 0; slot < 4; ++slot) {
    if (v.bone[slot] != 0) continue;
    v.bone[slot] = static_cast<std::uint8_t>(bone_counter & 0xFF);
    if (slot < 3) v.weight[slot] = out.weight;
    break;
  }
  return true;
}

// ---- meshes ---------------------------------------------------------------------------------

std::vector<B3DTriSet> B3DLoader::ReadMesh(B3DCursor& body) {
  std::vector<B3DTriSet> sets;
  const int mesh_brush = body.Int();
  ChunkHeader h = ReadChunkHeader(body);
  if (!h.Is("VRTS")) FailAs("B3DLoader::ReadMesh", "Expected \"VRTS\" chunk!");

  B3DCursor vrts = Body(body, h);
  const int flags = vrts.Int();
  const int sets_n = vrts.Int();
  const int set_size = vrts.Int();
  const std::int64_t size = 12 + ((flags & 1) ? 12 : 0) + ((flags & 2) ? 16 : 0) +
                            4 * TexCoordFloats(sets_n, set_size);
  std::vector<B3DVertex> vertices;
  vertices.reserve(vrts.remaining() / std::size_t(size));
  while (std::int64_t(vrts.remaining()) >= size)
    vertices.push_back(ReadVertex(vrts, flags, sets_n, set_size));

  // Indices are 16-bit: a triangle naming a vertex the mesh lacks, or one beyond their reach,
  // is dropped.
  const std::size_t addressable = vertices.size() < 65536 ? vertices.size() : 65536;
  while (body.remaining() >= 8) {
    ChunkHeader t = ReadChunkHeader(body);
    B3DCursor tris = Body(body, t);
    if (!t.Is("TRIS")) continue;
    B3DTriSet set;
    int brush = tris.Int();
    set.brush_id = brush == -1 ? mesh_brush : brush;
    set.triangles.reserve(tris.remaining() / 12);
    while (tris.remaining() >= 12) {
      std::int32_t id[3] = {tris.Int(), tris.Int(), tris.Int()};
      bool valid = true;
      for (std::int32_t i : id) valid = valid && i >= 0 && std::size_t(i) < addressable;
      if (!valid) continue;
      B3DTriangle tri;
      for (int k = 0; k < 3; ++k) {
        tri.index[k] = static_cast<std::uint16_t>(id[k]);
        if ((flags & 2) && (vertices[std::size_t(id[k])].color >> 24) < 255) set.vertex_alpha = 1;
      }
      set.triangles.push_back(tri);
    }
    sets.push_back(std::move(set));
  }
  // Each set holds all the vertices; the last one takes the list itself.
  for (std::size_t i = 0; i + 1 < sets.size(); ++i) sets[i].vertices = vertices;
  if (!sets.empty()) sets.back().vertices = std::move(vertices);
  return sets;
}

B3DVertex B3DLoader::ReadVertex(B3DCursor& in, int flags, int tex_coord_sets, int tex_coord_set_size) {
  B3DVertex v;
  v.position.x = in.Float();
  v.position.y = in.Float();
  v.position.z = in.Float();
  if (flags & 1) {
    v.normal.x = in.Float();
    v.normal.y = in.Float();
    v.normal.z = in.Float();
  }
  if (flags & 2) {
    std::uint32_t r = ColorByte(in.Float()), g = ColorByte(in.Float()), b = ColorByte(in.Float()),
                  a = ColorByte(in.Float());
    v.color = a << 24 | r << 16 | g << 8 | b;
  }
  // Walked as one count so that a huge number of empty sets costs nothing.
  const std::int64_t floats = TexCoordFloats(tex_coord_sets, tex_coord_set_size);
  for (std::int64_t i = 0; i < floats; ++i) {
    float value = in.Float();
    std::int64_t set = i / tex_coord_set_size, component = i % tex_coord_set_size;
    if (set > 1 || component > 1) continue;
    float& slot = set == 0 ? (component == 0 ? v.u0 : v.v0) : (component == 0 ? v.u1 : v.v1);
    slot = value;
  }
  return v;
}

}  // namespace pelm
