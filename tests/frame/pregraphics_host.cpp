// A host that calls one export before starting graphics, then ends with code 0.
// Usage: pregraphics_host <export> <number> [argument ...]
//   number: every integer argument takes it, every float argument the same as a float.
//   argument: one for each text or handle argument of the export, in order: a text argument
//   takes it as it is; a handle argument takes 0 for "0", else an object made before graphics:
//   "mesh" (pCreateMesh), "surface" (a surface of such a mesh), "brush", "camera", "pivot".
// Pointer arguments point at zeros. Exit codes: 0
// when the export returned (and the engine's exit steps ran), 1 when the engine reported, 3 for an export this host
// does not know; sanitizer findings end it with 97.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "pelm3d.h"

extern "C" {
const char* __asan_default_options() { return "detect_leaks=0:exitcode=97"; }
const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1:exitcode=97"; }
const char* __tsan_default_options() { return "halt_on_error=1:exitcode=97"; }
}

namespace {

int number = 0;
std::vector<const char*> arguments;
std::size_t next_argument = 0;

const char* NextArgument() { return next_argument < arguments.size() ? arguments[next_argument++] : "0"; }

PHandle Made(const std::string& kind) {
  if (kind == "mesh") return pCreateMesh(0);
  if (kind == "surface") return pCreateSurface(pCreateMesh(0), 0);
  if (kind == "brush") return pCreateBrush(255, 255, 255);
  if (kind == "camera") return pCreateCamera(0);
  if (kind == "pivot") return pCreatePivot(0);
  return 0;
}
int int_zeros[1024];
float float_zeros[1024];

template <class T>
T Arg();
template <>
int Arg<int>() {
  return number;
}
template <>
float Arg<float>() {
  return static_cast<float>(number);
}
template <>
PHandle Arg<PHandle>() {
  return Made(NextArgument());
}
template <>
const char* Arg<const char*>() {
  return NextArgument();
}
template <>
const int* Arg<const int*>() {
  return int_zeros;
}
template <>
const float* Arg<const float*>() {
  return float_zeros;
}

// Arguments are taken left to right: braces order the calls.
template <class R, class... A>
void Call(R (*export_function)(A...)) {
  std::tuple<A...> values{Arg<A>()...};
  std::apply(export_function, values);
}

struct Export {
  const char* name;
  void (*call)();
};

#define PELM_EXPORT(name, bytes) {#name, [] { Call(&name); }},
const Export kExports[] = {
#include "pelm3d_exports.inc"
};
#undef PELM_EXPORT

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  number = std::atoi(argv[2]);
  for (int i = 3; i < argc; ++i) arguments.push_back(argv[i]);
  for (const Export& e : kExports) {
    if (std::strcmp(e.name, argv[1]) != 0) continue;
    std::fprintf(stderr, "calling %s\n", e.name);
    e.call();
    std::fprintf(stderr, "returned from %s\n", e.name);
    std::fflush(stderr);
    std::exit(0);
  }
  std::fprintf(stderr, "unknown export %s\n", argv[1]);
  return 3;
}
