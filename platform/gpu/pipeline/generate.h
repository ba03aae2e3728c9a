// GLSL text of the generated fixed-function halves.
#pragma once

#include <string>

#include "platform/gpu/pipeline/fixed_keys.h"

namespace pgpu::pipeline {

std::string GenerateVertexHalf(const VertexKey& key);
std::string GeneratePixelHalf(const PixelKey& key);

}  // namespace pgpu::pipeline
