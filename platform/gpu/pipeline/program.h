// Programmable halves: the application's GLSL, what it declares, and the variants compiled
// from it with the pipeline's own code wrapped around its main (clip distances and point size
// after a vertex program, the alpha test after a pixel program, and the varyings a pixel half
// reads that a vertex program leaves unwritten).
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/gpu/pipeline/pipeline.h"

namespace pgpu {

class Program {
 public:
  ProgramStage stage = ProgramStage::kVertex;
  std::uint32_t id = 0;
  std::string source;
  std::uint32_t varyings = 0;  // vertex: outputs it declares; pixel: inputs it declares
  bool writes_point_size = false;
  bool writes_clip_distance = false;
  bool declares_pixel_offset = false;
  bool reads_rows = false;             // pixel: reads gl_FragCoord or dFdy, which follow the target's row order
  bool redeclares_per_vertex = false;  // gl_PerVertex redeclared: only its members may be written
  std::string color_output;  // pixel: the output at location 0, empty when none was found
  // Compiled shaders by the mask of varyings added with their defaults (vertex), or 0.
  mutable std::unordered_map<std::uint32_t, GLuint> variants;
};

namespace pipeline {

// Reads the declarations the wrapping code depends on.
void ScanProgram(Program* program);
// The source of a variant: the program with the wrapping code around its main.
std::string WrappedSource(const Program& program, std::uint32_t added_outputs);
// Compiles one shader; 0 with the messages in *log on failure.
GLuint CompileShader(GLenum type, const std::string& source, std::string* log);

}  // namespace pipeline
}  // namespace pgpu
