// The terrain entity (kind 5): a regular grid of heights and the patch surfaces that draw it.
// The grid is cut into patches of at most 16 by 16 quads, each one surface, so that every patch
// fits 16-bit indices and is culled on its own.
//
// Grid point (x, z) lies at (spacing x, height, spacing z) in the terrain's own space. A
// created terrain has width x depth heights on (width + 1) x (depth + 1) grid points (the far
// row and column stay at 0); a loaded one has one grid point per height.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/shaded_entity.h"
#include "engine/surface.h"

namespace pelm {

struct TerrainHeightChange {
  int x = 0;
  int z = 0;
  float height = 0;
};

class Terrain : public ShadedEntity {
 public:
  static constexpr EntityKind kKind = kTerrainKind;
  static constexpr int kPatchQuads = 16;

  Terrain();
  // Deletes the patches (a buffer an instance shares lives on) and leaves its instance
  // relations, so neither side keeps a pointer to a freed terrain.
  ~Terrain() override;

  // The grid patches first, row blocks outer and column blocks inner; surfaces added later
  // (merged meshes, created surfaces) follow them.
  std::vector<Surface*> patches;
  // Row-major, depth rows of width heights; shared with instance copies, so an edit made
  // through any of them is seen by all.
  std::shared_ptr<std::vector<float>> heights;
  int width = 0;
  int depth = 0;
  // 0 draws unlit; 1 leaves the lighting state as it is.
  unsigned char shading = 0;
  float spacing = 4.0f;
  // Points edited for the next draw.
  std::vector<TerrainHeightChange> height_changes;
  std::vector<Terrain*> instances;
  Terrain* instance_source = nullptr;

  // A flat terrain of width x depth quads; a size of 0 or less gives an empty terrain.
  void Create(int width, int depth);
  // Heights from an image file: the lowest byte of each pixel (as 32-bit ARGB, whatever the
  // file's own format) over 255. Images less than 2 pixels wide or high give no patches.
  void LoadHeightMap(const char* file);

  // Sets the height of grid point (x, z), 0 <= x < width and 0 <= z < depth (others are
  // ignored). The height rows change at once; the patches at once in real time, else at the
  // next draw. A point on a patch border changes in every patch that holds it.
  void Modify(int x, int z, float height, bool real_time);
  // Writes the queued points into the patches once and empties the queue.
  void ApplyHeightChanges();

  // The height of a grid point times the terrain's y scale; 0 outside the grid.
  float GridHeight(int column, int row) const;
  // The point taken from the terrain's space to the world (x, respectively z).
  float TerrainX(float x, float y, float z);
  float TerrainZ(float x, float y, float z);
  // The world height of the terrain surface at the point: the point is taken into the
  // terrain's space, the height interpolated on the patch triangle under it and the surface
  // point brought back to the world. 0 when the point lies outside the grid.
  float TerrainY(float x, float y, float z);

  // Patch grid: columns and rows of grid patches, and the grid patch at (column, row) (null
  // outside, or when the patch list no longer starts with it).
  int PatchColumns() const { return patch_columns_; }
  int PatchRows() const { return patch_rows_; }
  Surface* GridPatch(int column, int row) const;
  // The grid patches whose bounding box may meet the sphere (world centre and radius), in
  // patch order, appended to `out`. Lets a collision test walk only the patches near a body.
  void PatchesNear(const Vector3& centre, float radius, std::vector<Surface*>* out);

  void CopyInstance(Terrain* copy);
  void CopyDeep(Terrain* copy);

  void Draw() override;
  std::vector<Surface*>* Surfaces() override { return &patches; }
  // A new terrain in EntityList: an instance sharing the patch buffers and the heights, or a
  // deep copy with its own.
  Entity* Copy(bool deep) override;

 private:
  void BuildPatches(int quads_x, int quads_z, bool loaded);
  void BuildPatch(int w, int d, int x0, int z0, bool loaded);
  float RawHeight(int column, int row) const;
  // Writes the current heights of the points into every grid patch that holds them.
  void WritePatches(const TerrainHeightChange* changes, std::size_t count);
  void CopyFields(Terrain* copy) const;

  // Quads along x and z that the grid patches cover.
  int quads_x_ = 0;
  int quads_z_ = 0;
  int patch_columns_ = 0;
  int patch_rows_ = 0;
  // The vertices of the patches an edit holds locked, by patch; kept so that edits made at
  // every draw allocate nothing.
  std::vector<Vertex*> locked_patches_;
};

// Not opaque as the terrain draw sees it: vertex alpha does not count.
inline bool TerrainSurfaceTransparent(const Surface& s) { return s.material.Diffuse.a < 1.0f || s.blend != 1; }

}  // namespace pelm
