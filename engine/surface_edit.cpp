#include "engine/surface_edit.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <source_location>

#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/mesh.h"
#include "engine/node.h"

namespace pelm {

using namespace pgpu;

namespace {

constexpr float kByteToUnit = 0.003921569f;
using Here = std::source_location;

// Vertices and triangles a surface's buffers really hold: the walks below never trust a count
// past the end of its buffer.
int HeldVertices(const Surface* s) {
  if (s->vertex_buffer == nullptr) return 0;
  return std::min<int>(s->vertex_count, static_cast<int>(s->vertex_buffer->size() / sizeof(Vertex)));
}
int HeldTriangles(const Surface* s) {
  if (s->index_buffer == nullptr) return 0;
  return std::min<int>(s->triangle_count, static_cast<int>(s->index_buffer->size() / sizeof(Triangle)));
}

// A buffer of `count` elements; null when the device refuses it or its size does not fit the
// device's 32-bit lengths.
VertexBuffer* NewVertexBuffer(std::uint64_t count) {
  std::uint64_t bytes = count * sizeof(Vertex);
  if (count == 0 || bytes > UINT32_MAX) return nullptr;
  VertexBuffer* buffer = nullptr;
  if (Failed(Device->CreateVertexBuffer(static_cast<DWORD>(bytes), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &buffer)))
    return nullptr;
  return buffer;
}

IndexBuffer* NewIndexBuffer(std::uint64_t triangles) {
  std::uint64_t bytes = triangles * sizeof(Triangle);
  if (triangles == 0 || bytes > UINT32_MAX) return nullptr;
  IndexBuffer* buffer = nullptr;
  if (Failed(Device->CreateIndexBuffer(static_cast<DWORD>(bytes), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                       D3DPOOL_MANAGED, &buffer)))
    return nullptr;
  return buffer;
}

// The most elements a buffer's 32-bit length holds.
constexpr std::uint64_t kMostVertices = UINT32_MAX / sizeof(Vertex);
constexpr std::uint64_t kMostTriangles = UINT32_MAX / sizeof(Triangle);

// The size a buffer grows to when it must hold `needed` elements: twice what it held, so that
// N additions copy O(N) elements in all, within what a buffer can hold (a need beyond that is
// refused by the buffer's creation).
std::uint64_t Grown(std::uint64_t needed, std::uint64_t most) {
  return std::max(needed, std::min(2 * (needed - 1), most));
}

// Whether the surface holds the only reference to the buffer: only then may an addition
// write into the room past its last element, which a copy sharing it would otherwise see.
bool SoleOwner(pgpu::Object* buffer) {
  buffer->AddRef();
  return buffer->Release() == 1;
}

// Replaces the vertex buffer with a new one of `count` vertices that `fill`(old vertices,
// old count, new vertices) writes; the old buffer (possibly shared with a shallow copy) is let
// go, so a copy sharing the old one keeps what it had.
template <class Fill>
void RebuildVertices(Surface* s, std::uint64_t count, Fill&& fill) {
  VertexBuffer* fresh = NewVertexBuffer(count);
  CheckAs(fresh != nullptr, "DX9_AddVertex", "Can't create temp vertex buffer!");
  const Vertex* from = nullptr;
  int old_count = 0;
  if (s->vertex_buffer != nullptr) {
    void* data = nullptr;
    CheckAs(Succeeded(s->vertex_buffer->Lock(0, 0, &data, D3DLOCK_READONLY)), "DX9_AddVertex",
            "Can't lock surface vertex buffer!");
    from = static_cast<const Vertex*>(data);
    old_count = static_cast<int>(s->vertex_buffer->size() / sizeof(Vertex));
  }
  void* to = nullptr;
  CheckAs(Succeeded(fresh->Lock(0, 0, &to, 0)), "DX9_AddVertex", "Can't lock temp vertex buffer!");
  fill(from, old_count, static_cast<Vertex*>(to));
  CheckAs(Succeeded(fresh->Unlock()), "DX9_AddVertex", "Can't unlock temp vertex buffer!");
  if (s->vertex_buffer != nullptr) {
    CheckAs(Succeeded(s->vertex_buffer->Unlock()), "DX9_AddVertex", "Can't unlock surface vertex buffer!");
    s->vertex_buffer->Release();
  }
  s->vertex_buffer = fresh;
}

template <class Fill>
void RebuildTriangles(Surface* s, std::uint64_t count, Fill&& fill) {
  IndexBuffer* fresh = NewIndexBuffer(count);
  CheckAs(fresh != nullptr, "DX9_AddTriangle", "Can't create temp index buffer!");
  const Triangle* from = nullptr;
  int old_count = 0;
  if (s->index_buffer != nullptr) {
    void* data = nullptr;
    CheckAs(Succeeded(s->index_buffer->Lock(0, 0, &data, D3DLOCK_READONLY)), "DX9_AddTriangle",
            "Can't lock surface index buffer!");
    from = static_cast<const Triangle*>(data);
    old_count = static_cast<int>(s->index_buffer->size() / sizeof(Triangle));
  }
  void* to = nullptr;
  CheckAs(Succeeded(fresh->Lock(0, 0, &to, 0)), "DX9_AddTriangle", "Can't lock temp index buffer!");
  fill(from, old_count, static_cast<Triangle*>(to));
  CheckAs(Succeeded(fresh->Unlock()), "DX9_AddTriangle", "Can't unlock temp index buffer!");
  if (s->index_buffer != nullptr) {
    CheckAs(Succeeded(s->index_buffer->Unlock()), "DX9_AddTriangle", "Can't unlock surface index buffer!");
    s->index_buffer->Release();
  }
  s->index_buffer = fresh;
}

std::uint16_t Low16(int v) { return static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) & 0xFFFFu); }

// Locks the 84 bytes of one vertex. A vertex the surface does not hold fails like a lock past
// the end of the buffer, reported from the caller.
Vertex* LockVertex(Surface* s, int vertex, DWORD flags, const Here& at = Here::current()) {
  void* data = nullptr;
  if (s->vertex_buffer == nullptr || vertex < 0 || vertex >= s->vertex_count ||
      Failed(s->vertex_buffer->Lock(static_cast<DWORD>(vertex) * sizeof(Vertex), sizeof(Vertex), &data, flags)))
    Fail("Can't lock surface vertex buffer!", at);
  return static_cast<Vertex*>(data);
}

void UnlockVertex(Surface* s, const Here& at = Here::current()) {
  if (Failed(s->vertex_buffer->Unlock())) Fail("Can't unlock surface vertex buffer!", at);
}

// How many of the surface's vertices its bind pose holds. A surface that skins keeps its own vertices
// there, in the model's space and rest pose: software skinning writes the posed copy into the
// vertex buffer at each draw, and the device and shaders pose the same vertices. So the vertex
// readers give the rest pose in every skinning mode, and the writers write both, so that an
// edit is read back and is what skinning poses.
int BindPoseVertices(const Surface* s) {
  if (s->bind_pose_buffer == nullptr) return 0;
  return std::min<int>(HeldVertices(s), static_cast<int>(s->bind_pose_buffer->size() / sizeof(Vertex)));
}

template <class Write>
void WriteVertex(Surface* s, int vertex, Write&& write, const Here& at) {
  write(*LockVertex(s, vertex, 0, at));
  UnlockVertex(s, at);
  if (vertex >= BindPoseVertices(s)) return;
  void* data = nullptr;
  if (Failed(s->bind_pose_buffer->Lock(static_cast<DWORD>(vertex) * sizeof(Vertex), sizeof(Vertex), &data, 0)))
    Fail("Can't lock surface vertex buffer!", at);
  write(*static_cast<Vertex*>(data));
  if (Failed(s->bind_pose_buffer->Unlock())) Fail("Can't unlock surface vertex buffer!", at);
}

template <class Read>
float ReadVertex(Surface* s, int vertex, Read&& read, const Here& at) {
  if (vertex >= 0 && vertex < BindPoseVertices(s)) {
    void* data = nullptr;
    if (Failed(s->bind_pose_buffer->Lock(static_cast<DWORD>(vertex) * sizeof(Vertex), sizeof(Vertex), &data,
                                         D3DLOCK_READONLY)))
      Fail("Can't lock surface vertex buffer!", at);
    const float value = read(*static_cast<const Vertex*>(data));
    if (Failed(s->bind_pose_buffer->Unlock())) Fail("Can't unlock surface vertex buffer!", at);
    return value;
  }
  float value = read(*LockVertex(s, vertex, D3DLOCK_READONLY, at));
  UnlockVertex(s, at);
  return value;
}

// A colour component through the byte scale; whole numbers come back unchanged.
std::uint32_t ColourByte(float component) {
  float scaled = component * kByteToUnit * 255.0f;
  if (!(scaled > 0.0f)) return 0;
  if (scaled >= 255.0f) return 255;
  return static_cast<std::uint32_t>(scaled);
}

std::uint32_t AlphaByte(float alpha) {
  float scaled = alpha * 255.0f;
  if (!(scaled > 0.0f)) return 0;
  if (scaled >= 255.0f) return 255;
  return static_cast<std::uint32_t>(scaled);
}

// Every surface of the flat order.
template <class F>
void ForEachFlatSurface(Entity* e, bool with_children, F& f) {
  if (std::vector<Surface*>* list = e->Surfaces())
    for (Surface* s : *list) f(s);
  if (!with_children) return;
  for (Entity* child : e->children)
    if (child->standalone == 0) ForEachFlatSurface(child, true, f);
}

// Writes three floats per vertex of the tree from `array`, k running on through the surfaces;
// with `moved`, the written surfaces' bounds follow their new positions.
template <class Write>
void UpdateVertices(Entity* e, const float* array, bool moved, Write&& write) {
  if (array == nullptr) return;
  std::size_t k = 0;
  auto each = [&](Surface* s) {
    int held = HeldVertices(s);
    if (held == 0) return;
    const std::size_t first = k;
    Vertex* v = s->LockVB();
    for (int i = 0; i < held; ++i, ++k) write(v[i], array + 3 * k);
    s->UnlockVB();
    // A skinning surface's own vertices are its bind pose (see BindPoseVertices).
    if (const int rest = BindPoseVertices(s); rest > 0) {
      Vertex* b = s->LockOVB();
      for (int i = 0; i < rest; ++i) write(b[i], array + 3 * (first + static_cast<std::size_t>(i)));
      s->UnlockBindPose();
    }
    if (moved) s->UpdateBounds();
  };
  // The surfaces pGetMeshVB gathered, so that an array of its size is never overrun.
  ForEachFlatSurface(e, e->standalone != 0, each);
}

}  // namespace

int DX9_AddVertex(Surface* surface, float x, float y, float z, float u, float v) {
  const int n = surface->vertex_count;
  Vertex added;
  added.x = x, added.y = y, added.z = z;
  added.nx = added.ny = added.nz = 0;
  added.colour = 0xFFFFFFFFu;
  added.u0 = u, added.v0 = v;
  const std::uint64_t capacity =
      surface->vertex_buffer != nullptr ? surface->vertex_buffer->size() / sizeof(Vertex) : 0;
  if (static_cast<std::uint64_t>(n) < capacity && SoleOwner(surface->vertex_buffer)) {
    void* data = nullptr;
    CheckAs(Succeeded(surface->vertex_buffer->Lock(static_cast<DWORD>(n) * sizeof(Vertex), sizeof(Vertex), &data, 0)),
            "DX9_AddVertex", "Can't lock surface vertex buffer!");
    *static_cast<Vertex*>(data) = added;
    CheckAs(Succeeded(surface->vertex_buffer->Unlock()), "DX9_AddVertex", "Can't unlock surface vertex buffer!");
  } else {
    const std::uint64_t grown = Grown(static_cast<std::uint64_t>(n) + 1, kMostVertices);
    RebuildVertices(surface, grown, [&](const Vertex* from, int old_count, Vertex* to) {
      // Whole records are kept, blend data and tangent frames too.
      int kept = std::min(n, old_count);
      if (kept > 0) std::memcpy(to, from, static_cast<std::size_t>(kept) * sizeof(Vertex));
      std::fill(to + kept, to + grown, Vertex());
      to[n] = added;
    });
  }
  surface->vertex_count = n + 1;
  // Rebuilt when next read: a run of additions walks the vertices once.
  surface->InvalidateBounds();
  return n;
}

int DX9_AddTriangle(Surface* surface, int i0, int i1, int i2) {
  const int n = surface->triangle_count;
  const Triangle added{Low16(i0), Low16(i1), Low16(i2)};
  const std::uint64_t capacity =
      surface->index_buffer != nullptr ? surface->index_buffer->size() / sizeof(Triangle) : 0;
  if (static_cast<std::uint64_t>(n) < capacity && SoleOwner(surface->index_buffer)) {
    void* data = nullptr;
    CheckAs(
        Succeeded(surface->index_buffer->Lock(static_cast<DWORD>(n) * sizeof(Triangle), sizeof(Triangle), &data, 0)),
        "DX9_AddTriangle", "Can't lock surface index buffer!");
    *static_cast<Triangle*>(data) = added;
    CheckAs(Succeeded(surface->index_buffer->Unlock()), "DX9_AddTriangle", "Can't unlock surface index buffer!");
  } else {
    const std::uint64_t grown = Grown(static_cast<std::uint64_t>(n) + 1, kMostTriangles);
    RebuildTriangles(surface, grown, [&](const Triangle* from, int old_count, Triangle* to) {
      int kept = std::min(n, old_count);
      if (kept > 0) std::memcpy(to, from, static_cast<std::size_t>(kept) * sizeof(Triangle));
      std::fill(to + kept, to + grown, Triangle{0, 0, 0});
      to[n] = added;
    });
  }
  surface->triangle_count = n + 1;
  return n;
}

void DX9_VertexCoords(Surface* surface, int vertex, float x, float y, float z) {
  WriteVertex(surface, vertex, [&](Vertex& v) { v.x = x, v.y = y, v.z = z; }, Here::current());
  surface->InvalidateBounds();
}

void DX9_VertexNormals(Surface* surface, int vertex, float nx, float ny, float nz) {
  WriteVertex(surface, vertex, [&](Vertex& v) { v.nx = nx, v.ny = ny, v.nz = nz; }, Here::current());
}

void DX9_VertexColor(Surface* surface, int vertex, float r, float g, float b, float a) {
  std::uint32_t argb = AlphaByte(a) << 24 | ColourByte(r) << 16 | ColourByte(g) << 8 | ColourByte(b);
  WriteVertex(surface, vertex, [&](Vertex& v) { v.colour = argb; }, Here::current());
}

void DX9_VertexTexCoords(Surface* surface, int vertex, float u, float v, int set) {
  WriteVertex(
      surface, vertex,
      [&](Vertex& w) {
        if (set == 0)
          w.u0 = u, w.v0 = v;
        else
          w.u1 = u, w.v1 = v;
      },
      Here::current());
}

float DX9_VertexX(Surface* surface, int vertex) {
  return ReadVertex(surface, vertex, [](const Vertex& v) { return v.x; }, Here::current());
}
float DX9_VertexY(Surface* surface, int vertex) {
  return ReadVertex(surface, vertex, [](const Vertex& v) { return v.y; }, Here::current());
}
float DX9_VertexZ(Surface* surface, int vertex) {
  return ReadVertex(surface, vertex, [](const Vertex& v) { return v.z; }, Here::current());
}
float DX9_VertexNX(Surface* surface, int vertex) {
  return ReadVertex(surface, vertex, [](const Vertex& v) { return v.nx; }, Here::current());
}
float DX9_VertexNY(Surface* surface, int vertex) {
  return ReadVertex(surface, vertex, [](const Vertex& v) { return v.ny; }, Here::current());
}
float DX9_VertexNZ(Surface* surface, int vertex) {
  return ReadVertex(surface, vertex, [](const Vertex& v) { return v.nz; }, Here::current());
}
float DX9_VertexU(Surface* surface, int vertex, int set) {
  return ReadVertex(surface, vertex, [&](const Vertex& v) { return set == 0 ? v.u0 : v.u1; }, Here::current());
}
float DX9_VertexV(Surface* surface, int vertex, int set) {
  return ReadVertex(surface, vertex, [&](const Vertex& v) { return set == 0 ? v.v0 : v.v1; }, Here::current());
}
float DX9_VertexRed(Surface* surface, int vertex) {
  return ReadVertex(surface, vertex, [](const Vertex& v) { return float((v.colour >> 16) & 0xFF); }, Here::current());
}
float DX9_VertexGreen(Surface* surface, int vertex) {
  return ReadVertex(surface, vertex, [](const Vertex& v) { return float((v.colour >> 8) & 0xFF); }, Here::current());
}
float DX9_VertexBlue(Surface* surface, int vertex) {
  return ReadVertex(surface, vertex, [](const Vertex& v) { return float(v.colour & 0xFF); }, Here::current());
}
float DX9_VertexAlpha(Surface* surface, int vertex) {
  return ReadVertex(surface, vertex, [](const Vertex& v) { return float(v.colour >> 24); }, Here::current());
}

int DX9_TriangleVertex(Surface* surface, int triangle, int corner) {
  void* data = nullptr;
  // A triangle the surface does not hold fails like a lock past the end of the buffer.
  CheckAs(surface->index_buffer != nullptr && triangle >= 0 && triangle < surface->triangle_count &&
              Succeeded(surface->index_buffer->Lock(static_cast<DWORD>(triangle) * sizeof(Triangle),
                                                    sizeof(Triangle), &data, D3DLOCK_READONLY)),
          "DX9_AddTriangle", "Can't lock surface index buffer!");
  const Triangle& t = *static_cast<const Triangle*>(data);
  int index = corner <= 0 ? t.i0 : (corner == 1 ? t.i1 : t.i2);
  Check(Succeeded(surface->index_buffer->Unlock()), "Can't unlock surface index buffer!");
  return index;
}

void Surface::SetVNIB(const float* positions, const float* normals, const int* indices, const int* vertex_map,
                      int new_vertex_count, int new_triangle_count) {
  vertex_count = std::max(new_vertex_count, 0);
  triangle_count = std::max(new_triangle_count, 0);
  if (vertex_count == 0) {
    if (vertex_buffer != nullptr) vertex_buffer->Release();
    vertex_buffer = nullptr;
  } else {
    RebuildVertices(this, vertex_count, [&](const Vertex* from, int old_count, Vertex* to) {
      for (int i = 0; i < vertex_count; ++i) {
        const std::size_t k = 3 * static_cast<std::size_t>(i);
        int source = vertex_map[i];
        // Colours, coordinates, blend data and tangent frames come from the old vertex the
        // map names; a name the old buffer does not hold starts from the defaults.
        to[i] = source >= 0 && source < old_count ? from[source] : Vertex();
        to[i].x = positions[k], to[i].y = positions[k + 1], to[i].z = positions[k + 2];
        to[i].nx = normals[k], to[i].ny = normals[k + 1], to[i].nz = normals[k + 2];
      }
    });
  }
  UpdateBounds();
  if (triangle_count == 0) {
    if (index_buffer != nullptr) index_buffer->Release();
    index_buffer = nullptr;
    return;
  }
  RebuildTriangles(this, triangle_count, [&](const Triangle*, int, Triangle* to) {
    for (int j = 0; j < triangle_count; ++j) {
      const std::size_t k = 3 * static_cast<std::size_t>(j);
      to[j] = Triangle{Low16(indices[k]), Low16(indices[k + 1]), Low16(indices[k + 2])};
    }
  });
}

void MeshSetVNIB(Entity* entity, const float* positions, const float* normals, const int* indices,
                 const int* vertex_map, int vertex_count, int triangle_count) {
  // Arrays the counts need but the host did not give: nothing to set.
  if (vertex_count > 0 && (positions == nullptr || normals == nullptr || vertex_map == nullptr)) return;
  if (triangle_count > 0 && indices == nullptr) return;
  auto each = [&](Surface* s) { s->SetVNIB(positions, normals, indices, vertex_map, vertex_count, triangle_count); };
  ForEachFlatSurface(entity, true, each);
}

void MeshGatherVertices(Entity* entity, std::vector<float>* out, bool with_children) {
  auto each = [&](Surface* s) {
    int held = HeldVertices(s);
    if (held == 0) return;
    // A skinning surface's own vertices are its bind pose (see BindPoseVertices).
    const int rest = BindPoseVertices(s);
    int ignored = 0;
    const Vertex* b = rest > 0 ? s->LockBindPose(&ignored) : nullptr;
    const Vertex* v = s->LockVB(D3DLOCK_READONLY);
    for (int i = 0; i < held; ++i) {
      const Vertex& from = i < rest ? b[i] : v[i];
      out->insert(out->end(), {from.x, from.y, from.z});
    }
    s->UnlockVB();
    if (b != nullptr) s->UnlockBindPose();
  };
  ForEachFlatSurface(entity, with_children, each);
}

void MeshGatherIndices(Entity* entity, std::vector<int>* out, int* base, bool with_children) {
  auto each = [&](Surface* s) {
    int held = HeldTriangles(s);
    if (held > 0) {
      const Triangle* t = s->LockIB(D3DLOCK_READONLY);
      const auto offset = static_cast<std::uint32_t>(*base);
      for (int j = 0; j < held; ++j)
        for (std::uint16_t index : {t[j].i0, t[j].i1, t[j].i2}) out->push_back(static_cast<int>(offset + index));
      s->UnlockIB();
    }
    // The base counts every vertex of the vertex array, whether this surface has triangles or not.
    *base += HeldVertices(s);
  };
  ForEachFlatSurface(entity, with_children, each);
}

namespace {

// A copy the host may read until it is deleted; freed with the C runtime, as every path that
// frees an entity's copies does.
template <class T>
void* CopyOut(const std::vector<T>& values) {
  void* copy = std::malloc(values.size() * sizeof(T));
  if (copy != nullptr && !values.empty()) std::memcpy(copy, values.data(), values.size() * sizeof(T));
  return copy;
}

}  // namespace

float* MeshGetVB(Entity* entity) {
  if (entity->vertex_copy == nullptr) {
    std::vector<float> positions;
    MeshGatherVertices(entity, &positions, entity->standalone != 0);
    entity->vertex_copy = CopyOut(positions);
  }
  return static_cast<float*>(entity->vertex_copy);
}

int* MeshGetIB(Entity* entity) {
  if (entity->index_copy == nullptr) {
    std::vector<int> indices;
    int base = 0;
    MeshGatherIndices(entity, &indices, &base, entity->standalone != 0);
    entity->index_copy = CopyOut(indices);
  }
  return static_cast<int*>(entity->index_copy);
}

int MeshGetVBSize(Entity* entity) {
  int total = 0;
  auto each = [&](Surface* s) { total += HeldVertices(s); };
  ForEachFlatSurface(entity, entity->standalone != 0, each);
  return total;
}

int MeshGetIBSize(Entity* entity) {
  int total = 0;
  auto each = [&](Surface* s) { total += HeldTriangles(s); };
  ForEachFlatSurface(entity, entity->standalone != 0, each);
  return total;
}

void MeshDeleteVB(Entity* entity) {
  std::free(entity->vertex_copy);
  entity->vertex_copy = nullptr;
}

void MeshDeleteIB(Entity* entity) {
  std::free(entity->index_copy);
  entity->index_copy = nullptr;
}

void MeshUpdateVBPositions(Entity* entity, const float* positions) {
  UpdateVertices(entity, positions, true, [](Vertex& v, const float* p) { v.x = p[0], v.y = p[1], v.z = p[2]; });
}

void MeshUpdateVBNormals(Entity* entity, const float* normals) {
  UpdateVertices(entity, normals, false, [](Vertex& v, const float* n) { v.nx = n[0], v.ny = n[1], v.nz = n[2]; });
}

void MeshUpdateIB(Entity* entity, const int* indices) {
  if (indices == nullptr) return;
  std::size_t k = 0;
  std::uint32_t base = 0;
  auto each = [&](Surface* s) {
    int held = HeldTriangles(s);
    if (held > 0) {
      Triangle* t = s->LockIB();
      for (int j = 0; j < held; ++j, ++k) {
        const int* a = indices + 3 * k;
        auto local = [&](int c) { return static_cast<std::uint16_t>(static_cast<std::uint32_t>(a[c]) - base); };
        t[j] = Triangle{local(0), local(1), local(2)};
      }
      s->UnlockIB();
    }
    base += static_cast<std::uint32_t>(HeldVertices(s));
  };
  ForEachFlatSurface(entity, entity->standalone != 0, each);
}

}  // namespace pelm
