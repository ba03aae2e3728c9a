// b3dwrite: writes the sample B3D scenes of the writer library.
//
//   b3dwrite <scene> <file>   writes one scene: cube, skinned, skinned2 (version 2), demo,
//                             grid (100,000 vertices)
//   b3dwrite --all <dir>      writes every small scene (all but grid) into <dir> as
//                             <scene>.b3d: the seeds of the reader's fuzz target
//
// The demonstration's scene is `b3dwrite demo Media/Visual/Scene1.b3d`; tools/demomedia
// writes it together with its textures.
#include <cstdio>
#include <cstring>
#include <string>

#include "b3dwriter.h"

namespace {

struct Sample {
  const char* name;
  b3dw::Scene (*make)();
  bool small = true;
};

const Sample kSamples[] = {
    {"cube", b3dw::CubeScene},
    {"skinned", [] { return b3dw::SkinnedScene(1); }},
    {"skinned2", [] { return b3dw::SkinnedScene(2); }},
    {"demo", b3dw::DemoScene},
    {"grid", [] { return b3dw::GridScene(100000); }, false},
};

int Usage() {
  std::fputs("usage: b3dwrite <cube|skinned|skinned2|demo|grid> <file>\n"
             "       b3dwrite --all <dir>\n",
             stderr);
  return 2;
}

bool Write(const Sample& s, const std::string& path) {
  if (b3dw::WriteFile(s.make(), path)) return true;
  std::fprintf(stderr, "b3dwrite: cannot write %s\n", path.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Usage();
  if (std::strcmp(argv[1], "--all") == 0) {
    bool ok = true;
    for (const Sample& s : kSamples)
      if (s.small) ok = Write(s, std::string(argv[2]) + "/" + s.name + ".b3d") && ok;
    return ok ? 0 : 1;
  }
  for (const Sample& s : kSamples)
    if (std::strcmp(argv[1], s.name) == 0) return Write(s, argv[2]) ? 0 : 1;
  return Usage();
}
