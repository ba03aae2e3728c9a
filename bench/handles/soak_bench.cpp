// A host that loads and frees in a loop: 10,000 frames, each creating and freeing 20 pivots,
// meshes, created textures, images and sounds, and loading and freeing a texture file, an
// image file, a sound and a font. Prints the resident size after frame 100 and at the end and
// the growth per frame between, with the heap in use; exits 1 when it grew by more than 10 MB
// in between.
//
//   soak_bench [frames] [parts]
//
// `parts` picks what each frame makes and frees, to find which of them grows (all by default):
// p pivots, m meshes, t created textures, i created images, s sounds, T a loaded texture,
// I a loaded image, S a loaded sound, F a font.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#include "bench/support/headless.h"
#include "pelm3d.h"

namespace {

long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// What the C library's allocator has handed out and not had back.
long HeapKilobytes() { return static_cast<long>(mallinfo2().uordblks / 1024); }

void Put(std::vector<unsigned char>* out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// An 87 x 91 24-bit BMP and a short 16-bit mono WAV.
void WriteFiles(const std::string& bmp, const std::string& wav) {
  const int w = 87, h = 91, stride = (w * 3 + 3) / 4 * 4;
  std::vector<unsigned char> b = {'B', 'M'};
  Put(&b, 54 + stride * h, 4), Put(&b, 0, 4), Put(&b, 54, 4);
  Put(&b, 40, 4), Put(&b, w, 4), Put(&b, h, 4), Put(&b, 1, 2), Put(&b, 24, 2), Put(&b, 0, 4);
  Put(&b, stride * h, 4), Put(&b, 2835, 4), Put(&b, 2835, 4), Put(&b, 0, 4), Put(&b, 0, 4);
  for (int i = 0; i < stride * h; ++i) b.push_back(static_cast<unsigned char>(i * 7));
  std::ofstream(bmp, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  const int samples = 2205;
  std::vector<unsigned char> s = {'R', 'I', 'F', 'F'};
  Put(&s, 36 + samples * 2, 4);
  for (char c : std::string("WAVEfmt ")) s.push_back(static_cast<unsigned char>(c));
  Put(&s, 16, 4), Put(&s, 1, 2), Put(&s, 1, 2), Put(&s, 22050, 4), Put(&s, 44100, 4), Put(&s, 2, 2), Put(&s, 16, 2);
  for (char c : std::string("data")) s.push_back(static_cast<unsigned char>(c));
  Put(&s, samples * 2, 4);
  for (int i = 0; i < samples; ++i) Put(&s, static_cast<std::uint32_t>((i * 300) & 0x7FFF), 2);
  std::ofstream(wav, std::ios::binary).write(reinterpret_cast<const char*>(s.data()), static_cast<std::streamsize>(s.size()));
}

}  // namespace

int main(int argc, char** argv) {
  pelm_bench::Headless(true);
  const int frames = argc > 1 ? std::atoi(argv[1]) : 10000;
  const std::string parts = argc > 2 ? argv[2] : "pmtisTISF";
  auto has = [&](char part) { return parts.find(part) != std::string::npos; };
  // One folder a run, so that runs side by side do not rewrite each other's files.
  const std::string folder = std::filesystem::temp_directory_path() / ("pelm_soak_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string bmp = folder + "/picture.bmp", wav = folder + "/sound.wav";
  WriteFiles(bmp, wav);
  pGraphics3D(320, 240, 32, 2, 0);
  PHandle camera = pCreateCamera(0);
  long after_100 = 0, heap_100 = 0;
  for (int frame = 1; frame <= frames; ++frame) {
    PHandle made[20][5] = {};
    for (auto& m : made) {
      if (has('p')) m[0] = pCreatePivot(0);
      if (has('m')) m[1] = pCreateCube(0);
      if (has('t')) m[2] = pCreateTexture(16, 16, 0, 0);
      if (has('i')) m[3] = pCreateImage(8, 8, 1);
      if (has('s')) m[4] = pLoadSound(wav.c_str());
    }
    PHandle texture = has('T') ? pLoadTexture(bmp.c_str(), 0) : 0;
    PHandle image = has('I') ? pLoadImage(bmp.c_str()) : 0;
    PHandle sound = has('S') ? pLoadSound(wav.c_str()) : 0;
    PHandle font = has('F') ? pLoadFont("Arial", 12, 0, 0, 0) : 0;
    pRenderWorld(0);
    pFlip();
    for (auto& m : made) {
      if (m[0]) pFreeEntity(m[0]);
      if (m[1]) pFreeEntity(m[1]);
      if (m[2]) pFreeTexture(m[2]);
      if (m[3]) pFreeImage(m[3]);
      if (m[4]) pFreeSound(m[4]);
    }
    if (texture) pFreeTexture(texture);
    if (image) pFreeImage(image);
    if (sound) pFreeSound(sound);
    if (font) pFreeFont(font);
    if (frame == 100) after_100 = ResidentKilobytes(), heap_100 = HeapKilobytes();
  }
  pFreeEntity(camera);
  const long end = ResidentKilobytes(), heap_end = HeapKilobytes();
  std::filesystem::remove_all(folder);
  std::printf("resident after frame 100: %ld KB, after frame %d: %ld KB, growth %ld KB (%.2f KB a frame)\n",
              after_100, frames, end, end - after_100,
              frames > 100 ? static_cast<double>(end - after_100) / (frames - 100) : 0.0);
  std::printf("heap in use after frame 100: %ld KB, at the end: %ld KB\n", heap_100, heap_end);
  return end - after_100 > 10 * 1024 ? 1 : 0;
}
