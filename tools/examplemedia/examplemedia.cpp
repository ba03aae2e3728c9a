// examplemedia: writes the models, images and sounds that the example programs read.
//
//   examplemedia <dir>   writes into <dir>:
//     reed.b3d        a reed of five rings on a chain of four bones that sways (90 frames)
//     reed.png        its texture, green with darker bands
//     heights.png     a 65 x 65 height map: a slope falling towards +x with a valley
//     bricks.png      a brick wall, and bricks_n.png its tangent-space normal map
//     ball.png        a shaded ball on opaque black (black is see-through for 2D images)
//     spinner.png     four 32 x 32 frames side by side, a bar turning a quarter turn
//     chime.wav       half a second of a fading 880 Hz tone, 16-bit mono at 22050 Hz
//
// The build writes them beside the examples; everything is computed, the same on every run.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "b3dwriter.h"
#include "pngwrite.h"

namespace {

constexpr float kPi = 3.14159265f;

struct Rgb {
  float r, g, b;  // 0..255
};

bool WriteImage(const std::string& path, int width, int height, const std::function<Rgb(int, int)>& texel) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      Rgb c = texel(x, y);
      for (float v : {c.r, c.g, c.b}) rgb.push_back(std::uint8_t(std::clamp(std::lround(v), 0L, 255L)));
    }
  bool ok = pngw::WriteRgb(path, width, height, rgb);
  if (!ok) std::fprintf(stderr, "examplemedia: cannot write %s\n", path.c_str());
  return ok;
}

// The reed: rings at heights 0, 2, 4, 6 and 8, narrowing upwards, closed at the top. Ring k
// follows bone k - 1 (the first ring stays on the ground with the mesh); each bone sways about
// z, a little later than the one below it.
b3dw::Scene ReedScene() {
  b3dw::Scene scene;
  scene.textures.push_back(b3dw::Texture{.file = "reed.png"});
  scene.brushes.push_back(b3dw::Brush{.name = "Reed", .textures = {0}});

  b3dw::Mesh mesh;
  mesh.brush_id = 0;
  mesh.flags = b3dw::Mesh::kNormals;
  mesh.tex_coord_sets = 1;
  mesh.tex_coord_set_size = 2;
  static const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int ring = 0; ring < 5; ++ring) {
    const float half = 0.8f - 0.1f * ring;
    for (int c = 0; c < 4; ++c) {
      b3dw::Vertex v;
      v.position = {corner[c][0] * half, 2.0f * ring, corner[c][1] * half};
      v.normal = {corner[c][0] * 0.7071f, 0, corner[c][1] * 0.7071f};
      v.tex_coords = {c * 0.25f, ring * 0.25f};
      mesh.vertices.push_back(v);
    }
  }
  b3dw::TriangleSet sides;
  for (int ring = 0; ring < 4; ++ring)
    for (int c = 0; c < 4; ++c) {
      int a = ring * 4 + c, b = ring * 4 + (c + 1) % 4;
      sides.triangles.push_back({a, a + 4, b + 4});
      sides.triangles.push_back({a, b + 4, b});
    }
  sides.triangles.push_back({16, 19, 18});  // the top
  sides.triangles.push_back({16, 18, 17});
  mesh.tri_sets.push_back(sides);

  // Bones from the top down, each the child of the one below once the chain is built.
  b3dw::Node chain;
  for (int bone = 3; bone >= 0; --bone) {
    b3dw::Node node;
    node.name = "Bone" + std::to_string(bone + 1);
    node.position = {0, bone == 0 ? 0.0f : 2.0f, 0};  // bone k bends at ring k
    const int ring = bone + 1;
    std::vector<std::pair<int, float>> weights;
    for (int c = 0; c < 4; ++c) weights.push_back({ring * 4 + c, 1.0f});
    node.bone = weights;
    b3dw::Keys sway{.flags = b3dw::Keys::kRotation, .keys = {}};
    for (int frame = 0; frame <= 90; frame += 5) {
      const float angle = 0.22f * std::sin(2 * kPi * (frame - 8 * bone) / 90.0f);
      sway.keys.push_back(b3dw::Key{.frame = frame, .rotation = {std::cos(angle / 2), 0, 0, std::sin(angle / 2)}});
    }
    node.keys.push_back(sway);
    if (bone < 3) node.children.push_back(chain);
    chain = node;
  }

  b3dw::Node reed;
  reed.name = "Reed";
  reed.mesh = mesh;
  reed.anim = b3dw::Anim{.flags = 0, .frames = 91, .fps = 30, .sequences = {}};
  reed.children.push_back(chain);
  scene.roots.push_back(reed);
  return scene;
}

float BrickMortar(int x, int y) {
  // Bricks 32 x 16 texels, every other course shifted by half a brick; 0 in the mortar, 1 on
  // a brick face, with a two-texel bevel between.
  const int course = y / 16, shifted = (x + (course % 2) * 16) % 32;
  const float ex = std::min(shifted, 31 - shifted), ey = std::min(y % 16, 15 - y % 16);
  return std::clamp((std::min(ex, ey) - 0.5f) / 2.0f, 0.0f, 1.0f);
}

bool WriteWav(const std::string& path) {
  const int rate = 22050, count = rate / 2;
  std::vector<std::int16_t> samples(count);
  for (int i = 0; i < count; ++i) {
    const float t = float(i) / rate;
    samples[i] = std::int16_t(12000.0f * std::exp(-6.0f * t) * std::sin(2 * kPi * 880.0f * t));
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    std::fprintf(stderr, "examplemedia: cannot write %s\n", path.c_str());
    return false;
  }
  auto u32 = [f](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) std::fputc(int((v >> (8 * i)) & 0xFF), f);
  };
  auto u16 = [f](std::uint32_t v) {
    for (int i = 0; i < 2; ++i) std::fputc(int((v >> (8 * i)) & 0xFF), f);
  };
  const std::uint32_t data_bytes = std::uint32_t(count * 2);
  std::fputs("RIFF", f);
  u32(36 + data_bytes);
  std::fputs("WAVEfmt ", f);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  std::fputs("data", f);
  u32(data_bytes);
  for (std::int16_t s : samples) u16(std::uint16_t(s));
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: examplemedia <dir>\n", stderr);
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  bool ok = b3dw::WriteFile(ReedScene(), dir + "reed.b3d");
  ok = WriteImage(dir + "reed.png", 64, 64,
                  [](int, int y) {
                    const float band = (y / 8) % 2 == 0 ? 1.0f : 0.75f;
                    return Rgb{70 * band, 190 * band, 60 * band};
                  }) &&
       ok;
  // Heights 0..255 in every channel (the engine reads the lowest byte): a slope from the
  // high -x side down to +x, with a valley along x in the middle that the ball rolls down.
  ok = WriteImage(dir + "heights.png", 65, 65,
                  [](int x, int z) {
                    const float slope = 1.0f - x / 64.0f;
                    const float banks = 0.25f * (1.0f - std::exp(-std::pow((z - 32) / 10.0f, 2.0f)));
                    const float h = 255.0f * std::clamp(0.7f * slope + banks, 0.0f, 1.0f);
                    return Rgb{h, h, h};
                  }) &&
       ok;
  ok = WriteImage(dir + "bricks.png", 128, 128,
                  [](int x, int y) {
                    const float face = BrickMortar(x, y);
                    const float tone = 0.85f + 0.15f * float((x / 32 + y / 16 * 3) % 4) / 3.0f;
                    return Rgb{190 * face * tone + 150 * (1 - face), 80 * face * tone + 145 * (1 - face),
                               60 * face * tone + 135 * (1 - face)};
                  }) &&
       ok;
  // The normal map from the bevels' slopes: x to the right, y up the image, z out of the wall.
  ok = WriteImage(dir + "bricks_n.png", 128, 128,
                  [](int x, int y) {
                    const float dx = BrickMortar((x + 1) % 128, y) - BrickMortar((x + 127) % 128, y);
                    const float dy = BrickMortar(x, (y + 127) % 128) - BrickMortar(x, (y + 1) % 128);
                    float nx = -dx * 1.5f, ny = -dy * 1.5f, nz = 1.0f;
                    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
                    nx /= length, ny /= length, nz /= length;
                    return Rgb{127.5f + 127.5f * nx, 127.5f + 127.5f * ny, 127.5f + 127.5f * nz};
                  }) &&
       ok;
  ok = WriteImage(dir + "ball.png", 64, 64,
                  [](int x, int y) {
                    const float dx = (x - 31.5f) / 30.0f, dy = (y - 31.5f) / 30.0f, d = dx * dx + dy * dy;
                    if (d > 1) return Rgb{0, 0, 0};
                    const float shade = 0.45f + 0.55f * std::sqrt(1 - d) * (1 - 0.3f * (dx + dy));
                    return Rgb{255 * shade, 140 * shade, 40 * shade};
                  }) &&
       ok;
  ok = WriteImage(dir + "spinner.png", 128, 32,
                  [](int x, int y) {
                    const float angle = (x / 32) * kPi / 8;  // the frame: 0, 22.5, 45, 67.5 degrees
                    const float u = (x % 32) - 15.5f, v = y - 15.5f;
                    const float along = u * std::cos(angle) + v * std::sin(angle);
                    const float across = -u * std::sin(angle) + v * std::cos(angle);
                    const bool bar = std::fabs(along) < 14 && std::fabs(across) < 3;
                    return bar ? Rgb{80, 200, 255} : Rgb{0, 0, 0};
                  }) &&
       ok;
  ok = WriteWav(dir + "chime.wav") && ok;
  return ok ? 0 : 1;
}
