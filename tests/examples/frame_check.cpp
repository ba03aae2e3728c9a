// frame_check: tests a saved frame of an example against the picture it is meant to show.
//
//   frame_check <frame.bmp> [--size W H] [check ...] [--png copy.png]
//
// Checks, with rectangles as X0 Y0 X1 Y1 in pixels (X1 and Y1 exclusive, rows top first) and
// colours as RRGGBB:
//   --lit R MIN           the mean brightness ((r + g + b) / 3) of R is at least MIN
//   --dark R MAX          the mean brightness of R is at most MAX
//   --has R RRGGBB TOL    some pixel of R is within TOL of the colour in every channel
//   --lacks R RRGGBB TOL  no pixel of R is
//   --mean R RRGGBB TOL   the mean colour of R is within TOL of the colour in every channel
//   --varied R SPREAD     the brightest and the darkest pixel of R differ by at least SPREAD
//   --leans R C MARGIN MIN  the shape drawn in channel C (r, g or b: pixels whose C exceeds
//                         both other channels by MARGIN) is not upright in R: the centres of
//                         its rows (the mean x of its pixels) span at least MIN pixels
// The frame is read with stb_image, not with the engine that wrote it. Every failed check is
// printed; the exit code is 0 when all pass.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Frame {
  int width = 0, height = 0;
  unsigned char* rgb = nullptr;
  const unsigned char* At(int x, int y) const { return rgb + (static_cast<std::size_t>(y) * width + x) * 3; }
};

struct Rect {
  int x0, y0, x1, y1;
};

struct Colour {
  int r, g, b;
};

int failures = 0;

void Fail(const char* check, const Rect& r, const std::string& detail) {
  std::printf("FAILED %s (%d, %d)-(%d, %d): %s\n", check, r.x0, r.y0, r.x1, r.y1, detail.c_str());
  ++failures;
}

Colour ParseColour(const char* text) {
  unsigned long v = std::strtoul(text, nullptr, 16);
  return {static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)};
}

bool Near(const unsigned char* p, const Colour& c, int tolerance) {
  return std::abs(p[0] - c.r) <= tolerance && std::abs(p[1] - c.g) <= tolerance && std::abs(p[2] - c.b) <= tolerance;
}

int Brightness(const unsigned char* p) { return (p[0] + p[1] + p[2]) / 3; }

std::string ColourText(double r, double g, double b) {
  char text[64];
  std::snprintf(text, sizeof text, "(%.0f, %.0f, %.0f)", r, g, b);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: frame_check <frame.bmp> [--size W H] [check ...] [--png copy.png]\n", stderr);
    return 2;
  }
  Frame frame;
  int channels = 0;
  frame.rgb = stbi_load(argv[1], &frame.width, &frame.height, &channels, 3);
  if (frame.rgb == nullptr) {
    std::printf("FAILED: cannot read %s (%s)\n", argv[1], stbi_failure_reason());
    return 1;
  }
  auto need = [&](int i, int count) {
    if (i + count >= argc) {
      std::fprintf(stderr, "frame_check: %s needs %d values\n", argv[i], count);
      std::exit(2);
    }
  };
  auto rect_at = [&](int i) {
    Rect r{std::atoi(argv[i]), std::atoi(argv[i + 1]), std::atoi(argv[i + 2]), std::atoi(argv[i + 3])};
    r.x0 = std::clamp(r.x0, 0, frame.width);
    r.x1 = std::clamp(r.x1, r.x0, frame.width);
    r.y0 = std::clamp(r.y0, 0, frame.height);
    r.y1 = std::clamp(r.y1, r.y0, frame.height);
    return r;
  };
  for (int i = 2; i < argc;) {
    const char* check = argv[i];
    if (std::strcmp(check, "--png") == 0) {
      need(i, 1);
      stbi_write_png(argv[i + 1], frame.width, frame.height, 3, frame.rgb, frame.width * 3);
      i += 2;
    } else if (std::strcmp(check, "--size") == 0) {
      need(i, 2);
      if (frame.width != std::atoi(argv[i + 1]) || frame.height != std::atoi(argv[i + 2])) {
        std::printf("FAILED --size: the frame is %d x %d\n", frame.width, frame.height);
        ++failures;
      }
      i += 3;
    } else if (std::strcmp(check, "--lit") == 0 || std::strcmp(check, "--dark") == 0 ||
               std::strcmp(check, "--varied") == 0) {
      need(i, 5);
      const Rect r = rect_at(i + 1);
      const int limit = std::atoi(argv[i + 5]);
      long long sum = 0, count = 0;
      int lowest = 255, highest = 0;
      for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
          const int b = Brightness(frame.At(x, y));
          sum += b;
          ++count;
          lowest = std::min(lowest, b);
          highest = std::max(highest, b);
        }
      const double mean = count > 0 ? static_cast<double>(sum) / static_cast<double>(count) : 0.0;
      if (count == 0)
        Fail(check, r, "empty region");
      else if (std::strcmp(check, "--lit") == 0 && mean < limit)
        Fail(check, r, "mean brightness " + std::to_string(mean));
      else if (std::strcmp(check, "--dark") == 0 && mean > limit)
        Fail(check, r, "mean brightness " + std::to_string(mean));
      else if (std::strcmp(check, "--varied") == 0 && highest - lowest < limit)
        Fail(check, r, "brightness only from " + std::to_string(lowest) + " to " + std::to_string(highest));
      i += 6;
    } else if (std::strcmp(check, "--has") == 0 || std::strcmp(check, "--lacks") == 0 ||
               std::strcmp(check, "--mean") == 0) {
      need(i, 6);
      const Rect r = rect_at(i + 1);
      const Colour c = ParseColour(argv[i + 5]);
      const int tolerance = std::atoi(argv[i + 6]);
      int matches = 0;
      double sr = 0, sg = 0, sb = 0, count = 0;
      for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
          const unsigned char* p = frame.At(x, y);
          matches += Near(p, c, tolerance) ? 1 : 0;
          sr += p[0];
          sg += p[1];
          sb += p[2];
          ++count;
        }
      if (count == 0) {
        Fail(check, r, "empty region");
      } else if (std::strcmp(check, "--has") == 0 && matches == 0) {
        Fail(check, r,
             std::string("no pixel near ") + argv[i + 5] + "; mean " + ColourText(sr / count, sg / count, sb / count));
      } else if (std::strcmp(check, "--lacks") == 0 && matches > 0) {
        Fail(check, r, std::to_string(matches) + " pixels near " + argv[i + 5]);
      } else if (std::strcmp(check, "--mean") == 0) {
        const unsigned char mean[3] = {static_cast<unsigned char>(sr / count + 0.5),
                                       static_cast<unsigned char>(sg / count + 0.5),
                                       static_cast<unsigned char>(sb / count + 0.5)};
        if (!Near(mean, c, tolerance)) Fail(check, r, "mean " + ColourText(sr / count, sg / count, sb / count));
      }
      i += 7;
    } else if (std::strcmp(check, "--leans") == 0) {
      need(i, 7);
      const Rect r = rect_at(i + 1);
      const int channel = argv[i + 5][0] == 'r' ? 0 : argv[i + 5][0] == 'g' ? 1 : 2;
      const int margin = std::atoi(argv[i + 6]), least = std::atoi(argv[i + 7]);
      double lowest = 1e9, highest = -1e9;
      int rows = 0;
      for (int y = r.y0; y < r.y1; ++y) {
        double sum = 0;
        int count = 0;
        for (int x = r.x0; x < r.x1; ++x) {
          const unsigned char* p = frame.At(x, y);
          if (p[channel] >= p[(channel + 1) % 3] + margin && p[channel] >= p[(channel + 2) % 3] + margin) {
            sum += x;
            ++count;
          }
        }
        if (count < 3) continue;
        ++rows;
        lowest = std::min(lowest, sum / count);
        highest = std::max(highest, sum / count);
      }
      if (rows < 10)
        Fail(check, r, "only " + std::to_string(rows) + " rows hold the shape");
      else if (highest - lowest < least)
        Fail(check, r, "the centres span only " + std::to_string(highest - lowest) + " pixels");
      i += 8;
    } else {
      std::fprintf(stderr, "frame_check: unknown check %s\n", check);
      return 2;
    }
  }
  stbi_image_free(frame.rgb);
  if (failures == 0) std::printf("frame checks passed\n");
  return failures == 0 ? 0 : 1;
}
