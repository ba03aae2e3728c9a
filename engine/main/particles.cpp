// Particle systems and their particles.
#include <cmath>

#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/psystem.h"
#include "engine/texture.h"
#include "pelm3d.h"

using namespace pelm;

namespace {

constexpr const char* kNoEntity = "Entity does not exists!";
constexpr const char* kNotSystem = "Entity is not pasrticle system!";

Particle& NeedParticle(PHandle system, int id, const std::source_location& at = std::source_location::current()) {
  Particle* p = Need<PSystem>(system, kNoEntity, kNotSystem, at)->FindParticle(id);
  Check(p != nullptr, "Particle does not exists!", at);
  return *p;
}

// A frame outside the texture's 2D list draws untextured rather than reading past the list;
// so does a handle that names no texture.
pgpu::BaseTexture* FrameOf(PHandle texture, int frame) {
  const Texture* t = Resolve<const Texture>(texture);
  if (t == nullptr || frame < 0 || static_cast<std::size_t>(frame) >= t->frames.size()) return nullptr;
  return t->frames[static_cast<std::size_t>(frame)];
}

// Tiny colour values read as 0, so that a faded channel compares equal to 0 on the host.
float Channel(float value) { return std::fabs(value) < 0.00001f ? 0.0f : value; }

}  // namespace

extern "C" {

PELM_API PHandle pCreateParticleSystem(PHandle texture, int frame, float point_size, float max_point_size,
                                       PHandle parent) {
  NeedGraphics();
  auto* system = new PSystem();
  system->Create(point_size, max_point_size);
  system->SetParent(Optional<Entity>(parent));
  if (texture != 0) system->SetTexture(FrameOf(texture, frame));
  EntityList.Add(system);
  return HandleOf(system);
}

PELM_API void pParticleSystemTexture(PHandle system, PHandle texture, int frame) {
  PSystem* s = Need<PSystem>(system, kNoEntity, kNotSystem);
  Need<Texture>(texture, "Texture does not exists!");
  s->SetTexture(FrameOf(texture, frame));
}

PELM_API int pParticlesCounter(PHandle system) { return static_cast<int>(Need<PSystem>(system, kNoEntity, kNotSystem)->particles.size()); }

PELM_API int pCreateParticle(PHandle system, int life) {
  Particle p;
  p.life = life;
  return Need<PSystem>(system, kNoEntity, kNotSystem)->AddParticle(p);
}

PELM_API void pFreeParticle(PHandle system, int id) {
  PSystem* s = Need<PSystem>(system, kNoEntity, kNotSystem);
  Check(s->FindParticle(id) != nullptr, "Particle does not exists!");
  s->particles.erase(id);
}

PELM_API void pPositionParticle(PHandle system, int id, float x, float y, float z) {
  NeedParticle(system, id).position = Vector3(x, y, z);
}

PELM_API void pMoveParticle(PHandle system, int id, float dx, float dy, float dz) {
  Particle& p = NeedParticle(system, id);
  p.position = p.position.Add(Vector3(dx, dy, dz));
}

PELM_API float pParticleX(PHandle system, int id) { return NeedParticle(system, id).position.x; }
PELM_API float pParticleY(PHandle system, int id) { return NeedParticle(system, id).position.y; }
PELM_API float pParticleZ(PHandle system, int id) { return NeedParticle(system, id).position.z; }

PELM_API void pParticleDirection(PHandle system, int id, float x, float y, float z) {
  NeedParticle(system, id).direction = Vector3(x, y, z);
}

PELM_API float pParticleDX(PHandle system, int id) { return NeedParticle(system, id).direction.x; }
PELM_API float pParticleDY(PHandle system, int id) { return NeedParticle(system, id).direction.y; }
PELM_API float pParticleDZ(PHandle system, int id) { return NeedParticle(system, id).direction.z; }

PELM_API void pSetParticleVelocity(PHandle system, int id, float velocity) {
  NeedParticle(system, id).velocity = velocity;
}
PELM_API float pParticleVelocity(PHandle system, int id) { return NeedParticle(system, id).velocity; }

PELM_API void pSetParticleAcceleration(PHandle system, int id, float acceleration) {
  NeedParticle(system, id).acceleration = acceleration;
}
PELM_API float pParticleAcceleration(PHandle system, int id) { return NeedParticle(system, id).acceleration; }

PELM_API void pSetParticleAge(PHandle system, int id, int age) { NeedParticle(system, id).age = age; }
PELM_API int pParticleAge(PHandle system, int id) { return NeedParticle(system, id).age; }

PELM_API void pParticleColor(PHandle system, int id, float red, float green, float blue) {
  PSystem* s = Need<PSystem>(system, kNoEntity, kNotSystem);
  red = Clamp(red, 0.0f, 255.0f);
  green = Clamp(green, 0.0f, 255.0f);
  blue = Clamp(blue, 0.0f, 255.0f);
  Particle* p = s->FindParticle(id);
  Check(p != nullptr, "Particle does not exists!");
  p->red = red;
  p->green = green;
  p->blue = blue;
}

PELM_API float pParticleRed(PHandle system, int id) { return Channel(NeedParticle(system, id).red); }
PELM_API float pParticleGreen(PHandle system, int id) { return Channel(NeedParticle(system, id).green); }
PELM_API float pParticleBlue(PHandle system, int id) { return Channel(NeedParticle(system, id).blue); }

}  // extern "C"
