// The cost of skinning: 100 copies of a 20-bone, 1,000-vertex model, each animated and drawn
// every frame at 640 by 480, skinned in software and by a vertex shader, against a static draw
// of the same meshes. The three take turns in rounds; prints the medians of milliseconds per
// frame, vertices skinned per second and the ratio to the static draw (with its spread).
//
//   skin_bench [--frames F] [--copies N] [--rounds R]   (default: 200 frames in 5 rounds, 100 copies)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "b3dwriter.h"
#include "bench/support/allocation_counter.h"
#include "bench/support/headless.h"
#include "pelm3d.h"

namespace {

constexpr int kBones = 20;
constexpr int kRingVertices = 50;  // one ring per bone: 1,000 vertices

// A tube along +y: ring i around bone i; every bone bends a little about z and x over 30 frames.
b3dw::Scene Tube() {
  b3dw::Mesh mesh;
  mesh.flags = b3dw::Mesh::kNormals;
  for (int ring = 0; ring < kBones; ++ring)
    for (int k = 0; k < kRingVertices; ++k) {
      const float a = 6.2831853f * float(k) / kRingVertices;
      b3dw::Vertex v;
      v.position = {0.3f * std::cos(a), 0.25f * float(ring), 0.3f * std::sin(a)};
      v.normal = {std::cos(a), 0, std::sin(a)};
      mesh.vertices.push_back(v);
    }
  b3dw::TriangleSet sides;
  for (int ring = 0; ring + 1 < kBones; ++ring)
    for (int k = 0; k < kRingVertices; ++k) {
      const int a = ring * kRingVertices + k, b = ring * kRingVertices + (k + 1) % kRingVertices;
      sides.triangles.push_back({a, a + kRingVertices, b + kRingVertices});
      sides.triangles.push_back({a, b + kRingVertices, b});
    }
  mesh.tri_sets.push_back(sides);

  b3dw::Node chain;
  for (int bone = kBones - 1; bone >= 0; --bone) {
    b3dw::Node n;
    n.name = "Bone" + std::to_string(bone);
    n.position = {0, bone == 0 ? 0.0f : 0.25f, 0};
    std::vector<std::pair<int, float>> weights;
    for (int k = 0; k < kRingVertices; ++k) weights.emplace_back(bone * kRingVertices + k, 1.0f);
    n.bone = weights;
    b3dw::Keys turn{.flags = b3dw::Keys::kRotation, .keys = {}};
    for (int frame : {0, 15, 30}) {
      const float h = (frame == 15 ? 0.12f : -0.05f) * float(1 + bone % 3);
      turn.keys.push_back(
          b3dw::Key{.frame = frame, .rotation = {std::cos(h), std::sin(h) * 0.6f, 0, std::sin(h) * 0.8f}});
    }
    n.keys.push_back(turn);
    if (bone < kBones - 1) n.children.push_back(chain);
    chain = n;
  }
  b3dw::Node root;
  root.name = "Tube";
  root.mesh = mesh;
  root.anim = b3dw::Anim{.flags = 0, .frames = 31, .fps = 30, .sequences = {}};
  root.children.push_back(chain);
  b3dw::Scene scene;
  scene.roots.push_back(root);
  return scene;
}

const char* kSkinningShader =
    "float4x4 ViewProj;\n"
    "float4x3 Bones[32];\n"
    "struct VS_INPUT { float4 Position : POSITION; float4 BlendIndices : BLENDINDICES; float3 Normal : NORMAL; };\n"
    "struct VS_OUTPUT { float4 Position : POSITION; float4 Diffuse : COLOR0; };\n"
    "VS_OUTPUT SkinVS(VS_INPUT In) {\n"
    "  VS_OUTPUT Out = (VS_OUTPUT)0;\n"
    "  int4 IndexVector = D3DCOLORtoUBYTE4(In.BlendIndices);\n"
    "  float3 Pos = mul(In.Position, Bones[IndexVector.x]);\n"
    "  float3 N = normalize(mul(In.Normal, (float3x3)Bones[IndexVector.x]));\n"
    "  Out.Position = mul(float4(Pos, 1.0f), ViewProj);\n"
    "  Out.Diffuse = float4(0.5f + 0.5f * N, 1.0f);\n"
    "  return Out;\n"
    "}\n";

enum class Mode { kStatic, kSoftware, kShader };
constexpr Mode kModes[] = {Mode::kStatic, Mode::kSoftware, Mode::kShader};

// One set of copies of the model, drawn one way.
struct Set {
  std::vector<PHandle> meshes;
  std::vector<float> x, y;
};

Set Make(Mode mode, const std::string& model, PHandle program, int copies) {
  pSetSkinningMethod(mode == Mode::kShader ? 1 : 2);
  PHandle first = mode == Mode::kStatic ? pLoadMesh(model.c_str(), 0) : pLoadAnimMesh(model.c_str(), 0);
  const int side = static_cast<int>(std::ceil(std::sqrt(double(copies))));
  Set set;
  for (int i = 0; i < copies; ++i) {
    PHandle m = i == 0 ? first : pCopyMesh(first, 0);
    set.meshes.push_back(m);
    set.x.push_back(float(i % side) * 1.2f - float(side) * 0.6f);
    set.y.push_back(float(i / side) * 1.0f - float(side) * 0.6f - 2);
    if (mode != Mode::kStatic) pAnimate(m, 1, 1.0f + 0.01f * float(i), 0, 0, "");
    if (mode == Mode::kShader) {
      pSetEntityVertexShader(m, program);
      pSetVertexShaderMatrixSemantic(m, "ViewProj", 2);
      pSetBonesArrayName(m, "Bones");
    }
  }
  return set;
}

// In front of the camera, or far behind it, where nothing is posed, skinned or drawn.
void Place(const Set& set, bool in_view, int copies) {
  const int side = static_cast<int>(std::ceil(std::sqrt(double(copies))));
  for (std::size_t i = 0; i < set.meshes.size(); ++i)
    pPositionEntity(set.meshes[i], set.x[i], set.y[i], in_view ? float(side) * 1.1f + 4 : -10000.0f, 0);
}

struct Result {
  double milliseconds;
  double allocations_per_frame;
};

Result Frames(int frames) {
  const long allocations_before = pelm_bench::allocations.load();
  const auto start = std::chrono::steady_clock::now();
  for (int f = 0; f < frames; ++f) {
    pUpdateWorld(1);
    pRenderWorld(0);
    pFlip();
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const long made = pelm_bench::allocations.load() - allocations_before;
  return {std::chrono::duration<double, std::milli>(elapsed).count() / frames, double(made) / frames};
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  pelm_bench::Headless(false);
  int frames = 200, copies = 100, rounds = 5;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0)
      frames = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--copies") == 0)
      copies = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--rounds") == 0)
      rounds = std::max(1, std::atoi(argv[++i]));
  }
  char folder[] = "/tmp/skin_bench_XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  const std::string model = std::string(folder) + "/tube.b3d", shader = std::string(folder) + "/skin.hlsl";
  b3dw::WriteFile(Tube(), model);
  if (std::FILE* f = std::fopen(shader.c_str(), "w")) {
    std::fputs(kSkinningShader, f);
    std::fclose(f);
  }
  pGraphics3D(640, 480, 32, 0, 0);
  PHandle camera = pCreateCamera(0);
  pCameraRange(camera, 1, 1000);
  PHandle light = pCreateLight(1);
  pRotateEntity(light, 30, 20, 0, 0);
  PHandle program = pLoadVertexShader(shader.c_str(), "SkinVS", 1);
  std::vector<Set> sets;
  for (Mode mode : kModes) sets.push_back(Make(mode, model, program, copies));
  // The three ways take turns, a round of frames each, so that a load on the machine falls
  // on all of them; the medians over the rounds are printed, and the ratios of each round.
  std::vector<double> ms[3], allocations[3], ratio[3];
  for (int r = 0; r < rounds; ++r) {
    double round_ms[3] = {};
    for (std::size_t m = 0; m < 3; ++m) {
      for (std::size_t other = 0; other < 3; ++other) Place(sets[other], other == m, copies);
      for (int warm = 0; warm < 3; ++warm) Frames(1);
      const Result result = Frames(frames / rounds > 0 ? frames / rounds : 1);
      ms[m].push_back(result.milliseconds);
      allocations[m].push_back(result.allocations_per_frame);
      round_ms[m] = result.milliseconds;
    }
    for (std::size_t m = 0; m < 3; ++m) ratio[m].push_back(round_ms[m] / round_ms[0]);
  }
  const double vertices = double(copies) * kBones * kRingVertices;
  std::printf("static draw:       %.3f ms per frame (%.1f allocations per frame)\n", Median(ms[0]),
              Median(allocations[0]));
  for (std::size_t m = 1; m < 3; ++m) {
    std::vector<double> sorted = ratio[m];
    std::sort(sorted.begin(), sorted.end());
    std::printf(
        "%s %.3f ms per frame, %.1f million vertices skinned per second, %.2fx the static draw "
        "(rounds %.2f..%.2f; %.1f allocations per frame)\n",
        m == 1 ? "software skinning:" : "shader skinning:  ", Median(ms[m]), vertices / Median(ms[m]) / 1000.0,
        Median(ratio[m]), sorted.front(), sorted.back(), Median(allocations[m]));
  }
  pClearWorld(1, 1, 0);
  pFreeEntity(light);
  std::remove(model.c_str());
  std::remove(shader.c_str());
  rmdir(folder);
  return 0;
}
