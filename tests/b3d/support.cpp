#include "support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

namespace b3dtest {

TempFile::TempFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  path = testing::TempDir() + "b3d_" + std::to_string(getpid()) + "_" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

TempFile::~TempFile() { std::remove(path.c_str()); }

b3dw::Mesh LineMesh(int n) {
  b3dw::Mesh mesh;
  for (int i = 0; i < n; ++i) {
    b3dw::Vertex v;
    v.position = {float(i), 0, 0};
    mesh.vertices.push_back(v);
  }
  mesh.tri_sets.push_back(b3dw::TriangleSet{.brush_id = -1, .triangles = {{0, 1, 2}}});
  return mesh;
}

b3dw::Node MeshNode(const std::string& name, int vertices) {
  b3dw::Node node;
  node.name = name;
  node.mesh = LineMesh(vertices);
  return node;
}

b3dw::Node BoneNode(const std::string& name, std::vector<std::pair<int, float>> weights) {
  b3dw::Node node;
  node.name = name;
  node.bone = std::move(weights);
  return node;
}

}  // namespace b3dtest
