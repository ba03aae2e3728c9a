#include "engine/terrain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/camera.h"
#include "engine/draw_queue.h"
#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/mesh.h"
#include "engine/render.h"
#include "platform/files/files.h"
#include "platform/gpukit/image.h"
#include "platform/gpukit/math.h"

namespace pelm {

using namespace pgpu;

namespace {

constexpr float kByteToUnit = 0.003921569f;
constexpr float kTextureRepeat = 0.125f;  // the base texture repeats every 8 grid cells
constexpr int kQuads = Terrain::kPatchQuads;

int CeilDiv(int n, int d) { return n <= 0 ? 0 : (n + d - 1) / d; }

// A grid of `columns` x `rows` points, counted in 64 bits, must fit what the device can index:
// beyond it (a size near 46341 would already overflow 32 bits) the heights and the patch
// buffers would ask for gigabytes, so the size is reported before anything is allocated.
void CheckGridFits(std::uint64_t columns, std::uint64_t rows,
                   const std::source_location& at = std::source_location::current()) {
  std::uint64_t most = 0xFFFFFF;
  if (Device != nullptr) {
    D3DCAPS9 caps{};
    if (!Failed(Device->GetDeviceCaps(&caps))) most = caps.MaxVertexIndex;
  }
  const std::uint64_t points = columns * rows;  // each below 2^32: no overflow
  Check(points <= most + 1, "Can't create vertex buffer!", at);
}

Vector3 Transform(const Vector3& v, const Matrix4& m) {
  Vector3 out;
  pgpukit::Vec3TransformCoord(&out, &v, &m);
  return out;
}

}  // namespace

Terrain::Terrain() {
  kind = kTerrainKind;
  UpdateWorldMatrix();
}

Terrain::~Terrain() {
  for (Surface* s : patches) delete s;
  patches.clear();
  if (instance_source != nullptr) std::erase(instance_source->instances, this);
  for (Terrain* instance : instances) instance->instance_source = nullptr;
}

void Terrain::Create(int w, int d) {
  // A size of 0 or less is an empty terrain rather than a negative allocation.
  w = std::max(w, 0);
  d = std::max(d, 0);
  if (w == 0 || d == 0) w = d = 0;
  // Patches hold the far row and column too: (w + 1) x (d + 1) points.
  if (w > 0) CheckGridFits(std::uint64_t{static_cast<unsigned>(w)} + 1, std::uint64_t{static_cast<unsigned>(d)} + 1);
  heights = std::make_shared<std::vector<float>>(static_cast<std::size_t>(w) * static_cast<std::size_t>(d), 0.0f);
  spacing = 4.0f;
  width = w;
  depth = d;
  BuildPatches(w, d, false);
  built = 1;
}

void Terrain::LoadHeightMap(const char* file) {
  // The map is decoded to 32-bit ARGB at its own size, so that grey, paletted and 24-bit
  // images put their value in the byte the heights are read from.
  const std::string path = pfiles::ResolvePath(file != nullptr ? file : "");
  pgpukit::D3DXIMAGE_INFO info{};
  pgpukit::Image image;
  bool loaded = !path.empty() && !Failed(pgpukit::GetImageInfoFromFile(path.c_str(), &info));
  if (loaded) {
    pgpukit::LoadOptions options;
    options.Width = info.Width;
    options.Height = info.Height;
    options.MipLevels = 1;
    options.Format = D3DFMT_A8R8G8B8;
    loaded = !Failed(pgpukit::LoadTextureFromFile(path.c_str(), options, &image));
  }
  CheckAs(loaded, "DX9_LoadTerrain", "Can't load height map texture from file!");
  const bool readable = image.Format == D3DFMT_A8R8G8B8 && !image.Surfaces.empty() &&
                        image.Surface(0, 0).RowPitch >= image.Width * 4 &&
                        image.Surface(0, 0).Bytes.size() >=
                            static_cast<std::size_t>(image.Surface(0, 0).RowPitch) * image.Height;
  CheckAs(readable, "DX9_LoadTerrain", "Failed locking of height map!");

  const pgpukit::ImageSurface& level = image.Surface(0, 0);
  const int w = static_cast<int>(image.Width), h = static_cast<int>(image.Height);
  CheckGridFits(image.Width, image.Height);
  heights = std::make_shared<std::vector<float>>(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int r = 0; r < h; ++r) {
    const std::uint8_t* row = level.Bytes.data() + static_cast<std::size_t>(r) * level.RowPitch;
    for (int c = 0; c < w; ++c)
      (*heights)[static_cast<std::size_t>(r) * static_cast<std::size_t>(w) + static_cast<std::size_t>(c)] =
          static_cast<float>(row[static_cast<std::size_t>(c) * 4]) * kByteToUnit;
  }
  spacing = 4.0f;
  width = w;
  depth = h;
  // A map 1 pixel wide or high has no quads, and so no patches.
  if (w >= 2 && h >= 2)
    BuildPatches(w - 1, h - 1, true);
  else
    BuildPatches(0, 0, true);
  built = 1;
}

void Terrain::BuildPatches(int quads_x, int quads_z, bool loaded) {
  quads_x_ = quads_x;
  quads_z_ = quads_z;
  patch_columns_ = CeilDiv(quads_x, kQuads);
  patch_rows_ = CeilDiv(quads_z, kQuads);
  if (patch_columns_ == 0 || patch_rows_ == 0) patch_columns_ = patch_rows_ = 0;
  for (int i = 0; i < patch_rows_; ++i)
    for (int j = 0; j < patch_columns_; ++j) {
      const int x0 = j * kQuads, z0 = i * kQuads;
      BuildPatch(std::min(x0 + kQuads, quads_x) - x0, std::min(z0 + kQuads, quads_z) - z0, x0, z0, loaded);
    }
}

void Terrain::BuildPatch(int w, int d, int x0, int z0, bool loaded) {
  Surface* s = new Surface(nullptr);
  // Listed first, so that a failed buffer leaves nothing behind when the report ends the run.
  patches.push_back(s);
  s->AllocateVB((w + 1) * (d + 1));
  s->AllocateIB(6 * w * d);
  Vertex* v = s->LockVB();
  for (int z = z0; z <= z0 + d; ++z)
    for (int x = x0; x <= x0 + w; ++x) {
      Vertex& out = *v++;
      out = Vertex();
      out.x = spacing * static_cast<float>(x);
      out.y = RawHeight(x, z);
      out.z = spacing * static_cast<float>(z);
      out.nx = 0, out.ny = 1, out.nz = 0;
      out.bx = out.by = out.bz = 0;
      out.tx = out.ty = out.tz = 0;
      out.colour = 0xFFFFFFFF;
      out.u0 = static_cast<float>(x) * kTextureRepeat;
      out.v0 = static_cast<float>(z) * kTextureRepeat;
      // 1 over the grid column and row; column and row 0 take the value of 1 rather than
      // an infinite coordinate.
      out.u1 = 1.0f / static_cast<float>(std::max(x, 1));
      out.v1 = 1.0f / static_cast<float>(std::max(z, 1));
    }
  s->UnlockVB();
  Triangle* t = s->LockIB();
  for (int q = 0; q < d; ++q)
    for (int c = 0; c < w; ++c) {
      const auto o = static_cast<std::uint16_t>(q * (w + 1) + c);
      const auto u = static_cast<std::uint16_t>((q + 1) * (w + 1) + c);
      *t++ = {static_cast<std::uint16_t>(o + 1), o, u};
      *t++ = {static_cast<std::uint16_t>(o + 1), u, static_cast<std::uint16_t>(u + 1)};
    }
  s->UnlockIB();
  s->UpdateBounds();
  if (loaded)
    DX9_UpdateNormals(s, true);
  else
    s->material.Ambient = {AmbientLightColor[0], AmbientLightColor[1], AmbientLightColor[2], AmbientLightColor[3]};
}

float Terrain::RawHeight(int column, int row) const {
  if (column < 0 || row < 0 || column >= width || row >= depth || heights == nullptr) return 0;
  return (*heights)[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + static_cast<std::size_t>(column)];
}

float Terrain::GridHeight(int column, int row) const { return RawHeight(column, row) * TotalScale().y; }

Surface* Terrain::GridPatch(int column, int row) const {
  if (column < 0 || row < 0 || column >= patch_columns_ || row >= patch_rows_) return nullptr;
  const std::size_t index = static_cast<std::size_t>(row) * static_cast<std::size_t>(patch_columns_) +
                            static_cast<std::size_t>(column);
  if (index >= patches.size()) return nullptr;
  Surface* s = patches[index];
  // A patch cleared or rebuilt through the surface exports is no longer the grid's.
  const int w = std::min((column + 1) * kQuads, quads_x_) - column * kQuads;
  const int d = std::min((row + 1) * kQuads, quads_z_) - row * kQuads;
  if (s->vertex_buffer == nullptr || s->vertex_count != (w + 1) * (d + 1)) return nullptr;
  return s;
}

void Terrain::Modify(int x, int z, float height, bool real_time) {
  if (x < 0 || z < 0 || x >= width || z >= depth) return;
  (*heights)[static_cast<std::size_t>(z) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = height;
  if (real_time) {
    const TerrainHeightChange change{x, z, height};
    WritePatches(&change, 1);
  } else {
    height_changes.push_back({x, z, height});
  }
}

void Terrain::ApplyHeightChanges() {
  if (height_changes.empty()) return;
  WritePatches(height_changes.data(), height_changes.size());
  height_changes.clear();
}

void Terrain::WritePatches(const TerrainHeightChange* changes, std::size_t count) {
  // Each touched patch is locked once however many of its points change. The height written
  // is the point's current height, so the last edit of a point wins whichever way it came.
  std::vector<Vertex*>& locked = locked_patches_;
  locked.assign(static_cast<std::size_t>(patch_columns_) * static_cast<std::size_t>(patch_rows_), nullptr);
  for (std::size_t i = 0; i < count; ++i) {
    const int x = changes[i].x, z = changes[i].z;
    const float y = RawHeight(x, z);
    // A point on a border lies in the patches on both sides of it (and the far edge only in
    // the last patch before it).
    for (int pr = z / kQuads - 1; pr <= z / kQuads; ++pr)
      for (int pc = x / kQuads - 1; pc <= x / kQuads; ++pc) {
        Surface* s = GridPatch(pc, pr);
        if (s == nullptr) continue;
        const int w = std::min((pc + 1) * kQuads, quads_x_) - pc * kQuads;
        const int d = std::min((pr + 1) * kQuads, quads_z_) - pr * kQuads;
        const int lx = x - pc * kQuads, lz = z - pr * kQuads;
        if (lx < 0 || lz < 0 || lx > w || lz > d) continue;
        Vertex*& v = locked[static_cast<std::size_t>(pr * patch_columns_ + pc)];
        if (v == nullptr) v = s->LockVB();
        v[lz * (w + 1) + lx].y = y;
      }
  }
  for (std::size_t p = 0; p < locked.size(); ++p)
    if (locked[p] != nullptr) {
      patches[p]->UnlockVB();
      // The patch is culled by its bounds: a raised point must not leave it.
      patches[p]->UpdateBounds();
    }
}

float Terrain::TerrainX(float x, float y, float z) { return Transform(Vector3(x, y, z), GetWorldMatrix()).x; }

float Terrain::TerrainZ(float x, float y, float z) { return Transform(Vector3(x, y, z), GetWorldMatrix()).z; }

float Terrain::TerrainY(float x, float y, float z) {
  const Matrix4& world = GetWorldMatrix();
  Matrix4 inverse;
  if (pgpukit::MatrixInverse(&inverse, nullptr, &world) == nullptr) return 0;
  const Vector3 p = Transform(Vector3(x, y, z), inverse);
  const float max_x = static_cast<float>(width - 1) * spacing, max_z = static_cast<float>(depth - 1) * spacing;
  // Written so that a point that is not a number is outside too.
  if (!(p.x >= 0 && p.z >= 0 && p.x <= max_x && p.z <= max_z)) return 0;
  const float gx = p.x / spacing, gz = p.z / spacing;
  const float fcx = std::floor(gx), fcz = std::floor(gz);
  const int cx = static_cast<int>(fcx), cz = static_cast<int>(fcz);
  const float fx = gx - fcx, fz = gz - fcz;
  const float h00 = RawHeight(cx, cz), h01 = RawHeight(cx, cz + 1);
  const float h10 = RawHeight(cx + 1, cz), h11 = RawHeight(cx + 1, cz + 1);
  // The two triangles of the quad, split along the diagonal from (cx + 1, cz) to (cx, cz + 1).
  const float h = fx < 1 - fz ? h00 + fx * (h10 - h00) + fz * (h01 - h00)
                              : h11 + (1 - fx) * (h01 - h11) + (1 - fz) * (h10 - h11);
  return Transform(Vector3(p.x, h, p.z), world).y;
}

void Terrain::PatchesNear(const Vector3& centre, float radius, std::vector<Surface*>* out) {
  const Matrix4& world = GetWorldMatrix();
  Matrix4 inverse;
  if (patch_columns_ == 0 || pgpukit::MatrixInverse(&inverse, nullptr, &world) == nullptr) return;
  const Vector3 c = Transform(centre, inverse);
  // The sphere becomes an ellipsoid in the terrain's space; its extent along local axis i is
  // the radius times the length of column i of the inverse's linear part.
  float extent[3];
  for (int i = 0; i < 3; ++i)
    extent[i] = std::fabs(radius) * std::sqrt(inverse.m[0][i] * inverse.m[0][i] + inverse.m[1][i] * inverse.m[1][i] +
                                              inverse.m[2][i] * inverse.m[2][i]);
  const float cell = spacing * kQuads;
  if (!(cell > 0)) return;
  const float lo_x = (c.x - extent[0]) / cell, hi_x = (c.x + extent[0]) / cell;
  const float lo_z = (c.z - extent[2]) / cell, hi_z = (c.z + extent[2]) / cell;
  if (!(hi_x >= 0 && hi_z >= 0 && lo_x <= patch_columns_ && lo_z <= patch_rows_)) return;
  // The low ends are raised to 0 before they become integers: a sphere far larger than the
  // terrain would not fit an int.
  const int c0 = static_cast<int>(std::max(0.0f, std::floor(lo_x)));
  const int c1 = std::min(patch_columns_ - 1, static_cast<int>(std::floor(std::min(hi_x, float(patch_columns_)))));
  const int r0 = static_cast<int>(std::max(0.0f, std::floor(lo_z)));
  const int r1 = std::min(patch_rows_ - 1, static_cast<int>(std::floor(std::min(hi_z, float(patch_rows_)))));
  for (int r = r0; r <= r1; ++r)
    for (int col = c0; col <= c1; ++col) {
      Surface* s = patches.size() > static_cast<std::size_t>(r * patch_columns_ + col)
                       ? patches[static_cast<std::size_t>(r * patch_columns_ + col)]
                       : nullptr;
      if (s == nullptr) continue;
      if (c.y + extent[1] < s->BoxMin().y || c.y - extent[1] > s->BoxMax().y) continue;
      out->push_back(s);
    }
}

void Terrain::CopyFields(Terrain* copy) const {
  CopyShadingTo(copy);
  copy->width = width;
  copy->depth = depth;
  copy->shading = shading;
  copy->spacing = spacing;
  copy->height_changes = height_changes;
  copy->quads_x_ = quads_x_;
  copy->quads_z_ = quads_z_;
  copy->patch_columns_ = patch_columns_;
  copy->patch_rows_ = patch_rows_;
}

void Terrain::CopyInstance(Terrain* copy) {
  instances.push_back(copy);
  copy->instance_source = this;
  for (Surface* s : patches) copy->patches.push_back(s->Clone(false));
  CopyFields(copy);
  copy->heights = heights;
}

void Terrain::CopyDeep(Terrain* copy) {
  for (Surface* s : patches) copy->patches.push_back(s->Clone(true));
  CopyFields(copy);
  copy->heights = heights != nullptr ? std::make_shared<std::vector<float>>(*heights) : nullptr;
}

Entity* Terrain::Copy(bool deep) {
  auto* copy = new Terrain();
  if (deep)
    CopyDeep(copy);
  else
    CopyInstance(copy);
  EntityList.Add(copy);
  return copy;
}

void Terrain::Draw() {
  LastMove = Vector3(0, 0, 0);
  const Matrix4& world = GetWorldMatrix();
  Render& render = RenderInstance;
  if (order != 0 && render.drawing_order_lists == 0) return;
  Camera* camera = render.current_camera;
  if (auto_fade && render.drawing_queue == 0 && camera != nullptr) {
    const float alpha = FadeAlpha(WorldPosition(true).Sub(camera->WorldPosition(true)).Length(), fade_near, fade_far);
    for (Surface* s : patches) s->material.Diffuse.a = alpha;
  }
  if (!visible || !built) return;
  ApplyHeightChanges();
  Device->SetTransform(D3DTS_WORLD, &world);
  if (vertex_shader != nullptr) vertex_binding.Apply();
  if (pixel_shader != nullptr) pixel_binding.Apply();
  if (shading == 0) Device->SetRenderState(D3DRS_LIGHTING, 0);
  const Vector3 total_scale = TotalScale();
  const bool layers_bound = pixel_shader != nullptr;
  for (Surface* s : patches) {
    if (order == 0 && TerrainSurfaceTransparent(*s))
      RenderQueue.QueueSurface(s, this);
    else
      s->Render(world, total_scale, layers_bound, false, false);
  }
  if (shading == 0) Device->SetRenderState(D3DRS_LIGHTING, 1);
  if (vertex_shader != nullptr || pixel_shader != nullptr) {
    Device->SetVertexShader(nullptr);
    Device->SetPixelShader(nullptr);
  }
}

}  // namespace pelm
