// The CPU side of the fixed-function uniform data: derived transforms, lights in camera space,
// material and render-state values, computed from the device state.
#pragma once

#include "platform/gpu/pipeline/fixed_block.h"
#include "platform/gpu/state.h"

namespace pgpu::pipeline {

// WORLD and what derives from it through VIEW and PROJECTION.
void ComputeDrawMatrices(const DeviceState& state, DrawMatrices* draw);
// VIEW, PROJECTION and the texture transforms.
void ComputeViewTransforms(const DeviceState& state, FixedBlock* block);
// The eight lowest enabled lights, in the order BuildVertexKey numbers them.
void ComputeLights(const DeviceState& state, FixedBlock* block);
void ComputeMaterial(const DeviceState& state, MaterialBlock* block);
// The vertex stage's render-state values: everything from global_ambient on.
void ComputeRenderValues(const DeviceState& state, FixedBlock* block);
void ComputePixelValues(const DeviceState& state, PixelBlock* block);

// Row-vector products as Direct3D writes them: a·b applies a first.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b);

}  // namespace pgpu::pipeline
