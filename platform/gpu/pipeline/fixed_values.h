// The CPU side of the fixed-function block: derived transforms, lights in camera space and
// render-state values, computed from the device state.
#pragma once

#include "platform/gpu/pipeline/fixed_block.h"
#include "platform/gpu/state.h"

namespace pgpu::pipeline {

void ComputeTransforms(const DeviceState& state, FixedBlock* block);
// The eight lowest enabled lights, in the order BuildVertexKey numbers them.
void ComputeLights(const DeviceState& state, FixedBlock* block);
void ComputeMaterial(const DeviceState& state, FixedBlock* block);
// Everything from global_ambient on.
void ComputeRenderValues(const DeviceState& state, FixedBlock* block);

// Row-vector products as Direct3D writes them: a·b applies a first.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b);

}  // namespace pgpu::pipeline
