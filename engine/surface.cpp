#include "engine/surface.h"

#include <cmath>
#include <cstring>

#include "engine/brush.h"
#include "engine/camera.h"
#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/render.h"
#include "platform/gpukit/math.h"

namespace pelm {

using namespace pgpu;

namespace {

constexpr float kByteToUnit = 0.003921569f;

template <class Buffer>
void Drop(Buffer*& buffer) {
  if (buffer != nullptr) buffer->Release();
  buffer = nullptr;
}

template <class Buffer>
Buffer* Share(Buffer* buffer) {
  if (buffer != nullptr) buffer->AddRef();
  return buffer;
}

VertexBuffer* NewVertexBuffer(int count) {
  VertexBuffer* buffer = nullptr;
  if (Failed(Device->CreateVertexBuffer(static_cast<DWORD>(count) * sizeof(Vertex), D3DUSAGE_WRITEONLY, 0,
                                        D3DPOOL_MANAGED, &buffer)))
    return nullptr;
  return buffer;
}

IndexBuffer* NewIndexBuffer(int index_count) {
  IndexBuffer* buffer = nullptr;
  if (Failed(Device->CreateIndexBuffer(static_cast<DWORD>(index_count) * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                       D3DPOOL_MANAGED, &buffer)))
    return nullptr;
  return buffer;
}

// Copies `bytes` from one buffer into a new one of the same size; the texts name the copy.
template <class Buffer>
void CopyBuffer(Buffer* source, Buffer* target, DWORD bytes, const char* lock_old, const char* lock_new,
                const char* unlock_new, const char* unlock_old) {
  void* from = nullptr;
  void* to = nullptr;
  CheckAs(Succeeded(source->Lock(0, 0, &from, 0)), "Surface::Clone", lock_old);
  CheckAs(Succeeded(target->Lock(0, 0, &to, 0)), "Surface::Clone", lock_new);
  if (bytes > 0) std::memcpy(to, from, bytes);
  CheckAs(Succeeded(target->Unlock()), "Surface::Clone", unlock_new);
  CheckAs(Succeeded(source->Unlock()), "Surface::Clone", unlock_old);
}

Vector3 Cross(const Vector3& a, const Vector3& b) {
  return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

Surface::Surface(Brush* from) {
  if (from == nullptr) return;
  brush = from;
  blend = from->blend;
  fx = from->fx;
  for (std::size_t i = 0; i < layers.size() && i < from->layers.size(); ++i) layers[i] = from->layers[i];
  material.Diffuse = {from->colour.x * kByteToUnit, from->colour.y * kByteToUnit, from->colour.z * kByteToUnit,
                      from->alpha};
  material.Specular.r = material.Specular.g = material.Specular.b = from->shininess;
}

Surface::~Surface() {
  previous_sharer_->next_sharer_ = next_sharer_;
  next_sharer_->previous_sharer_ = previous_sharer_;
  ReleaseAllBuffers();
}

void Surface::AllocateVB(int count) {
  // Buffers already there are let go rather than lost.
  Drop(vertex_buffer);
  Drop(bind_pose_buffer);
  vertex_count = count;
  vertex_buffer = NewVertexBuffer(count);
  Check(vertex_buffer != nullptr, "Can't create vertex buffer!");
  // No bind pose yet: most surfaces never skin, and LockOVB makes it when one is asked for.
}

void Surface::AllocateIB(int index_count) {
  Drop(index_buffer);
  triangle_count = index_count / 3;
  index_buffer = NewIndexBuffer(index_count);
  Check(index_buffer != nullptr, "Can't create index buffer!");
}

Vertex* Surface::LockVB(pgpu::DWORD flags) {
  void* data = nullptr;
  Check(vertex_buffer != nullptr && Succeeded(vertex_buffer->Lock(0, 0, &data, flags)), "Can't lock vertex buffer!");
  return static_cast<Vertex*>(data);
}

void Surface::UnlockVB() { Check(Succeeded(vertex_buffer->Unlock()), "Can't unlock vertex buffer!"); }

Triangle* Surface::LockIB(pgpu::DWORD flags) {
  void* data = nullptr;
  Check(index_buffer != nullptr && Succeeded(index_buffer->Lock(0, 0, &data, flags)), "Can't lock index buffer!");
  return static_cast<Triangle*>(data);
}

void Surface::UnlockIB() { Check(Succeeded(index_buffer->Unlock()), "Can't unlock index buffer!"); }

Vertex* Surface::LockOVB() {
  if (bind_pose_buffer == nullptr && vertex_buffer != nullptr) {
    // Made on first use, holding the vertices as they are now.
    bind_pose_buffer = NewVertexBuffer(vertex_count);
    Check(bind_pose_buffer != nullptr, "Can't create vertex buffer!");
    CopyBuffer(vertex_buffer, bind_pose_buffer, static_cast<DWORD>(vertex_count) * sizeof(Vertex),
               "Can't lock vertex buffer!", "Can't lock vertex buffer!", "Can't unlock vertex buffer!",
               "Can't unlock vertex buffer!");
  }
  void* data = nullptr;
  Check(bind_pose_buffer != nullptr && Succeeded(bind_pose_buffer->Lock(0, 0, &data, 0)),
        "Can't lock vertex buffer!");
  return static_cast<Vertex*>(data);
}

const Vertex* Surface::LockBindPose(int* count) {
  *count = 0;
  if (bind_pose_buffer == nullptr && vertex_buffer == nullptr) return nullptr;
  const Vertex* data = LockOVB();
  *count = static_cast<int>(bind_pose_buffer->size() / sizeof(Vertex));
  return data;
}

void Surface::UnlockBindPose() {
  if (bind_pose_buffer != nullptr)
    CheckAs(Succeeded(bind_pose_buffer->Unlock()), "Surface::UnlockVB", "Can't unlock vertex buffer!");
}

void Surface::FlipTriangles() {
  if (index_buffer == nullptr) return;
  void* data = nullptr;
  Check(Succeeded(index_buffer->Lock(0, 0, &data, 0)), "Can't lock surface index buffer!");
  Triangle* triangles = static_cast<Triangle*>(data);
  for (int i = 0; i < triangle_count; ++i) std::swap(triangles[i].i0, triangles[i].i2);
  Check(Succeeded(index_buffer->Unlock()), "Can't unlock surface index buffer!");
}

void Surface::UpdateBounds() {
  bounds_stale_ = false;
  BoundsData& b = bounds_;
  if (vertex_buffer == nullptr) {
    b.radius = 0;
    b.centre = b.box_min = b.box_max = Vector3();
    return;
  }
  // A skinning surface's own vertices, in the model's space, are its bind pose: the vertex
  // buffer holds them posed in world space once software skinning has drawn it.
  VertexBuffer* from = vertex_buffer;
  if (bind_pose_buffer != nullptr && bind_pose_buffer->size() >= static_cast<DWORD>(vertex_count) * sizeof(Vertex))
    from = bind_pose_buffer;
  void* data = nullptr;
  if (Failed(from->Lock(0, 0, &data, D3DLOCK_READONLY))) return;
  const auto* first = static_cast<const D3DVECTOR*>(data);
  DWORD count = static_cast<DWORD>(vertex_count);
  CheckAs(Succeeded(pgpukit::ComputeBoundingSphere(first, count, sizeof(Vertex), &b.centre, &b.radius)),
          "DX9_AddVertex", "Can't calculate surface bounding sphere!");
  CheckAs(Succeeded(pgpukit::ComputeBoundingBox(first, count, sizeof(Vertex), &b.box_min, &b.box_max)), "DX9_AddVertex",
          "Can't calculate surface bounding box!");
  from->Unlock();
  for (const Surface* next = next_sharer_; next != this; next = next->next_sharer_) {
    if (next->vertex_buffer != vertex_buffer) continue;
    // Every surface of the ring is a live one this surface may write to.
    Surface* other = const_cast<Surface*>(next);
    other->bounds_ = b;
    other->bounds_stale_ = false;
  }
}

void Surface::InvalidateBounds() {
  bounds_stale_ = true;
  for (const Surface* next = next_sharer_; next != this; next = next->next_sharer_)
    if (next->vertex_buffer == vertex_buffer) const_cast<Surface*>(next)->bounds_stale_ = true;
}

void ComputeTriangleTangents(const Vector3 p[3], const float uv[3][2], const Vector3& normal, Vector3* tangent,
                             Vector3* binormal) {
  // The tangent is the derivative of position along u and the binormal along v, from
  // E1 = s1 T + t1 B and E2 = s2 T + t2 B, made square to the normal. The cofactor shortcut
  // (with A = -du, C = dv: T from (X.x, -Y.x, Z.x) of X = C x N, Y = N x A, Z = A x C, its side
  // by the sign of W.x N.x - W.y N.y + W.z N.z) is not used: it leaves the surface's plane on a
  // tilted triangle (tangent (0.577, 0, 0.816) on a triangle with normal (-0.707, 0, 0.707)),
  // points against u on faces whose normal runs along y (a cube's top face gets (-1, 0, 0)
  // where u runs along +x) and bends the binormal off v for skewed coordinates, so a normal map
  // would light such faces from the wrong side. Its threshold (no frame while |d| < 0.0001)
  // is not taken either: d is twice the texture area, so it would drop the frame of every
  // triangle of a finely mapped mesh whose texture steps are below 0.01.
  Vector3 e1(p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z);
  Vector3 e2(p[2].x - p[0].x, p[2].y - p[0].y, p[2].z - p[0].z);
  float s1 = uv[1][0] - uv[0][0], t1 = uv[1][1] - uv[0][1];
  float s2 = uv[2][0] - uv[0][0], t2 = uv[2][1] - uv[0][1];
  float d = s1 * t2 - s2 * t1;
  *tangent = Vector3(1, 0, 0);
  *binormal = Vector3(0, 1, 0);
  if (!(std::fabs(d) >= 1e-8f)) return;  // no texture area (or not a number)
  Vector3 du((e1.x * t2 - e2.x * t1) / d, (e1.y * t2 - e2.y * t1) / d, (e1.z * t2 - e2.z * t1) / d);
  Vector3 dv((e2.x * s1 - e1.x * s2) / d, (e2.y * s1 - e1.y * s2) / d, (e2.z * s1 - e1.z * s2) / d);
  // Gram-Schmidt against the normal; the binormal follows from the handedness of (du, dv).
  float n_length = std::sqrt(Dot(normal, normal));
  if (!(n_length > 0)) return;
  Vector3 n(normal.x / n_length, normal.y / n_length, normal.z / n_length);
  float along = Dot(n, du);
  Vector3 t(du.x - n.x * along, du.y - n.y * along, du.z - n.z * along);
  float t_length = std::sqrt(Dot(t, t));
  if (!(t_length > 1e-12f) || !std::isfinite(t_length)) return;
  t = Vector3(t.x / t_length, t.y / t_length, t.z / t_length);
  Vector3 b = Cross(n, t);
  if (Dot(b, dv) < 0) b = Vector3(-b.x, -b.y, -b.z);
  tangent->Set(t.x, t.y, t.z);
  binormal->Set(b.x, b.y, b.z);
}

void Surface::UpdateNormals(bool flat) {
  if (vertex_buffer == nullptr || index_buffer == nullptr) return;
  void* vertex_data = nullptr;
  void* index_data = nullptr;
  CheckAs(Succeeded(vertex_buffer->Lock(0, 0, &vertex_data, 0)), "DX9_UpdateNormals",
          "Can't lock surface vertex buffer");
  CheckAs(Succeeded(index_buffer->Lock(0, 0, &index_data, 0)), "DX9_UpdateNormals",
          "Can't lock surface index buffer");
  Vertex* vertices = static_cast<Vertex*>(vertex_data);
  const Triangle* triangles = static_cast<const Triangle*>(index_data);
  for (int i = 0; i < triangle_count; ++i) {
    const std::uint16_t corner[3] = {triangles[i].i0, triangles[i].i1, triangles[i].i2};
    // A triangle naming a vertex the buffer does not hold is passed over.
    if (corner[0] >= vertex_count || corner[1] >= vertex_count || corner[2] >= vertex_count) continue;
    Vector3 p[3];
    float uv[3][2];
    for (int c = 0; c < 3; ++c) {
      const Vertex& v = vertices[corner[c]];
      p[c] = Vector3(v.x, v.y, v.z);
      uv[c][0] = v.u0;
      uv[c][1] = v.v0;
    }
    if (flat) {
      pgpukit::Plane plane;
      pgpukit::PlaneFromPoints(&plane, &p[0], &p[1], &p[2]);
      Vector3 n(plane.a, plane.b, plane.c);
      pgpukit::Vec3Normalize(&n, &n);
      for (std::uint16_t c : corner) {
        vertices[c].nx = n.x;
        vertices[c].ny = n.y;
        vertices[c].nz = n.z;
      }
    }
    const Vertex& first = vertices[corner[0]];
    Vector3 tangent, binormal;
    ComputeTriangleTangents(p, uv, Vector3(first.nx, first.ny, first.nz), &tangent, &binormal);
    for (std::uint16_t c : corner) {
      Vertex& v = vertices[c];
      v.tx = tangent.x, v.ty = tangent.y, v.tz = tangent.z;
      v.bx = binormal.x, v.by = binormal.y, v.bz = binormal.z;
    }
  }
  CheckAs(Succeeded(index_buffer->Unlock()), "DX9_UpdateNormals", "Can't unlock surface index buffer");
  CheckAs(Succeeded(vertex_buffer->Unlock()), "DX9_UpdateNormals", "Can't unlock surface vertex buffer");
}

void Surface::ReleaseBuffers(bool vertices, bool triangles) {
  if (vertices && vertex_buffer != nullptr) {
    Drop(vertex_buffer);
    vertex_count = 0;
  }
  if (triangles && index_buffer != nullptr) {
    Drop(index_buffer);
    triangle_count = 0;
  }
}

void Surface::ReleaseAllBuffers() {
  Drop(vertex_buffer);
  Drop(bind_pose_buffer);
  Drop(index_buffer);
  vertex_count = 0;
  triangle_count = 0;
}

void Surface::Paint(const Brush& from) {
  blend = from.blend;
  fx = from.fx;
  for (std::size_t i = 0; i < layers.size() && i < from.layers.size(); ++i) layers[i] = from.layers[i];
  material.Diffuse = {from.colour.x * kByteToUnit, from.colour.y * kByteToUnit, from.colour.z * kByteToUnit,
                      from.alpha};
  material.Specular.r = material.Specular.g = material.Specular.b = from.shininess;
}

Surface* Surface::Clone(bool deep) const {
  Surface* copy = new Surface();
  if (deep) {
    DWORD vertex_bytes = static_cast<DWORD>(vertex_count) * sizeof(Vertex);
    if (vertex_buffer != nullptr) {
      copy->vertex_buffer = NewVertexBuffer(vertex_count);
      CheckAs(copy->vertex_buffer != nullptr, "Surface::Clone", "Can't create vertex buffer for new surface!");
      CopyBuffer(vertex_buffer, copy->vertex_buffer, vertex_bytes, "Can't lock old vertex buffer!",
                 "Can't lock new vertex buffer!", "Can't unlock new vertex buffer!", "Can't unlock old vertex buffer!");
    }
    if (index_buffer != nullptr) {
      copy->index_buffer = NewIndexBuffer(triangle_count * 3);
      CheckAs(copy->index_buffer != nullptr, "Surface::Clone", "Can't create index buffer for new surface!");
      CopyBuffer(index_buffer, copy->index_buffer, static_cast<DWORD>(triangle_count) * sizeof(Triangle),
                 "Can't lock old index buffer!", "Can't lock new index buffer!", "Can't unlock new index buffer!",
                 "Can't unlock old index buffer!");
    }
    if (bind_pose_buffer != nullptr) {
      // The bind-pose buffer may be shorter than the vertex buffer after vertices were added.
      DWORD bytes = bind_pose_buffer->size();
      copy->bind_pose_buffer = NewVertexBuffer(static_cast<int>(bytes / sizeof(Vertex)));
      CheckAs(copy->bind_pose_buffer != nullptr, "Surface::Clone", "Can't create vertex buffer for new surface!");
      CopyBuffer(bind_pose_buffer, copy->bind_pose_buffer, bytes, "Can't lock old vertex buffer!",
                 "Can't lock new vertex buffer!", "Can't unlock new vertex buffer!", "Can't unlock old vertex buffer!");
    }
  } else {
    copy->vertex_buffer = Share(vertex_buffer);
    copy->bind_pose_buffer = Share(bind_pose_buffer);
    copy->index_buffer = Share(index_buffer);
    copy->next_sharer_ = next_sharer_;
    copy->previous_sharer_ = this;
    next_sharer_->previous_sharer_ = copy;
    next_sharer_ = copy;
  }
  copy->material = material;
  copy->blend = blend;
  copy->fx = fx;
  copy->pick_mode = pick_mode;
  copy->bounds_ = Bounds();
  copy->vertex_count = vertex_count;
  copy->triangle_count = triangle_count;
  copy->layers = layers;
  copy->brush = brush;
  copy->vertex_alpha = vertex_alpha;
  return copy;
}

bool Surface::HasAlphaLayer() const {
  for (const TextureLayer& layer : layers)
    if (layer.texture != nullptr && (layer.texture->transform.flags & TextureFlags::Masked) != 0) return true;
  return false;
}

void Surface::Draw() const {
  if (vertex_buffer == nullptr || index_buffer == nullptr) return;
  Device->SetStreamSource(0, vertex_buffer, 0, sizeof(Vertex));
  Device->SetVertexDeclaration(VertexDeclaration);
  Device->SetIndices(index_buffer);
  Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, static_cast<DWORD>(vertex_count), 0,
                               static_cast<DWORD>(triangle_count));
}

void Surface::Render(const Matrix4& world, const Vector3& scale, bool layers_bound, bool no_cull,
                     bool geometry_only) {
  if (!no_cull) {
    const float k = LargestScale(scale);
    Camera* camera = RenderInstance.current_camera;
    if (camera == nullptr || camera->frustum == nullptr) return;
    Vector3 c;
    pgpukit::Vec3TransformCoord(&c, &Centre(), &world);
    if (!camera->frustum->ContainsSphere(c.x, c.y, c.z, Radius() * k)) return;
  }
  RenderInstance.FrameTriangleCount[1] += triangle_count;
  if (!layers_bound) BindTextureLayers(layers);
  if (geometry_only) {
    Draw();
    return;
  }
  ApplyBlendMode(blend, material, vertex_alpha != 0);
  DWORD fog = 0;
  if (fx & BrushFX::FullBright) Device->SetRenderState(D3DRS_LIGHTING, 0);
  Device->SetRenderState(D3DRS_COLORVERTEX, (fx & BrushFX::VertexColor) ? 1 : 0);
  if (fx & BrushFX::FlatShaded) Device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
  if (fx & BrushFX::NoFog) {
    Device->GetRenderState(D3DRS_FOGENABLE, &fog);
    Device->SetRenderState(D3DRS_FOGENABLE, 0);
  }
  if (fx & BrushFX::TwoSided) Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  if (material.Diffuse.a < 1.0f || blend != 1 || HasAlphaLayer()) {
    // Back faces first, so that the front faces blend over them.
    Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    Draw();
    Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  }
  Draw();
  if (fx & BrushFX::FullBright) Device->SetRenderState(D3DRS_LIGHTING, 1);
  if (fx & BrushFX::FlatShaded) Device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
  if (fx & BrushFX::NoFog) Device->SetRenderState(D3DRS_FOGENABLE, fog);
  if (fx & BrushFX::TwoSided) Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  Device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  Device->SetRenderState(D3DRS_ZWRITEENABLE, 1);
}

}  // namespace pelm
