// demomedia: writes the demonstration's scene and the images it uses.
//
//   demomedia <dir>   writes <dir>/Scene1.b3d, each material's <name>_D.png (diffuse) and
//                     <name>_N.png (normal map), and the neutral NoTexD.png and NoTexN.png
//
// The committed files in demo/Media/Visual are `demomedia demo/Media/Visual`. Everything is
// computed here (tiles, courses of stone, planks, bumps from a height field); the output is the
// same on every run.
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

constexpr int kSize = 128;

struct Rgb {
  float r, g, b;  // 0..255
};

// A repeatable hash of a texel, 0..1, for the texture's grain.
float Noise(int x, int y, int seed) {
  std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u + std::uint32_t(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

// Grain smoothed over neighbouring texels, wrapping at the edges so the texture tiles.
float SmoothNoise(int x, int y, int seed) {
  float sum = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) sum += Noise((x + dx + kSize) % kSize, (y + dy + kSize) % kSize, seed);
  return sum / 9.0f;
}

bool WriteImage(const std::string& path, const std::function<Rgb(int, int)>& texel) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(kSize * kSize * 3);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      Rgb c = texel(x, y);
      for (float v : {c.r, c.g, c.b}) rgb.push_back(std::uint8_t(std::clamp(std::lround(v), 0L, 255L)));
    }
  bool ok = pngw::WriteRgb(path, kSize, kSize, rgb);
  if (!ok) std::fprintf(stderr, "demomedia: cannot write %s\n", path.c_str());
  return ok;
}

bool WriteFlat(const std::string& path, Rgb c) {
  return WriteImage(path, [c](int, int) { return c; });
}

// A tangent-space normal map of a height field (heights in texels), x to the right and y up
// the texture, stored as (n + 1) / 2 in each channel.
bool WriteNormalMap(const std::string& path, const std::function<float(int, int)>& height) {
  return WriteImage(path, [&](int x, int y) {
    float dx = height((x + 1) % kSize, y) - height((x + kSize - 1) % kSize, y);
    float dy = height(x, (y + kSize - 1) % kSize) - height(x, (y + 1) % kSize);
    float nx = -dx * 0.5f, ny = -dy * 0.5f, nz = 1.0f;
    float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    auto channel = [length](float v) { return (v / length * 0.5f + 0.5f) * 255.0f; };
    return Rgb{channel(nx), channel(ny), channel(nz)};
  });
}

// Four by four floor tiles with grout between them.
bool TileGrout(int x, int y) { return x % 32 < 2 || y % 32 < 2; }
float TileHeight(int x, int y) { return TileGrout(x, y) ? 0.0f : 1.5f + SmoothNoise(x, y, 3) * 0.6f; }

// Courses of stone blocks, each course offset by half a block.
bool StoneJoint(int x, int y) {
  int course = y / 16;
  return y % 16 < 2 || (x + (course % 2) * 16) % 32 < 2;
}
float StoneHeight(int x, int y) { return StoneJoint(x, y) ? 0.0f : 2.0f + SmoothNoise(x, y, 7) * 2.0f; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: demomedia <dir>\n", stderr);
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  bool ok = b3dw::WriteFile(b3dw::DemoScene(), dir + "Scene1.b3d");
  if (!ok) std::fprintf(stderr, "demomedia: cannot write %sScene1.b3d\n", dir.c_str());

  ok = WriteImage(dir + "Floor_D.png", [](int x, int y) {
         if (TileGrout(x, y)) return Rgb{112, 108, 102};
         float tile = Noise(x / 32, y / 32, 1) * 16 - 8, grain = SmoothNoise(x, y, 2) * 14 - 7;
         return Rgb{182 + tile + grain, 176 + tile + grain, 166 + tile + grain};
       }) && ok;
  ok = WriteNormalMap(dir + "Floor_N.png", TileHeight) && ok;
  ok = WriteImage(dir + "Stone_D.png", [](int x, int y) {
         if (StoneJoint(x, y)) return Rgb{96, 92, 88};
         float block = Noise((x + (y / 16 % 2) * 16) / 32, y / 16, 4) * 20 - 10, grain = SmoothNoise(x, y, 5) * 24 - 12;
         return Rgb{150 + block + grain, 142 + block + grain, 132 + block + grain};
       }) && ok;
  ok = WriteNormalMap(dir + "Stone_N.png", StoneHeight) && ok;
  ok = WriteImage(dir + "Crate_D.png", [](int x, int y) {
         bool frame = x < 10 || x >= kSize - 10 || y < 10 || y >= kSize - 10;
         bool gap = !frame && (x - 10) % 27 == 0;
         float grain = SmoothNoise(x / 2, y * 3, 6) * 30 - 15;
         if (gap) return Rgb{70, 45, 25};
         if (frame) return Rgb{140 + grain, 95 + grain, 55 + grain * 0.5f};
         return Rgb{176 + grain, 126 + grain, 74 + grain * 0.5f};
       }) && ok;
  ok = WriteNormalMap(dir + "Steel_N.png", [](int x, int y) { return SmoothNoise(x, y / 8, 8) * 0.8f; }) && ok;
  // Hidden by the program: pure colours that nothing else in the scene shows.
  ok = WriteFlat(dir + "Metal_D.png", {0, 255, 0}) && ok;
  ok = WriteFlat(dir + "Metal_N.png", {128, 128, 255}) && ok;
  ok = WriteFlat(dir + "Glass_D.png", {255, 0, 255}) && ok;
  ok = WriteFlat(dir + "Glass_N.png", {128, 128, 255}) && ok;
  // The neutral textures for a brush without its own: white, and a normal straight out.
  ok = WriteFlat(dir + "NoTexD.png", {255, 255, 255}) && ok;
  ok = WriteFlat(dir + "NoTexN.png", {128, 128, 255}) && ok;
  return ok ? 0 : 1;
}
