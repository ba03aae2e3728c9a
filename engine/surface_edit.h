// Editing geometry by hand: growing a surface one vertex or triangle at a time, single vertex
// fields, and the flat position, normal and index arrays of a whole mesh tree.
//
// Flat order: an entity's own surfaces in list order, then each direct child whose standalone
// flag is clear (whatever its kind), depth first, each with its own surfaces first. Indices in
// the flat index array are global: each surface's indices are offset by the number of
// vertices of everything before it in this order.
#pragma once

#include <vector>

#include "engine/surface.h"

namespace pelm {

class Entity;

// Growing. Each call rebuilds the buffer one element larger; the result is the new element's
// index. Triangles may name vertices that are added later.
int DX9_AddVertex(Surface* surface, float x, float y, float z, float u, float v);
int DX9_AddTriangle(Surface* surface, int i0, int i1, int i2);

// One vertex at a time. An index outside the surface (or a surface without vertices) is
// reported as the lock failure it would be.
void DX9_VertexCoords(Surface* surface, int vertex, float x, float y, float z);
void DX9_VertexNormals(Surface* surface, int vertex, float nx, float ny, float nz);
// r, g, b 0..255, a 0..1.
void DX9_VertexColor(Surface* surface, int vertex, float r, float g, float b, float a);
// Set 0 is the first coordinate set; any other value the second.
void DX9_VertexTexCoords(Surface* surface, int vertex, float u, float v, int set);
float DX9_VertexX(Surface* surface, int vertex);
float DX9_VertexY(Surface* surface, int vertex);
float DX9_VertexZ(Surface* surface, int vertex);
float DX9_VertexNX(Surface* surface, int vertex);
float DX9_VertexNY(Surface* surface, int vertex);
float DX9_VertexNZ(Surface* surface, int vertex);
float DX9_VertexU(Surface* surface, int vertex, int set);
float DX9_VertexV(Surface* surface, int vertex, int set);
// Colour bytes, 0..255 (alpha too).
float DX9_VertexRed(Surface* surface, int vertex);
float DX9_VertexGreen(Surface* surface, int vertex);
float DX9_VertexBlue(Surface* surface, int vertex);
float DX9_VertexAlpha(Surface* surface, int vertex);
// Corner 0..2 of a triangle.
int DX9_TriangleVertex(Surface* surface, int triangle, int corner);

// Surface::SetVNIB on every surface of the tree in flat order, children always included.
void MeshSetVNIB(Entity* entity, const float* positions, const float* normals, const int* indices,
                 const int* vertex_map, int vertex_count, int triangle_count);

// Append x, y, z of every vertex / base plus index of every index; children are included
// only with `with_children`. `base` carries the vertex base on from surface to surface.
void MeshGatherVertices(Entity* entity, std::vector<float>* out, bool with_children);
void MeshGatherIndices(Entity* entity, std::vector<int>* out, int* base, bool with_children);

// The arrays cached on the entity (built on first use, children included when the entity is
// standalone); they are not refreshed when the geometry changes.
float* MeshGetVB(Entity* entity);
int* MeshGetIB(Entity* entity);
// The sizes of freshly gathered arrays, in vertices and triangles.
int MeshGetVBSize(Entity* entity);
int MeshGetIBSize(Entity* entity);
void MeshDeleteVB(Entity* entity);
void MeshDeleteIB(Entity* entity);

// Overwrite positions, normals or indices of the whole tree (children always included) from
// arrays in flat order; bounds are left as they were.
void MeshUpdateVBPositions(Entity* entity, const float* positions);
void MeshUpdateVBNormals(Entity* entity, const float* normals);
void MeshUpdateIB(Entity* entity, const int* indices);

}  // namespace pelm
