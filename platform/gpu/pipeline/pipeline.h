// The device's program pipeline: the programmable vertex and pixel halves, and the
// fixed-function pipeline of Direct3D 9 as generated GLSL for every half left unbound.
// Programs follow the conventions of platform/gpu/state.h.
#pragma once

#include <string>

#include "platform/gpu/state.h"

namespace pgpu {

enum class ProgramStage { kVertex, kPixel };

// A compiled vertex or pixel program (GLSL source following the conventions of state.h).
class Program;

class Pipeline {
 public:
  // Needs the device's GL context to be current, now and for every call.
  Pipeline();
  ~Pipeline();
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;

  // Compiles a program; null on failure, with the compiler's messages in *log when given.
  Program* CreateProgram(ProgramStage stage, const char* glsl, std::string* log);
  void DestroyProgram(Program* program);

  // Makes current the GL program for the next draw: the bound halves, with generated
  // fixed-function code for each half that is null, and uploads what changed since the last
  // draw (transforms, lights, material, constants, the pixel offset). Allocates nothing once
  // the programs for a combination of states exist. The state's serials say what moved since
  // the last draw: the halves are chosen again only when the render or stage states, the
  // lights, the material's specular colour, the inputs or the programs moved.
  void Prepare(const DeviceState& state, const DrawInputs& inputs, const Program* vertex,
               const Program* pixel);

  // Draws held back to be sent together: when only the world matrix moved since the last
  // Prepare (the same programs, states, lights, material and constants), a draw needs nothing
  // but its own per-draw matrices, which MatricesForWorld writes (16 x 4 floats, as the
  // program's pelm_Draw takes them) returning the program's location, or -1 when it has none.
  // Once they were sent, ForgetDrawMatrices tells the next Prepare the program holds others.
  bool OnlyWorldMoved(const DeviceState& state, const DrawInputs& inputs, const Program* vertex,
                      const Program* pixel) const;
  int MatricesForWorld(const DeviceState& state, float* matrices) const;
  void ForgetDrawMatrices();

  // To be called after the device used GL programs, uniform-buffer bindings 0..5 or clip
  // distances of its own (blits, clears by drawing): the next Prepare then sets them again.
  void InvalidateGlState();

 private:
  void Choose(const DeviceState& state, const DrawInputs& inputs, const Program* vertex,
              const Program* pixel);

  struct Impl;
  Impl* impl_;
};

}  // namespace pgpu
