// The vertex format and the surface: the unit of drawable geometry, with its vertex and index
// buffers, material, blend mode, effect bits, bounds and eight texture layers, and the one
// draw through which geometry reaches the device.
#pragma once

#include "engine/frame/live.h"
#include <array>
#include <cstdint>

#include "engine/brush.h"
#include "engine/math.h"
#include "engine/texture.h"
#include "platform/gpu/device.h"
#include "platform/gpu/types.h"

namespace pelm {


// The one vertex of every mesh, terrain and 3D sprite: 84 bytes, described to the device by
// kVertexElements (engine/render.h). The defaults are those of a vertex nobody has written yet: white with alpha
// 0, normal +Z, binormal +Y, tangent +X.
struct Vertex {
  float x = 0, y = 0, z = 0;
  float weights[3] = {0, 0, 0};
  std::uint32_t indices = 0;  // four bytes, read as a colour
  float nx = 0, ny = 0, nz = 1;
  float bx = 0, by = 1, bz = 0;
  float tx = 1, ty = 0, tz = 0;
  std::uint32_t colour = 0x00FFFFFF;  // ARGB
  float u0 = 0, v0 = 0;
  float u1 = 0, v1 = 0;

  void Init() { *this = Vertex(); }
};
static_assert(sizeof(Vertex) == 84);

// Three indices in front-face (clockwise) order.
struct Triangle {
  std::uint16_t i0, i1, i2;
};
static_assert(sizeof(Triangle) == 6);

class Surface : public Live<Surface> {
 public:
  // The defaults; with a brush, its blend, fx, layers, colour, alpha and shininess.
  explicit Surface(Brush* from = nullptr);
  // Drops this surface's references to its buffers; a buffer another surface shares lives on.
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  // Each buffer pointer holds one device reference of its own, so a shallow copy can share a
  // buffer and either surface can let go of it first.
  pgpu::VertexBuffer* vertex_buffer = nullptr;
  pgpu::VertexBuffer* bind_pose_buffer = nullptr;
  // Set while the vertex buffer stays locked holding vertices skinned ahead of the pass's
  // draw of the surface (see SkinAheadOfPass).
  bool skinned_ahead = false;
  pgpu::IndexBuffer* index_buffer = nullptr;
  pgpu::D3DMATERIAL9 material{{1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}, 100};
  int blend = 1;
  int fx = 0;
  int pick_mode = 0;
  int vertex_count = 0;
  int triangle_count = 0;
  std::array<TextureLayer, 8> layers{};
  // The brush the surface was made from; painting does not change it.
  Ref<Brush> brush;
  unsigned char need_update_bounding_sphere = 0;
  // Some vertex colour has an alpha below 255.
  unsigned char vertex_alpha = 0;

  // Buffers of a known size, for a surface that has none yet.
  void AllocateVB(int count);
  void AllocateIB(int index_count);
  // `flags` D3DLOCK_READONLY when nothing will be written: the unlock then sends nothing back
  // to the device.
  Vertex* LockVB(pgpu::DWORD flags = 0);
  void UnlockVB();
  Triangle* LockIB(pgpu::DWORD flags = 0);
  void UnlockIB();
  Vertex* LockOVB();
  // The rest pose a skinned surface is posed from, locked until UnlockBindPose, with the number
  // of vertices it holds in *count; null (and 0) when the surface has no vertices. Skinning
  // reaches the bind pose only through these two. The bind pose is made on first use (here or
  // by LockOVB) as a copy of the vertices then: surfaces that never skin hold none.
  const Vertex* LockBindPose(int* count);
  void UnlockBindPose();

  void FlipTriangles();
  void UpdateBounds();
  // Vertices were added or moved: the bounds (this surface's and those of the sharers of its
  // vertex buffer) are rebuilt when next read, once for a run of changes.
  void InvalidateBounds();
  // The bounding sphere and box of the vertices, current as of the last change.
  float Radius() const { return Bounds().radius; }
  const Vector3& Centre() const { return Bounds().centre; }
  const Vector3& BoxMin() const { return Bounds().box_min; }
  const Vector3& BoxMax() const { return Bounds().box_max; }
  // Per triangle: with `flat` its face normal on all three corners; always the tangent and
  // binormal from the texture coordinates.
  void UpdateNormals(bool flat);
  // Flags of 1 drop the vertices (and their count) or the triangles; the bind-pose buffer stays.
  void ReleaseBuffers(bool vertices, bool triangles);
  // Drops every buffer reference, the bind-pose buffer too.
  void ReleaseAllBuffers();
  void Paint(const Brush& from);
  // Deep: buffers of its own holding the same data; shallow: the same buffers.
  Surface* Clone(bool deep) const;
  bool HasAlphaLayer() const;

  // ---- Editing (engine/surface_edit.cpp) ----
  // Rebuilds both buffers from arrays: vertex i starts as old vertex vertex_map[i] (the
  // defaults when the old buffer has no such vertex) and takes positions and normals [3i..3i+2];
  // triangle j is indices[3j..3j+2]. A count of 0 or less leaves no buffer.
  void SetVNIB(const float* positions, const float* normals, const int* indices, const int* vertex_map,
               int new_vertex_count, int new_triangle_count);
  // ---- end of editing ----
  // Not opaque: drawn in the transparent queue when its entity has no draw order.
  bool IsTransparent() const { return material.Diffuse.a < 1.0f || blend != 1 || vertex_alpha != 0; }

  // The indexed draw alone.
  void Draw() const;

 private:
  // The surfaces made from one another by shallow clones, in a ring: those still holding the
  // same vertex buffer take the bounds UpdateBounds computes, so that an instance is culled
  // and picked by the geometry it draws whichever of the sharers changed it. Mutable: a
  // shallow Clone of a const surface still joins the ring.
  mutable const Surface* next_sharer_ = this;
  mutable const Surface* previous_sharer_ = this;

 public:
  // Culls against the current pass camera (unless no_cull), counts, binds the layers (unless
  // layers_bound), sets the states of blend and fx, draws and restores.
  void Render(const Matrix4& world, const Vector3& scale, bool layers_bound, bool no_cull,
              bool geometry_only);

 private:
  struct BoundsData {
    float radius = 0;
    Vector3 centre;
    Vector3 box_min;
    Vector3 box_max;
  };
  const BoundsData& Bounds() const {
    if (bounds_stale_) const_cast<Surface*>(this)->UpdateBounds();
    return bounds_;
  }
  BoundsData bounds_;
  bool bounds_stale_ = false;
};

inline void DX9_UpdateNormals(Surface* surface, bool flat) { surface->UpdateNormals(flat); }

// Tangent (along increasing u) and binormal (along increasing v) of one triangle from its
// corner positions and first-set texture coordinates, both of unit length and at right angles
// to the normal; the binormal is the normal crossed with the tangent, negated for mirrored
// texture coordinates. Coordinates without area give (1, 0, 0) and (0, 1, 0).
void ComputeTriangleTangents(const Vector3 p[3], const float uv[3][2], const Vector3& normal,
                             Vector3* tangent, Vector3* binormal);

}  // namespace pelm
