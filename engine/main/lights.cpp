// Lights and the ambient colour.
#include <cmath>

#include "engine/context.h"
#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/light.h"
#include "pelm3d.h"

using namespace pelm;
using namespace pgpu;

namespace {

constexpr const char* kNoLight = "Light does not exists!";
constexpr const char* kNotLight = "Entity is not light!";
constexpr float kHalfTurn = 3.14159265f;
constexpr float kMaxLightRange = 1.8e19f;  // the square root of the largest float

}  // namespace

extern "C" {

PELM_API PHandle pCreateLight(int type) {
  NeedGraphics();
  auto* light = new Light();
  if (type == 2) {
    light->InitPoint(Vector3(0, 0, 0), 1000.0f, 255, 255, 255, 255);
  } else if (type == 3) {
    light->InitSpot(Vector3(0, 0, 0), Vector3(0, -1, 0), 100.0f, 0, 1.5707964f, 255, 255, 255, 255);
  } else {
    light->InitDirectional(Vector3(0, -1, 0), 255, 255, 255, 255);
  }
  // The lowest index no other light holds: after a light was freed, counting the list could
  // name an index a remaining light still uses.
  light->SetLightNumber(FreeLightIndex());
  LightList.Add(light);
  return HandleOf(light);
}

// The fixed-function light takes what it can draw: a range below 0 reaches nothing, as 0
// does; a cone's outer angle is at most half a turn and its inner one at most the outer.
PELM_API void pLightRange(PHandle light, float range) {
  Light* l = Need<Light>(light, kNoLight, kNotLight);
  l->light.Range = Clamp(range, 0.0f, kMaxLightRange);
  l->SetLightNumber(l->device_index);
}

PELM_API void pLightColor(PHandle light, float r, float g, float b) {
  r = Clamp(r, 0.0f, 255.0f);
  g = Clamp(g, 0.0f, 255.0f);
  b = Clamp(b, 0.0f, 255.0f);
  Need<Light>(light, kNoLight, kNotLight)->SetColor(r, g, b, 255);
}

PELM_API void pLightConeAngles(PHandle light, float inner, float outer) {
  Light* l = Need<Light>(light, kNoLight, kNotLight);
  l->light.Phi = Clamp(outer, 0.0f, kHalfTurn);
  l->light.Theta = Clamp(inner, 0.0f, l->light.Phi);
  l->SetLightNumber(l->device_index);
}

PELM_API void pAmbientLight(int r, int g, int b) {
  constexpr float kByte = 0.003921569f;
  AmbientLightColor[0] = static_cast<float>(Clamp(r, 0, 255)) * kByte;
  AmbientLightColor[1] = static_cast<float>(Clamp(g, 0, 255)) * kByte;
  AmbientLightColor[2] = static_cast<float>(Clamp(b, 0, 255)) * kByte;
  AmbientLightColor[3] = 1.0f;
}

}  // extern "C"
