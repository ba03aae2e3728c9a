// The unit primitives: a sphere of radius 1, a cone and a cylinder of radius 1 from y = -1 to
// y = 1, and a cube with corners at +-1, each one surface of a fresh mesh. Front faces wind
// clockwise seen from outside.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/globals.h"
#include "engine/mesh.h"
#include "platform/gpukit/math.h"

namespace pelm {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFF;

Vertex MakeVertex(const Vector3& p, float u, float v) {
  Vertex vertex;
  vertex.Init();
  vertex.x = p.x, vertex.y = p.y, vertex.z = p.z;
  vertex.colour = kOpaqueWhite;
  vertex.u0 = vertex.u1 = u;
  vertex.v0 = vertex.v1 = v;
  return vertex;
}

// (sin a, 0, cos a): (0, 0, 1) turned about Y by a.
Vector3 RingPoint(float a, float y) {
  Matrix4 m;
  pgpukit::MatrixRotationY(&m, a);
  Vector3 p(0, 0, 1);
  pgpukit::Vec3TransformCoord(&p, &p, &m);
  return Vector3(p.x, y, p.z);
}

struct Builder {
  std::vector<Vertex> vertices;
  std::vector<std::uint16_t> indices;

  std::uint16_t Add(const Vertex& v) {
    vertices.push_back(v);
    return static_cast<std::uint16_t>(vertices.size() - 1);
  }
  void Triangle(int a, int b, int c) {
    indices.push_back(static_cast<std::uint16_t>(a));
    indices.push_back(static_cast<std::uint16_t>(b));
    indices.push_back(static_cast<std::uint16_t>(c));
  }

  // Fills the surface's new buffers, then normals (flat or tangents only) and `own_normals`.
  template <class F>
  void Fill(Surface* s, bool flat, F&& own_normals) {
    s->AllocateVB(static_cast<int>(vertices.size()));
    s->AllocateIB(static_cast<int>(indices.size()));
    std::memcpy(s->LockVB(), vertices.data(), vertices.size() * sizeof(Vertex));
    s->UnlockVB();
    std::memcpy(s->LockIB(), indices.data(), indices.size() * sizeof(std::uint16_t));
    s->UnlockIB();
    s->UpdateNormals(flat);
    Vertex* v = s->LockVB();
    own_normals(v, s->vertex_count);
    s->UnlockVB();
    s->UpdateBounds();
    s->material.Ambient = {AmbientLightColor[0], AmbientLightColor[1], AmbientLightColor[2], AmbientLightColor[3]};
  }
};

}  // namespace

void Mesh::CreateSphere(int seg) {
  if (MeshHasGeometry) return;
  MeshHasGeometry = 1;
  Surface* s = CreateSurface(nullptr);
  Builder b;
  const int cols = 2 * seg;
  const float step = 2 * kPi / static_cast<float>(cols);
  const float fcols = static_cast<float>(cols);
  for (int k = 0; k < cols; ++k)
    b.Add(MakeVertex(Vector3(0, 1, 0), (fcols - static_cast<float>(k) - 0.5f) / fcols, 0));
  for (int k = 0; k < cols; ++k)
    b.Add(MakeVertex(Vector3(0, -1, 0), (fcols - static_cast<float>(k) - 0.5f) / fcols, 1));
  for (int r = 1; r < seg; ++r) {
    const int base = static_cast<int>(b.vertices.size());
    for (int j = 0; j <= cols; ++j) {
      Matrix4 m;
      pgpukit::MatrixRotationYawPitchRoll(&m, static_cast<float>(j) * step, static_cast<float>(r) * step, 0);
      Vector3 p(0, 1, 0);
      pgpukit::Vec3TransformCoord(&p, &p, &m);
      b.Add(MakeVertex(p, (fcols - static_cast<float>(j)) / fcols, static_cast<float>(r) / static_cast<float>(seg)));
      if (j == cols) continue;
      if (r == 1) b.Triangle(base + j + 1, j, base + j);
      if (r == seg - 1) b.Triangle(cols + j, base + j + 1, base + j);
      if (r > 1) {
        const int prev = base - (cols + 1);
        b.Triangle(base + j + 1, prev + j + 1, prev + j);
        b.Triangle(base + j, base + j + 1, prev + j);
      }
    }
  }
  b.Fill(s, false, [](Vertex* v, int n) {
    for (int i = 0; i < n; ++i) v[i].nx = v[i].x, v[i].ny = v[i].y, v[i].nz = v[i].z;
  });
}

void Mesh::CreateCone(int seg, bool solid) {
  if (MeshHasGeometry) return;
  MeshHasGeometry = 1;
  Surface* s = CreateSurface(nullptr);
  Builder b;
  const float step = 2 * kPi / static_cast<float>(seg);
  const float fseg = static_cast<float>(seg);
  b.Add(MakeVertex(Vector3(0, 1, 0), 0.5f, 0.5f));
  for (int i = 0; i < seg; ++i) {
    b.Add(MakeVertex(RingPoint(static_cast<float>(i) * step, -1), (fseg - static_cast<float>(i)) / fseg, 1));
    if (i < seg - 1) {
      b.Triangle(i + 2, 0, i + 1);
    } else {
      b.Add(MakeVertex(Vector3(0, -1, 1), 1, 1));
      b.Triangle(seg + 1, 0, seg);
    }
  }
  if (solid) {
    const int cap = seg + 2;
    for (int i = 0; i < seg; ++i) {
      Vector3 p = RingPoint(static_cast<float>(i) * step, -1);
      b.Add(MakeVertex(p, 0.5f - p.x, 0.5f - p.z));
    }
    const int centre = b.Add(MakeVertex(Vector3(0, -1, 0), 0.5f, 0.5f));
    for (int i = 0; i < seg - 1; ++i) b.Triangle(centre, cap + i + 1, cap + i);
    b.Triangle(centre, cap, cap + seg - 1);
  }
  b.Fill(s, true, [](Vertex*, int) {});
}

void Mesh::CreateCylinder(int seg, bool solid) {
  if (MeshHasGeometry) return;
  MeshHasGeometry = 1;
  Surface* s = CreateSurface(nullptr);
  Builder b;
  const float step = 2 * kPi / static_cast<float>(seg);
  const float fseg = static_cast<float>(seg);
  for (int i = 0; i <= seg; ++i) {
    Vector3 p = RingPoint(static_cast<float>(i) * step, 0);
    const float u = (fseg - static_cast<float>(i)) / fseg;
    b.Add(MakeVertex(Vector3(p.x, -1, p.z), u, 1));
    b.Add(MakeVertex(Vector3(p.x, 1, p.z), u, 0));
    if (i < seg) {
      b.Triangle(2 * i + 2, 2 * i + 3, 2 * i + 1);
      b.Triangle(2 * i, 2 * i + 2, 2 * i + 1);
    }
  }
  if (solid) {
    const int cap = 2 * (seg + 1);
    for (int i = 0; i <= seg; ++i) {
      Vector3 p = RingPoint(static_cast<float>(i) * step, 0);
      b.Add(MakeVertex(Vector3(p.x, -1, p.z), 0.5f - p.x, 0.5f - p.z));
      b.Add(MakeVertex(Vector3(p.x, 1, p.z), 0.5f - p.x, 0.5f - p.z));
    }
    const int bottom = b.Add(MakeVertex(Vector3(0, -1, 0), 0.5f, 0.5f));
    const int top = b.Add(MakeVertex(Vector3(0, 1, 0), 0.5f, 0.5f));
    for (int i = 0; i < seg; ++i) {
      b.Triangle(top, cap + 2 * i + 1, cap + 2 * i + 3);
      b.Triangle(bottom, cap + 2 * i + 2, cap + 2 * i);
    }
  }
  // The side's normals are radial; the caps (their rims and centres) face straight up or down,
  // so that they are lit as the flat discs they are.
  const int caps = solid ? 2 * (seg + 1) : std::numeric_limits<int>::max();
  b.Fill(s, false, [caps](Vertex* v, int n) {
    for (int i = 0; i < n; ++i) {
      if (i >= caps) {
        v[i].nx = 0, v[i].ny = v[i].y > 0 ? 1.0f : -1.0f, v[i].nz = 0;
        continue;
      }
      const float length = std::sqrt(v[i].x * v[i].x + v[i].z * v[i].z);
      v[i].nx = v[i].x / length;
      v[i].ny = 0;
      v[i].nz = v[i].z / length;
    }
  });
}

void Mesh::CreateCube() {
  if (MeshHasGeometry) return;
  MeshHasGeometry = 1;
  static constexpr float kCorners[6][4][3] = {
      {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}},
      {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},
      {{1, -1, 1}, {1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}},
      {{-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}},
      {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},
      {{-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}, {1, -1, 1}},
  };
  static constexpr float kUV[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
  Surface* s = CreateSurface(nullptr);
  s->AllocateVB(24);
  s->AllocateIB(36);
  Vertex* v = s->LockVB();
  std::memset(static_cast<void*>(v), 0, 24 * sizeof(Vertex));
  for (int f = 0; f < 6; ++f)
    for (int c = 0; c < 4; ++c) {
      Vertex& out = v[4 * f + c];
      out.x = kCorners[f][c][0], out.y = kCorners[f][c][1], out.z = kCorners[f][c][2];
      out.colour = kOpaqueWhite;
      out.u0 = out.u1 = kUV[c][0];
      out.v0 = out.v1 = kUV[c][1];
    }
  s->UnlockVB();
  Triangle* t = s->LockIB();
  for (int f = 0; f < 6; ++f) {
    const auto i = static_cast<std::uint16_t>(4 * f);
    t[2 * f] = {i, static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(i + 2)};
    t[2 * f + 1] = {static_cast<std::uint16_t>(i + 3), i, static_cast<std::uint16_t>(i + 2)};
  }
  s->UnlockIB();
  s->UpdateNormals(true);
  s->UpdateBounds();
  s->material.Ambient = {AmbientLightColor[0], AmbientLightColor[1], AmbientLightColor[2], AmbientLightColor[3]};
}

}  // namespace pelm
