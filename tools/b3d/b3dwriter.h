// Builds B3D model files from a description in code: the files the tests read, the samples
// b3dwrite writes and the demonstration's scene.
//
// The description mirrors the file's chunks, not the reader's records, so a test can state
// exactly what lies in the file (including layouts the reader must cope with).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace b3dw {

struct Texture {
  std::string file;
  int flags = 1;
  int blend = 2;
  float x_pos = 0, y_pos = 0;
  float x_scale = 1, y_scale = 1;
  float rotation = 0;
};

struct Brush {
  std::string name;
  float red = 1, green = 1, blue = 1, alpha = 1;
  float shininess = 0;
  int blend = 1;
  int fx = 0;
  std::vector<int> textures;  // padded with -1 up to the file's n_texs
};

struct Vertex {
  std::array<float, 3> position{0, 0, 0};
  std::array<float, 3> normal{0, 0, 1};        // written when the VRTS flags have bit 1
  std::array<float, 4> color{1, 1, 1, 1};      // r, g, b, a; written when the flags have bit 2
  std::vector<float> tex_coords;               // padded with 0 up to sets x set size
};

struct TriangleSet {
  int brush_id = -1;
  std::vector<std::array<int, 3>> triangles;
};

struct Mesh {
  enum : int { kNormals = 1, kColors = 2 };
  int brush_id = -1;
  int flags = 0;
  int tex_coord_sets = 0;
  int tex_coord_set_size = 0;
  std::vector<Vertex> vertices;
  std::vector<TriangleSet> tri_sets;  // one TRIS chunk each
};

struct Key {
  int frame = 0;
  std::array<float, 3> position{0, 0, 0};
  std::array<float, 3> scale{1, 1, 1};
  std::array<float, 4> rotation{1, 0, 0, 0};  // w, x, y, z as in the file
};

struct Keys {
  enum : int { kPosition = 1, kScale = 2, kRotation = 4 };
  int flags = 0;
  std::vector<Key> keys;
};

// Version 1 writes (flags, frames, fps); version 2 writes flags and every sequence record.
struct Sequence {
  int start_frame = 0;
  int end_frame = 0;
  float fps = 0;
};
struct Anim {
  int flags = 0;
  int frames = 0;                    // version 1
  float fps = 0;                     // version 1
  std::vector<Sequence> sequences;   // version 2
};

struct Node {
  std::string name;
  std::array<float, 3> position{0, 0, 0};
  std::array<float, 3> scale{1, 1, 1};
  std::array<float, 4> rotation{1, 0, 0, 0};  // w, x, y, z as in the file
  std::optional<Mesh> mesh;
  // A BONE chunk: (vertex id, weight) pairs of the nearest mesh above.
  std::optional<std::vector<std::pair<int, float>>> bone;
  std::vector<Keys> keys;  // one KEYS chunk each
  std::optional<Anim> anim;
  std::vector<Node> children;
};

struct Scene {
  int version = 1;
  std::vector<Texture> textures;
  std::vector<Brush> brushes;
  int brush_texture_slots = -1;  // n_texs of the BRUS chunk; -1: the most any brush names
  std::vector<Node> roots;       // top-level NODE chunks, in order
};

// A growing little-endian byte buffer with nested chunks.
class ChunkWriter {
 public:
  void Begin(const char* tag);  // four characters
  void End();                   // patches the length of the innermost open chunk
  void Int(std::int32_t v);
  void Float(float v);
  void String(const std::string& s);  // with its zero byte
  void Raw(const void* data, std::size_t n);
  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::vector<std::size_t> open_;
};

std::vector<std::uint8_t> Write(const Scene& scene);
bool WriteFile(const Scene& scene, const std::string& path);

// Samples: a textured cube; a skinned arm (two bones, keys, a sequence); the same in version
// 2 with two sequences; and the demonstration's scene (a floor 80 metres across, pillars,
// crates and low walls around the light's path, the children "Metal" and "Glass" that the
// program hides and "metal" that it shows; brushes with a diffuse texture in slot 0 and a
// normal map in slot 2, "Crate" without a normal map and "Steel" without a diffuse texture).
Scene CubeScene();
Scene SkinnedScene(int version);
Scene DemoScene();
// A grid of `vertices` vertices (at most 65536 per mesh node) with normals, colours and one
// texture-coordinate set, for measuring the reader.
Scene GridScene(int vertices);

}  // namespace b3dw
