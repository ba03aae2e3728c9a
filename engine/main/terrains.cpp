// Terrains: created flat or loaded from a height map, edited, shaded and queried for heights.
#include <source_location>

#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/terrain.h"
#include "pelm3d.h"

using namespace pelm;

namespace {

// The terrain handle of a terrain export; the report names the export.
Terrain* NeedTerrain(PHandle terrain, const std::source_location& at = std::source_location::current()) {
  return Need<Terrain>(terrain, "Terrain does not exists!", "Entity is not terrain!", at);
}

PHandle Placed(Terrain* terrain, PHandle parent) {
  terrain->SetParent(Optional<Entity>(parent));
  EntityList.Add(terrain);
  return HandleOf(terrain);
}

}  // namespace

extern "C" {

PELM_API PHandle pCreateTerrain(int size, PHandle parent) {
  NeedGraphics();
  auto* terrain = new Terrain();
  terrain->Create(size, size);
  return Placed(terrain, parent);
}

PELM_API PHandle pLoadTerrain(const char* file, PHandle parent) {
  NeedGraphics();
  auto* terrain = new Terrain();
  terrain->LoadHeightMap(file);
  return Placed(terrain, parent);
}

PELM_API void pModifyTerrain(PHandle terrain, int x, int z, float height, int real_time) {
  real_time = Flag(real_time);
  NeedTerrain(terrain)->Modify(x, z, height, real_time != 0);
}

PELM_API void pTerrainShading(PHandle terrain, int enable) {
  enable = Flag(enable);
  NeedTerrain(terrain)->shading = enable == 1 ? 1 : 0;
}

PELM_API float pTerrainHeight(PHandle terrain, int column, int row) {
  return NeedTerrain(terrain)->GridHeight(column, row);
}

PELM_API float pTerrainSize(PHandle terrain) { return static_cast<float>(NeedTerrain(terrain)->width); }

PELM_API float pTerrainX(PHandle terrain, float x, float y, float z) { return NeedTerrain(terrain)->TerrainX(x, y, z); }

PELM_API float pTerrainY(PHandle terrain, float x, float y, float z) { return NeedTerrain(terrain)->TerrainY(x, y, z); }

PELM_API float pTerrainZ(PHandle terrain, float x, float y, float z) { return NeedTerrain(terrain)->TerrainZ(x, y, z); }

}  // extern "C"
