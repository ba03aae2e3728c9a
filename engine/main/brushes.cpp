// Brushes: creation, their own fields and release.
#include "engine/brush.h"
#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/texture.h"
#include "pelm3d.h"

using namespace pelm;

namespace {

constexpr const char* kNoBrush = "Brush does not exists!";
constexpr const char* kNoTexture = "Texture does not exists!";

Vector3 ClampedColour(float r, float g, float b) {
  return {Clamp(r, 0.0f, 255.0f), Clamp(g, 0.0f, 255.0f), Clamp(b, 0.0f, 255.0f)};
}

// The list holds the host's reference.
PHandle Listed(Brush* brush) {
  BrushList.Add(brush);
  brush->Retain();
  return HandleOf(brush);
}

}  // namespace

extern "C" {

PELM_API PHandle pCreateBrush(float r, float g, float b) {
  auto* brush = new Brush();
  brush->colour = ClampedColour(r, g, b);
  return Listed(brush);
}

PELM_API PHandle pLoadBrush(const char* file, int flags, int /*unused1*/, int /*unused2*/) {
  NeedGraphics();
  auto* brush = new Brush();
  brush->layers[0] = TextureLayer{0, Resolve<Texture>(pLoadTexture(file, flags))};
  return Listed(brush);
}

PELM_API void pFreeBrush(PHandle brush) {
  Brush* b = NeedListed<Brush>(brush, BrushList, kNoBrush);
  BrushList.Remove(b);
  // Surfaces made from it keep the record (not its use: their materials are their own).
  b->Unlist();
  b->Drop();
}

PELM_API void pBrushColor(PHandle brush, float r, float g, float b) {
  Vector3 colour = ClampedColour(r, g, b);
  Need<Brush>(brush, kNoBrush)->colour = colour;
}

PELM_API void pBrushAlpha(PHandle brush, float alpha) {
  alpha = Clamp(alpha, 0.0f, 1.0f);
  Need<Brush>(brush, kNoBrush)->alpha = alpha;
}

PELM_API void pBrushShininess(PHandle brush, float shininess) {
  shininess = Clamp(shininess, 0.0f, 1.0f);
  Need<Brush>(brush, kNoBrush)->shininess = shininess;
}

PELM_API void pBrushBlend(PHandle brush, int blend) {
  blend = Clamp(blend, 1, 3);
  Need<Brush>(brush, kNoBrush)->blend = blend;
}

PELM_API void pBrushFX(PHandle brush, int fx) { Need<Brush>(brush, kNoBrush)->fx = fx; }

PELM_API void pBrushTexture(PHandle brush, PHandle texture, int frame, int index) {
  index = Clamp(index, 0, 7);
  Brush* b = Need<Brush>(brush, kNoBrush);
  Texture* t = Need<Texture>(texture, kNoTexture);
  b->layers[static_cast<std::size_t>(index)] = TextureLayer{frame, t};
}

PELM_API PHandle pGetBrushTexture(PHandle brush, int index) {
  const Brush* b = Need<Brush>(brush, kNoBrush);
  index = Clamp(index, 0, 7);
  return HandleOf(b->layers[static_cast<std::size_t>(index)].texture.get());
}

}  // extern "C"
