// Reading model bytes in a test, and small scene pieces the tests share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "b3dwriter.h"
#include "engine/loaders/b3dloader.h"

namespace b3dtest {

struct Loaded {
  pelm::B3DNode root;
  std::vector<pelm::B3DTexture> textures;
  std::vector<pelm::B3DBrush> brushes;
  int version = 0;
};

inline Loaded Read(const std::uint8_t* data, std::size_t size) {
  Loaded l;
  pelm::B3DLoader loader;
  loader.LoadMemory(data, size, l.root, l.textures, l.brushes);
  l.version = loader.version;
  return l;
}
inline Loaded Read(const std::vector<std::uint8_t>& bytes) { return Read(bytes.data(), bytes.size()); }
inline Loaded Read(const b3dw::Scene& scene) { return Read(b3dw::Write(scene)); }

// A file in the test's temporary folder, removed with the object.
struct TempFile {
  explicit TempFile(const std::string& name, const std::vector<std::uint8_t>& bytes);
  ~TempFile();
  std::string path;
};

// n vertices at (i, 0, 0) with one triangle set (0, 1, 2).
b3dw::Mesh LineMesh(int n);
b3dw::Node MeshNode(const std::string& name, int vertices);
b3dw::Node BoneNode(const std::string& name, std::vector<std::pair<int, float>> weights);

}  // namespace b3dtest
