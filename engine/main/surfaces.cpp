// Surfaces edited by hand: vertices and triangles, single vertex fields, painting, clearing,
// finding, and the flat arrays of a mesh tree.
#include "engine/brush.h"
#include "engine/frame/report.h"
#include "engine/mesh.h"
#include "engine/surface_edit.h"
#include "pelm3d.h"

using namespace pelm;

namespace {

constexpr const char* kNoSurface = "Surface does not exists!";
constexpr const char* kNoMesh = "Mesh does not exists!";


}  // namespace

extern "C" {

PELM_API int pAddVertex(PHandle surface, float x, float y, float z, float u, float v, float /*w*/) {
  return DX9_AddVertex(Need<Surface>(surface, kNoSurface), x, y, z, u, v);
}

PELM_API int pAddTriangle(PHandle surface, int i0, int i1, int i2) {
  return DX9_AddTriangle(Need<Surface>(surface, kNoSurface), i0, i1, i2);
}

PELM_API void pVertexCoords(PHandle surface, int vertex, float x, float y, float z) {
  DX9_VertexCoords(Need<Surface>(surface, kNoSurface), vertex, x, y, z);
}

PELM_API void pVertexNormal(PHandle surface, int vertex, float nx, float ny, float nz) {
  DX9_VertexNormals(Need<Surface>(surface, kNoSurface), vertex, nx, ny, nz);
}

PELM_API void pVertexColor(PHandle surface, int vertex, float r, float g, float b, float a) {
  r = Clamp(r, 0.0f, 255.0f);
  g = Clamp(g, 0.0f, 255.0f);
  b = Clamp(b, 0.0f, 255.0f);
  a = Clamp(a, 0.0f, 1.0f);
  DX9_VertexColor(Need<Surface>(surface, kNoSurface), vertex, r, g, b, a);
}

PELM_API void pVertexTexCoords(PHandle surface, int vertex, float u, float v, float /*w*/, int set) {
  set = Clamp(set, 0, 1);
  DX9_VertexTexCoords(Need<Surface>(surface, kNoSurface), vertex, u, v, set);
}

PELM_API int pTriangleVertex(PHandle surface, int triangle, int corner) {
  corner = Clamp(corner, 0, 2);
  return DX9_TriangleVertex(Need<Surface>(surface, kNoSurface), triangle, corner);
}

PELM_API int pCountVertices(PHandle surface) { return Need<Surface>(surface, kNoSurface)->vertex_count; }

PELM_API int pCountTriangles(PHandle surface) { return Need<Surface>(surface, kNoSurface)->triangle_count; }

PELM_API float pVertexW(PHandle surface, int /*vertex*/, int /*set*/) {
  Need<Surface>(surface, kNoSurface);
  return 0.0f;
}

PELM_API float pVertexX(PHandle surface, int vertex) { return DX9_VertexX(Need<Surface>(surface, kNoSurface), vertex); }
PELM_API float pVertexY(PHandle surface, int vertex) { return DX9_VertexY(Need<Surface>(surface, kNoSurface), vertex); }
PELM_API float pVertexZ(PHandle surface, int vertex) { return DX9_VertexZ(Need<Surface>(surface, kNoSurface), vertex); }
PELM_API float pVertexNX(PHandle surface, int vertex) {
  return DX9_VertexNX(Need<Surface>(surface, kNoSurface), vertex);
}
PELM_API float pVertexNY(PHandle surface, int vertex) {
  return DX9_VertexNY(Need<Surface>(surface, kNoSurface), vertex);
}
PELM_API float pVertexNZ(PHandle surface, int vertex) {
  return DX9_VertexNZ(Need<Surface>(surface, kNoSurface), vertex);
}
PELM_API float pVertexU(PHandle surface, int vertex, int set) {
  set = Clamp(set, 0, 1);
  return DX9_VertexU(Need<Surface>(surface, kNoSurface), vertex, set);
}
PELM_API float pVertexV(PHandle surface, int vertex, int set) {
  set = Clamp(set, 0, 1);
  return DX9_VertexV(Need<Surface>(surface, kNoSurface), vertex, set);
}
PELM_API float pVertexRed(PHandle surface, int vertex) {
  return DX9_VertexRed(Need<Surface>(surface, kNoSurface), vertex);
}
PELM_API float pVertexGreen(PHandle surface, int vertex) {
  return DX9_VertexGreen(Need<Surface>(surface, kNoSurface), vertex);
}
PELM_API float pVertexBlue(PHandle surface, int vertex) {
  return DX9_VertexBlue(Need<Surface>(surface, kNoSurface), vertex);
}
PELM_API float pVertexAlpha(PHandle surface, int vertex) {
  return DX9_VertexAlpha(Need<Surface>(surface, kNoSurface), vertex);
}

// The brush the surface was made from while the host still has it; 0 once it was freed.
PELM_API PHandle pGetSufraceBrush(PHandle surface) {
  Brush* brush = Need<Surface>(surface, kNoSurface)->brush;
  return IsLive(brush) ? HandleOf(brush) : 0;
}

PELM_API PHandle pFindSurface(PHandle entity, PHandle brush) {
  Entity* e = Need<Entity>(entity, "Entity does not exists!");
  Brush* b = Need<Brush>(brush, "Brush does not exists!");
  std::vector<Surface*>* list = e->Surfaces();
  if (list == nullptr) return 0;
  for (Surface* s : *list)
    if (s->brush == b) return HandleOf(s);
  return 0;
}

PELM_API void pClearSurface(PHandle surface, int vertices, int triangles) {
  vertices = Flag(vertices);
  triangles = Flag(triangles);
  Need<Surface>(surface, kNoSurface)->ReleaseBuffers(vertices != 0, triangles != 0);
}

PELM_API void pPaintSurface(PHandle surface, PHandle brush) {
  Surface* s = Need<Surface>(surface, kNoSurface);
  s->Paint(*Need<Brush>(brush, "Brush does not exists!"));
}

PELM_API void pSetMeshVNIB(PHandle mesh, const float* positions, const float* normals, const int* indices,
                           const int* vertex_map, int vertex_count, int triangle_count) {
  MeshSetVNIB(Need<Entity>(mesh, kNoMesh), positions, normals, indices, vertex_map, vertex_count, triangle_count);
}

PELM_API float* pGetMeshVB(PHandle mesh) { return MeshGetVB(Need<Entity>(mesh, kNoMesh)); }
PELM_API int* pGetMeshIB(PHandle mesh) { return MeshGetIB(Need<Entity>(mesh, kNoMesh)); }
PELM_API int pGetMeshVBSize(PHandle mesh) { return MeshGetVBSize(Need<Entity>(mesh, kNoMesh)); }
PELM_API int pGetMeshIBSize(PHandle mesh) { return MeshGetIBSize(Need<Entity>(mesh, kNoMesh)); }
PELM_API void pDeleteMeshVB(PHandle mesh) { MeshDeleteVB(Need<Entity>(mesh, kNoMesh)); }
PELM_API void pDeleteMeshIB(PHandle mesh) { MeshDeleteIB(Need<Entity>(mesh, kNoMesh)); }

PELM_API void pUpdateMeshVBPositions(PHandle mesh, const float* positions) {
  MeshUpdateVBPositions(Need<Entity>(mesh, kNoMesh), positions);
}

PELM_API void pUpdateMeshVBNormals(PHandle mesh, const float* normals) {
  MeshUpdateVBNormals(Need<Entity>(mesh, kNoMesh), normals);
}

PELM_API void pUpdateMeshIB(PHandle mesh, const int* indices) { MeshUpdateIB(Need<Entity>(mesh, kNoMesh), indices); }

}  // extern "C"
