#include "b3dwriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace b3dw {

// ---- chunk writer ---------------------------------------------------------------------------

void ChunkWriter::Raw(const void* data, std::size_t n) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  bytes_.insert(bytes_.end(), p, p + n);
}

void ChunkWriter::Begin(const char* tag) {
  Raw(tag, 4);
  open_.push_back(bytes_.size());
  Int(0);
}

void ChunkWriter::End() {
  std::size_t at = open_.back();
  open_.pop_back();
  auto length = static_cast<std::uint32_t>(bytes_.size() - at - 4);
  for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<std::uint8_t>(length >> (8 * i));
}

void ChunkWriter::Int(std::int32_t v) {
  auto u = static_cast<std::uint32_t>(v);
  std::uint8_t b[4] = {std::uint8_t(u), std::uint8_t(u >> 8), std::uint8_t(u >> 16),
                       std::uint8_t(u >> 24)};
  Raw(b, 4);
}

void ChunkWriter::Float(float v) {
  std::int32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  Int(bits);
}

void ChunkWriter::String(const std::string& s) { Raw(s.c_str(), s.size() + 1); }

// ---- scene ----------------------------------------------------------------------------------

namespace {

template <std::size_t N>
void Floats(ChunkWriter& w, const std::array<float, N>& values) {
  for (float v : values) w.Float(v);
}

void WriteMesh(ChunkWriter& w, const Mesh& mesh) {
  w.Begin("MESH");
  w.Int(mesh.brush_id);
  w.Begin("VRTS");
  w.Int(mesh.flags);
  w.Int(mesh.tex_coord_sets);
  w.Int(mesh.tex_coord_set_size);
  const std::size_t tex_floats =
      std::size_t(std::max(mesh.tex_coord_sets, 0)) * std::size_t(std::max(mesh.tex_coord_set_size, 0));
  for (const Vertex& v : mesh.vertices) {
    Floats(w, v.position);
    if (mesh.flags & Mesh::kNormals) Floats(w, v.normal);
    if (mesh.flags & Mesh::kColors) Floats(w, v.color);
    for (std::size_t i = 0; i < tex_floats; ++i) w.Float(i < v.tex_coords.size() ? v.tex_coords[i] : 0.0f);
  }
  w.End();
  for (const TriangleSet& set : mesh.tri_sets) {
    w.Begin("TRIS");
    w.Int(set.brush_id);
    for (const auto& t : set.triangles)
      for (int id : t) w.Int(id);
    w.End();
  }
  w.End();
}

void WriteNode(ChunkWriter& w, const Node& node, int version) {
  w.Begin("NODE");
  w.String(node.name);
  Floats(w, node.position);
  Floats(w, node.scale);
  Floats(w, node.rotation);
  if (node.mesh) WriteMesh(w, *node.mesh);
  if (node.bone) {
    w.Begin("BONE");
    for (const auto& [vertex, weight] : *node.bone) {
      w.Int(vertex);
      w.Float(weight);
    }
    w.End();
  }
  for (const Keys& keys : node.keys) {
    w.Begin("KEYS");
    w.Int(keys.flags);
    for (const Key& k : keys.keys) {
      w.Int(k.frame);
      if (keys.flags & Keys::kPosition) Floats(w, k.position);
      if (keys.flags & Keys::kScale) Floats(w, k.scale);
      if (keys.flags & Keys::kRotation) Floats(w, k.rotation);
    }
    w.End();
  }
  if (node.anim) {
    const Anim& a = *node.anim;
    if (version == 2) {
      // The length counts the sequence records only; the flags word comes first, outside it.
      w.Raw("ANIM", 4);
      w.Int(static_cast<std::int32_t>(12 * a.sequences.size()));
      w.Int(a.flags);
      for (const Sequence& s : a.sequences) {
        w.Int(s.start_frame);
        w.Int(s.end_frame);
        w.Float(s.fps);
      }
    } else {
      w.Begin("ANIM");
      w.Int(a.flags);
      w.Int(a.frames);
      w.Float(a.fps);
      w.End();
    }
  }
  for (const Node& child : node.children) WriteNode(w, child, version);
  w.End();
}

}  // namespace

std::vector<std::uint8_t> Write(const Scene& scene) {
  ChunkWriter w;
  w.Begin("BB3D");
  w.Int(scene.version);
  if (!scene.textures.empty()) {
    w.Begin("TEXS");
    for (const Texture& t : scene.textures) {
      w.String(t.file);
      w.Int(t.flags);
      w.Int(t.blend);
      w.Float(t.x_pos);
      w.Float(t.y_pos);
      w.Float(t.x_scale);
      w.Float(t.y_scale);
      w.Float(t.rotation);
    }
    w.End();
  }
  if (!scene.brushes.empty()) {
    int slots = scene.brush_texture_slots;
    if (slots < 0) {
      slots = 0;
      for (const Brush& b : scene.brushes) slots = std::max(slots, int(b.textures.size()));
    }
    w.Begin("BRUS");
    w.Int(slots);
    for (const Brush& b : scene.brushes) {
      w.String(b.name);
      w.Float(b.red);
      w.Float(b.green);
      w.Float(b.blue);
      w.Float(b.alpha);
      w.Float(b.shininess);
      w.Int(b.blend);
      w.Int(b.fx);
      for (int i = 0; i < slots; ++i) w.Int(i < int(b.textures.size()) ? b.textures[i] : -1);
    }
    w.End();
  }
  for (const Node& root : scene.roots) WriteNode(w, root, scene.version);
  w.End();
  return std::move(w.bytes());
}

bool WriteFile(const Scene& scene, const std::string& path) {
  std::vector<std::uint8_t> bytes = Write(scene);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// ---- samples --------------------------------------------------------------------------------

namespace {

using V3 = std::array<float, 3>;

// Six faces of four vertices each, wound clockwise seen from outside (the engine's front
// face), with texture coordinates 0..1 across each face.
void AddBox(Mesh& mesh, TriangleSet& set, V3 centre, V3 half) {
  struct Face { V3 n, right, up; };
  static const Face faces[6] = {
      {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},   {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
      {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
  };
  static const float corner[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
  static const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (const Face& f : faces) {
    int base = int(mesh.vertices.size());
    for (int c = 0; c < 4; ++c) {
      Vertex v;
      for (int k = 0; k < 3; ++k)
        v.position[k] = centre[k] + half[k] * (f.n[k] + corner[c][0] * f.right[k] + corner[c][1] * f.up[k]);
      v.normal = f.n;
      v.tex_coords = {uv[c][0], uv[c][1]};
      mesh.vertices.push_back(v);
    }
    set.triangles.push_back({base, base + 1, base + 2});
    set.triangles.push_back({base, base + 2, base + 3});
  }
}

Node BoxNode(const std::string& name, V3 position, V3 half, int brush) {
  Node node;
  node.name = name;
  node.position = position;
  Mesh mesh;
  mesh.brush_id = brush;
  mesh.flags = Mesh::kNormals;
  mesh.tex_coord_sets = 1;
  mesh.tex_coord_set_size = 2;
  TriangleSet set;
  AddBox(mesh, set, {0, 0, 0}, half);
  mesh.tri_sets.push_back(set);
  node.mesh = mesh;
  return node;
}

}  // namespace

Scene CubeScene() {
  Scene scene;
  scene.textures.push_back(Texture{.file = "maps/crate.png"});
  scene.brushes.push_back(Brush{.name = "Crate", .shininess = 0.25f, .textures = {0}});
  scene.roots.push_back(BoxNode("Cube", {0, 0, 0}, {1, 1, 1}, 0));
  return scene;
}

Scene SkinnedScene(int version) {
  Scene scene;
  scene.version = version;
  scene.textures.push_back(Texture{.file = "skin.png"});
  scene.brushes.push_back(Brush{.name = "Skin", .red = 0.9f, .green = 0.7f, .blue = 0.6f, .textures = {0}});

  // Three square rings at heights 0, 2 and 4 joined by their sides.
  Mesh mesh;
  mesh.brush_id = 0;
  mesh.flags = Mesh::kNormals | Mesh::kColors;
  mesh.tex_coord_sets = 1;
  mesh.tex_coord_set_size = 2;
  static const float ring[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
  for (int level = 0; level < 3; ++level)
    for (int c = 0; c < 4; ++c) {
      Vertex v;
      v.position = {ring[c][0], 2.0f * level, ring[c][1]};
      v.normal = {ring[c][0] * 1.41421356f, 0, ring[c][1] * 1.41421356f};
      v.color = {1, 1, 1, 1};
      v.tex_coords = {c * 0.25f, level * 0.5f};
      mesh.vertices.push_back(v);
    }
  TriangleSet sides;
  for (int level = 0; level < 2; ++level)
    for (int c = 0; c < 4; ++c) {
      int a = level * 4 + c, b = level * 4 + (c + 1) % 4;
      sides.triangles.push_back({a, a + 4, b + 4});
      sides.triangles.push_back({a, b + 4, b});
    }
  mesh.tri_sets.push_back(sides);

  Node elbow;
  elbow.name = "Elbow";
  elbow.position = {0, 2, 0};
  elbow.bone = std::vector<std::pair<int, float>>{{4, 0.5f}, {5, 0.5f}, {6, 0.5f}, {7, 0.5f},
                                                  {8, 1.0f}, {9, 1.0f}, {10, 1.0f}, {11, 1.0f}};
  Keys turn{.flags = Keys::kRotation, .keys = {}};
  for (int frame : {0, 15, 30}) {
    float s = frame == 15 ? 0.38268343f : 0.0f, c = frame == 15 ? 0.92387953f : 1.0f;
    turn.keys.push_back(Key{.frame = frame, .rotation = {c, 0, 0, s}});
  }
  elbow.keys.push_back(turn);

  Node shoulder;
  shoulder.name = "Shoulder";
  shoulder.bone = std::vector<std::pair<int, float>>{{0, 1.0f}, {1, 1.0f}, {2, 1.0f}, {3, 1.0f},
                                                     {4, 0.5f}, {5, 0.5f}, {6, 0.5f}, {7, 0.5f}};
  Keys move{.flags = Keys::kPosition | Keys::kScale, .keys = {}};
  for (int frame : {0, 30}) move.keys.push_back(Key{.frame = frame, .position = {0, frame / 30.0f, 0}});
  shoulder.keys.push_back(move);
  shoulder.children.push_back(elbow);

  Node arm;
  arm.name = "Arm";
  arm.mesh = mesh;
  Anim anim{.flags = 0, .frames = 31, .fps = 30, .sequences = {}};
  if (version == 2) anim.sequences = {{0, 30, 30}, {30, 60, 15}};
  arm.anim = anim;
  arm.children.push_back(shoulder);
  scene.roots.push_back(arm);
  return scene;
}

Scene DemoScene() {
  Scene scene;
  // Brush slot 0 holds the diffuse texture, slot 2 the normal map. "Crate" has no normal map
  // and "Steel" no diffuse texture: the program gives them its neutral ones.
  struct Material {
    const char* name;
    bool diffuse, normal;
  };
  const Material materials[] = {{"Floor", true, true},  {"Stone", true, true}, {"Crate", true, false},
                                {"Steel", false, true}, {"Metal", true, true}, {"Glass", true, true}};
  for (const Material& m : materials) {
    int diffuse = -1, normal = -1;
    if (m.diffuse) {
      diffuse = int(scene.textures.size());
      scene.textures.push_back(Texture{.file = std::string(m.name) + "_D.png"});
    }
    if (m.normal) {
      normal = int(scene.textures.size());
      scene.textures.push_back(Texture{.file = std::string(m.name) + "_N.png"});
    }
    Brush b{.name = m.name, .shininess = 0.2f, .textures = {diffuse, -1, normal}};
    if (std::string(m.name) == "Glass") b.alpha = 0.4f;
    scene.brushes.push_back(b);
  }
  enum { kFloor, kStone, kCrate, kSteel, kMetal, kGlass };

  // Centimetres: the program scales the scene by 0.01. Positions and half sizes below are in
  // the program's units (metres); the light moves over x -20..20, y 5..15, z -20..10.
  auto box = [](const char* name, V3 centre, V3 half, int brush) {
    return BoxNode(name, {centre[0] * 100, centre[1] * 100, centre[2] * 100},
                   {half[0] * 100, half[1] * 100, half[2] * 100}, brush);
  };
  Node root;
  root.name = "Scene1";
  Node floor = box("Floor", {0, -0.5f, 0}, {40, 0.5f, 40}, kFloor);
  for (Vertex& v : floor.mesh->vertices)  // the floor texture repeats every 5 metres
    for (float& t : v.tex_coords) t *= 16;
  root.children.push_back(floor);
  root.children.push_back(box("PillarWest", {-8, 4, 0}, {1, 4, 1}, kStone));
  root.children.push_back(box("PillarSouth", {10, 5, -10}, {1.2f, 5, 1.2f}, kStone));
  root.children.push_back(box("PillarCorner", {-14, 3.5f, -14}, {1, 3.5f, 1}, kStone));
  root.children.push_back(box("PillarNorth", {6, 4.5f, 8}, {1, 4.5f, 1}, kStone));
  root.children.push_back(box("CrateSmall", {14, 1.5f, 6}, {1.5f, 1.5f, 1.5f}, kCrate));
  root.children.push_back(box("CrateLarge", {-4, 2, -12}, {2, 2, 2}, kCrate));
  root.children.push_back(box("WallNorth", {0, 1.5f, 18}, {12, 1.5f, 0.5f}, kStone));
  root.children.push_back(box("WallWest", {-24, 2, -4}, {0.5f, 2, 10}, kStone));
  root.children.push_back(box("WallEast", {24, 1.5f, -6}, {0.5f, 1.5f, 8}, kStone));
  // "Metal" and "Glass" are left out of the view by the program; "metal" is not.
  root.children.push_back(box("Metal", {2, 1, -4}, {1, 1, 1}, kMetal));
  root.children.push_back(box("Glass", {-10, 1, 8}, {1, 1, 1}, kGlass));
  root.children.push_back(box("metal", {16, 1.5f, -16}, {1.5f, 1.5f, 1.5f}, kSteel));
  scene.roots.push_back(root);
  return scene;
}

Scene GridScene(int vertices) {
  Scene scene;
  scene.brushes.push_back(Brush{.name = "Grid", .textures = {}});
  Node root;
  root.name = "Grid";
  const int width = 250;
  int left = vertices;
  for (int part = 0; left > 0; ++part) {
    int count = std::min(left, 65536 / width * width);
    left -= count;
    Mesh mesh;
    mesh.brush_id = 0;
    mesh.flags = Mesh::kNormals | Mesh::kColors;
    mesh.tex_coord_sets = 1;
    mesh.tex_coord_set_size = 2;
    mesh.vertices.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
      Vertex v;
      float x = float(i % width), z = float(i / width);
      v.position = {x, 0.01f * float((i * 7) % 13), z};
      v.normal = {0, 1, 0};
      v.color = {x / width, 0.5f, 1.0f, 1.0f};
      v.tex_coords = {x / width, z / 256.0f};
      mesh.vertices.push_back(v);
    }
    TriangleSet set;
    for (int i = 0; i + width < count; ++i) {
      if (i % width == width - 1) continue;
      set.triangles.push_back({i, i + width, i + width + 1});
      set.triangles.push_back({i, i + width + 1, i + 1});
    }
    mesh.tri_sets.push_back(set);
    Node node;
    node.name = "Part" + std::to_string(part);
    node.mesh = mesh;
    root.children.push_back(node);
  }
  scene.roots.push_back(root);
  return scene;
}

}  // namespace b3dw
