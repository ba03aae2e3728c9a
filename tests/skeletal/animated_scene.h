// A device, one camera looking along +Z and a folder of its own for each test: animated models
// are written there with the B3D writer, loaded through the exports, stepped and drawn, and
// read back from their surfaces' buffers and from the frame.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "arm.h"
#include "b3dwriter.h"
#include "engine/effect.h"
#include "engine/globals.h"
#include "engine/mesh.h"
#include "engine/render.h"
#include "engine/vshader.h"
#include "pelm3d.h"
#include "support/scene.h"

namespace skeletal_test {

constexpr int kWidth = 128;
constexpr int kHeight = 96;

inline pelm::Mesh* AsMesh(PHandle h) { return reinterpret_cast<pelm::Mesh*>(h); }

inline std::vector<pelm::Vertex> Vertices(pelm::Surface* s) {
  const pelm::Vertex* v = s->LockVB();
  std::vector<pelm::Vertex> out(v, v + s->vertex_count);
  s->UnlockVB();
  return out;
}

inline std::vector<pelm::Triangle> Triangles(pelm::Surface* s) {
  const pelm::Triangle* t = s->LockIB();
  std::vector<pelm::Triangle> out(t, t + s->triangle_count);
  s->UnlockIB();
  return out;
}

// A point placed by an entity's world matrix (row vectors), in double precision.
inline Vec Placed(const pelm::Matrix4& m, Vec v) {
  return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0],
          v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1],
          v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2]};
}

inline std::string ReportText(const char* function, const char* message) {
  return std::string("Function:   ") + function + "\\(\\)\nError message:\n" + message;
}

class AnimatedScene : public testing::Test {
 protected:
  void SetUp() override {
    pGraphics3D(kWidth, kHeight, 32, 0, 0);
    camera = pCreateCamera(0);
    pCameraClsColor(camera, 0, 0, 0);
    std::string pattern = testing::TempDir() + "skeletal_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    pClearWorld(1, 1, 1);
    // Programs live as long as the process for the host; the tests own theirs.
    for (pelm::VertexShader* s : pelm::VertexShaderList) delete s;
    pelm::VertexShaderList.Clear();
    pelm_test::FreeEffects();
    std::filesystem::remove_all(folder);
  }

  std::string Write(const b3dw::Scene& scene, const std::string& name) {
    const std::string path = (std::filesystem::path(folder) / name).string();
    EXPECT_TRUE(b3dw::WriteFile(scene, path)) << path;
    return path;
  }

  // The arm loaded animated, placed in front of the camera, turned a little, drawn white.
  PHandle LoadArm(const Arm& arm, int version = 1) {
    PHandle h = pLoadAnimMesh(Write(arm.Scene(version), "arm.b3d").c_str(), 0);
    pPositionEntity(h, 0.5f, -3, 10, 0);
    pRotateEntity(h, 0, 25, 0, 0);
    pEntityFX(h, 1);
    return h;
  }

  // Where the arm's vertices belong at `frame`, in the world.
  static std::vector<Vec> Expected(const Arm& arm, PHandle h, double frame) {
    const pelm::Matrix4& world = AsMesh(h)->GetWorldMatrix();
    std::vector<Vec> out;
    for (const Vec& v : arm.Posed(frame)) out.push_back(Placed(world, v));
    return out;
  }

  // A plain mesh at the identity holding `positions` with the triangles of `like`: the picture
  // a skinned surface must give.
  static PHandle Reference(const std::vector<Vec>& positions, pelm::Surface* like) {
    PHandle h = pCreateMesh(0);
    pelm::Surface* s = AsMesh(h)->CreateSurface(nullptr);
    s->AllocateVB(static_cast<int>(positions.size()));
    pelm::Vertex* v = s->LockVB();
    for (std::size_t i = 0; i < positions.size(); ++i) {
      v[i].Init();
      v[i].x = float(positions[i].x), v[i].y = float(positions[i].y), v[i].z = float(positions[i].z);
    }
    s->UnlockVB();
    const std::vector<pelm::Triangle> t = Triangles(like);
    s->AllocateIB(static_cast<int>(t.size() * 3));
    pelm::Triangle* out = s->LockIB();
    std::copy(t.begin(), t.end(), out);
    s->UnlockIB();
    s->UpdateBounds();
    pEntityFX(h, 1);
    return h;
  }

  static std::vector<std::uint32_t> Frame() {
    pRenderWorld(0);
    pgpu::Surface* back = nullptr;
    EXPECT_EQ(pelm::Device->GetBackBuffer(0, 0, pgpu::D3DBACKBUFFER_TYPE_MONO, &back), pgpu::D3D_OK);
    std::vector<std::uint32_t> pixels;
    pelm::Device->ReadArgb(back, &pixels);
    back->Release();
    return pixels;
  }

  // Pixels whose channels differ by more than `levels`.
  static int Differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int levels = 8) {
    int n = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
      for (int shift : {0, 8, 16})
        if (std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)) > levels) {
          ++n;
          break;
        }
    return n;
  }
  static int Lit(const std::vector<std::uint32_t>& a) {
    int n = 0;
    for (std::uint32_t p : a) n += (p & 0xFFFFFF) != 0;
    return n;
  }

  PHandle camera = 0;
  std::string folder;
};

}  // namespace skeletal_test
