// The four builds run headless with a scripted user (mouse moves, W held, Space held, then
// Escape): each ends with exit code 0, and its last frame shows the scene lit by the moving
// light with the pillars' shadows on the floor, without the hidden children, under the two
// lines of text.
//
// Where the shadows fall is worked out here from the scene's own description and the light's
// final position; the program only reports where floor points land on the screen.
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "b3dwriter.h"
#include "engine/GUIManager.h"
#include "engine/font/font.h"
#include "engine/globals.h"
#include "pelm3d.h"

namespace {

using V3 = std::array<float, 3>;

struct Box {
  std::string name;
  V3 min, max;
};

// The scene's boxes in the program's units (it scales the file by 0.01), without the floor
// and the children the program hides.
std::vector<Box> SceneBoxes() {
  std::vector<Box> boxes;
  const b3dw::Scene scene = b3dw::DemoScene();
  for (const b3dw::Node& node : scene.roots[0].children) {
    if (node.name == "Floor" || node.name == "Metal" || node.name == "Glass") continue;
    Box b{node.name, {1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
    for (const b3dw::Vertex& v : node.mesh->vertices)
      for (int k = 0; k < 3; ++k) {
        b.min[k] = std::min(b.min[k], (node.position[k] + v.position[k]) * 0.01f);
        b.max[k] = std::max(b.max[k], (node.position[k] + v.position[k]) * 0.01f);
      }
    boxes.push_back(b);
  }
  return boxes;
}

// Where the segment a..b enters the box, as a fraction of the way from a (slab test); -1
// when it misses the box.
float Entry(const V3& a, const V3& b, const Box& box) {
  float t0 = 0, t1 = 1;
  for (int k = 0; k < 3; ++k) {
    float d = b[k] - a[k];
    if (std::fabs(d) < 1e-6f) {
      if (a[k] < box.min[k] || a[k] > box.max[k]) return -1;
      continue;
    }
    float ta = (box.min[k] - a[k]) / d, tb = (box.max[k] - a[k]) / d;
    t0 = std::max(t0, std::min(ta, tb));
    t1 = std::min(t1, std::max(ta, tb));
  }
  return t0 <= t1 ? t0 : -1;
}

bool Crosses(const V3& a, const V3& b, const Box& box) { return Entry(a, b, box) >= 0; }

struct Probes {
  V3 light{}, camera{};
  std::map<std::pair<int, int>, V3> floor;  // (x, z) -> screen x, y, depth
};

Probes ReadProbes(const std::string& path) {
  Probes p;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    std::string what;
    s >> what;
    if (what == "light") s >> p.light[0] >> p.light[1] >> p.light[2];
    if (what == "camera") s >> p.camera[0] >> p.camera[1] >> p.camera[2];
    if (what == "floor") {
      int x, z;
      V3 screen;
      s >> x >> z >> screen[0] >> screen[1] >> screen[2];
      p.floor[{x, z}] = screen;
    }
  }
  return p;
}

struct Frame {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  const std::uint8_t* At(int x, int y) const { return &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3]; }
  float Luminance(int x, int y) const {
    const std::uint8_t* p = At(x, y);
    return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
  }
  // The mean over a 5 x 5 window.
  float Mean(int cx, int cy) const {
    float sum = 0;
    for (int y = cy - 2; y <= cy + 2; ++y)
      for (int x = cx - 2; x <= cx + 2; ++x) sum += Luminance(x, y);
    return sum / 25.0f;
  }
};

Frame ReadPng(const std::string& path) {
  Frame f;
  int channels = 0;
  stbi_uc* data = stbi_load(path.c_str(), &f.width, &f.height, &channels, 3);
  if (data == nullptr) return f;
  f.rgb.assign(data, data + std::size_t(f.width) * std::size_t(f.height) * 3);
  stbi_image_free(data);
  return f;
}

// Runs one build with the scripted user; its exit status.
int RunScripted(int build, const std::string& frame, const std::string& probes) {
  const std::string command = "cd '" + std::string(std::getenv("PELM_BIN_DIR")) + "' && ASAN_OPTIONS=detect_leaks=0 ./shadowdemo" +
                              std::to_string(build) + "_scripted --seconds 1 --save '" + frame + "' --info '" + probes +
                              "' >/dev/null";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
}

class ShadowDemoRun : public testing::TestWithParam<int> {
 protected:
  static constexpr int kTextTop = 45;  // the two text lines lie above this row
  // Well beyond the largest depth bias (0.03 of the light's range of 50) and a texel of the
  // smallest shadow map.
  static constexpr float kBehind = 3.0f;

  void SetUp() override {
    // Tests run side by side: each run keeps its files apart.
    std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '_');
    const std::string base = testing::TempDir() + "shadowdemo" + std::to_string(GetParam()) + "_" + test;
    ASSERT_EQ(RunScripted(GetParam(), base + ".png", base + ".txt"), 0);
    frame_ = ReadPng(base + ".png");
    probes_ = ReadProbes(base + ".txt");
    ASSERT_EQ(frame_.width, 800);
    ASSERT_EQ(frame_.height, 600);
    ASSERT_EQ(probes_.floor.size(), 81u * 81u);
    std::filesystem::remove(base + ".png");
    std::filesystem::remove(base + ".txt");
  }

  // A floor point the camera sees, away from the frame's edges and the text.
  bool Visible(int x, int z, int* sx, int* sy) const {
    const V3& s = probes_.floor.at({x, z});
    if (!(s[2] > 0 && s[2] < 1)) return false;
    *sx = int(std::lround(s[0]));
    *sy = int(std::lround(s[1]));
    if (*sx < 4 || *sy < kTextTop || *sx >= frame_.width - 4 || *sy >= frame_.height - 4) return false;
    const V3 point{float(x), 0.01f, float(z)};
    for (const Box& b : boxes_)
      if (Crosses(probes_.camera, point, b)) return false;
    // The light marker, a small sphere, may stand in front of the floor.
    Box marker{"marker", {probes_.light[0] - 0.5f, probes_.light[1] - 0.5f, probes_.light[2] - 0.5f},
               {probes_.light[0] + 0.5f, probes_.light[1] + 0.5f, probes_.light[2] + 0.5f}};
    return !Crosses(probes_.camera, point, marker);
  }

  // How many of the segments from the light to the point and four points around it pass
  // through a box whose name starts with `prefix` ("" for any box), entering it at least
  // `behind` units before the point: the shadow map's bias lets a surface that close to its
  // occluder stay lit.
  int Blocked(int x, int z, float spread, const std::string& prefix, float behind = 0) const {
    int blocked = 0;
    for (V3 offset : {V3{0, 0, 0}, V3{spread, 0, 0}, V3{-spread, 0, 0}, V3{0, 0, spread}, V3{0, 0, -spread}}) {
      const V3 point{float(x) + offset[0], 0.01f, float(z) + offset[2]};
      float length = 0;
      for (int k = 0; k < 3; ++k) length += (point[k] - probes_.light[k]) * (point[k] - probes_.light[k]);
      length = std::sqrt(length);
      for (const Box& b : boxes_) {
        float t = b.name.rfind(prefix, 0) == 0 ? Entry(probes_.light, point, b) : -1;
        if (t >= 0 && (1 - t) * length >= behind) {
          ++blocked;
          break;
        }
      }
    }
    return blocked;
  }

  float LightDistance(int x, int z) const {
    float dx = float(x) - probes_.light[0], dy = probes_.light[1], dz = float(z) - probes_.light[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
  }

  Frame frame_;
  Probes probes_;
  std::vector<Box> boxes_ = SceneBoxes();
};

TEST_P(ShadowDemoRun, PillarsCastShadowsOnTheLitFloor) {
  int pairs = 0;
  for (int z = -38; z <= 38 && pairs < 6; z += 3)
    for (int x = -38; x <= 38 && pairs < 6; x += 3) {
      int sx, sy;
      if (!Visible(x, z, &sx, &sy) || LightDistance(x, z) > 30 || Blocked(x, z, 0.5f, "Pillar", kBehind) != 5) continue;
      // The same stretch of floor, as far from the light, where nothing stands in the way.
      for (int lz = -38; lz <= 38; ++lz)
        for (int lx = -38; lx <= 38; ++lx) {
          int lsx, lsy;
          if (std::fabs(LightDistance(lx, lz) - LightDistance(x, z)) > 0.6f || !Visible(lx, lz, &lsx, &lsy) ||
              Blocked(lx, lz, 0.6f, "") != 0)
            continue;
          const float shadowed = frame_.Mean(sx, sy), lit = frame_.Mean(lsx, lsy);
          EXPECT_LE(shadowed, 0.7f * lit) << "shadow at floor (" << x << ", " << z << ") pixel (" << sx << ", " << sy
                                          << "), lit at floor (" << lx << ", " << lz << ") pixel (" << lsx << ", " << lsy
                                          << "), light at " << probes_.light[0] << ", " << probes_.light[1] << ", "
                                          << probes_.light[2];
          ++pairs;
          lz = lx = 1000;  // one lit partner each
        }
    }
  EXPECT_GE(pairs, 1) << "no pillar shadow on the visible floor; light at " << probes_.light[0] << ", "
                      << probes_.light[1] << ", " << probes_.light[2];
}

TEST_P(ShadowDemoRun, HiddenChildrenDoNotAppear) {
  // "Metal" is pure green and "Glass" pure magenta; nothing else in the scene has either hue.
  int green = 0, magenta = 0;
  for (int y = 0; y < frame_.height; ++y)
    for (int x = 0; x < frame_.width; ++x) {
      const std::uint8_t* p = frame_.At(x, y);
      if (p[1] > 40 && p[1] > 2 * p[0] && p[1] > 2 * p[2]) ++green;
      if (p[0] > 40 && p[2] > 40 && 3 * p[1] < std::min(p[0], p[2])) ++magenta;
    }
  EXPECT_EQ(green, 0);
  EXPECT_EQ(magenta, 0);
}

struct TextLine {
  const char* text = "";
  int y = 0;
  int width = 0, height = 0;
  std::vector<bool> ink;  // width x height, row by row
};

// The two lines as the engine draws them on black with the program's font ("Tahoma" 10 at
// x 10), drawn once for every build.
const std::vector<TextLine>& ReferenceLines() {
  static const std::vector<TextLine> lines = [] {
    std::vector<TextLine> out(2);
    out[0].text = "TrisRendered: ", out[0].y = 10;
    out[1].text = "FPS: ", out[1].y = 25;
    pGraphics3D(800, 600, 32, 0, 0);
    pSetFont(pLoadFont("Tahoma", 10, 0, 0, 0));
    pClsColor(0, 0, 0);
    pCls();
    for (const TextLine& l : out) pText(10, l.y, l.text, 0, 0);
    const int code = pBackBuffer();
    pLockBuffer(code);
    for (TextLine& l : out) {
      l.width = pStringWidth(l.text);
      l.height = pFontHeight();
      for (int y = l.y; y < l.y + l.height; ++y)
        for (int x = 10; x < 10 + l.width; ++x) l.ink.push_back((std::uint32_t(pReadPixelFast(x, y, code)) & 0xFF) > 128);
    }
    pUnlockBuffer(code);
    // The fonts are freed as a host frees them; the current one goes when none is current.
    std::vector<pelm::Font*> fonts(pelm::GUIManagerInstance.font_list.begin(), pelm::GUIManagerInstance.font_list.end());
    for (pelm::Font* font : fonts) pelm::GUIManagerInstance.DeleteFont(font);
    pelm::GUIManagerInstance.SetCurrentFont(nullptr);
    return out;
  }();
  return lines;
}

// The same rows of the frame: the sky behind the text is black.
TEST_P(ShadowDemoRun, TheTextLinesAreDrawn) {
  for (const TextLine& l : ReferenceLines()) {
    SCOPED_TRACE(l.text);
    ASSERT_GT(l.width, 10);
    int ink = 0, differ = 0;
    std::size_t i = 0;
    for (int y = l.y; y < l.y + l.height; ++y)
      for (int x = 10; x < 10 + l.width; ++x, ++i) {
        const bool have = frame_.Luminance(x, y) > 128;
        ink += l.ink[i];
        differ += l.ink[i] != have;
      }
    EXPECT_GT(ink, 20);
    EXPECT_LE(differ, ink / 20) << ink << " pixels of ink";
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, ShadowDemoRun, testing::Values(1, 2, 3, 4),
                         [](const testing::TestParamInfo<int>& p) { return "Build" + std::to_string(p.param); });

}  // namespace
