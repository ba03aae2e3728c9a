// What the particle exports report for handles and ids they cannot use.
#include <functional>
#include <string>

#include "particles_fixture.h"

namespace particles_test {
namespace {

struct Report {
  const char* function;
  const char* message;
  std::function<void(PHandle system, PHandle camera)> call;
};

std::string Pattern(const Report& r) {
  return std::string("Function: +") + r.function + "\\(\\)\nError message:\n" + r.message;
}

constexpr const char* kNoEntity = "Entity does not exists!";
constexpr const char* kNotSystem = "Entity is not pasrticle system!";
constexpr const char* kNoParticle = "Particle does not exists!";

TEST_F(Particles, BadSystemsAndParticlesAreReported) {
  const Report reports[] = {
      {"pParticlesCounter", kNoEntity, [](PHandle, PHandle) { pParticlesCounter(0); }},
      {"pCreateParticle", kNotSystem, [](PHandle, PHandle c) { pCreateParticle(c, 1); }},
      {"pParticleSystemTexture", kNotSystem, [](PHandle, PHandle c) { pParticleSystemTexture(c, 0, 0); }},
      {"pParticleSystemTexture", "Texture does not exists!",
       [](PHandle s, PHandle) { pParticleSystemTexture(s, 0, 0); }},
      {"pFreeParticle", kNoParticle, [](PHandle s, PHandle) { pFreeParticle(s, 2); }},
      {"pMoveParticle", kNoEntity, [](PHandle, PHandle) { pMoveParticle(0, 1, 0, 0, 0); }},
      {"pMoveParticle", kNotSystem, [](PHandle, PHandle c) { pMoveParticle(c, 1, 0, 0, 0); }},
      {"pMoveParticle", kNoParticle, [](PHandle s, PHandle) { pMoveParticle(s, 0, 0, 0, 0); }},
      {"pPositionParticle", kNoParticle, [](PHandle s, PHandle) { pPositionParticle(s, 2, 0, 0, 0); }},
      {"pParticleDirection", kNoParticle, [](PHandle s, PHandle) { pParticleDirection(s, -1, 0, 0, 0); }},
      {"pParticleZ", kNoParticle, [](PHandle s, PHandle) { pParticleZ(s, 2); }},
      {"pSetParticleAge", kNoParticle, [](PHandle s, PHandle) { pSetParticleAge(s, 2, 0); }},
      {"pParticleVelocity", kNotSystem, [](PHandle, PHandle c) { pParticleVelocity(c, 1); }},
      {"pParticleColor", kNoEntity, [](PHandle, PHandle) { pParticleColor(0, 1, 0, 0, 0); }},
      {"pParticleColor", kNoParticle, [](PHandle s, PHandle) { pParticleColor(s, 2, 300, 0, 0); }},
      {"pParticleBlue", kNoParticle, [](PHandle s, PHandle) { pParticleBlue(s, 2); }},
  };
  PHandle system = pCreateParticleSystem(0, 0, 1, 1, 0);
  ASSERT_EQ(pCreateParticle(system, 5), 1);
  for (const Report& r : reports)
    EXPECT_EXIT(r.call(system, camera), testing::ExitedWithCode(1), Pattern(r)) << r.function << " " << r.message;
}

// A freed particle is gone for every export, and an expired one after the draw that drops it.
TEST_F(Particles, FreedAndExpiredParticlesAreReported) {
  PHandle system = pCreateParticleSystem(0, 0, 1, 1, 0);
  int freed = pCreateParticle(system, 5);
  int expired = pCreateParticle(system, 0);
  pFreeParticle(system, freed);
  EXPECT_EXIT(pParticleX(system, freed), testing::ExitedWithCode(1), "pParticleX\\(\\)\nError message:\nParticle");
  EXPECT_EQ(pParticleAge(system, expired), 0);
  Draw();
  EXPECT_EXIT(pParticleAge(system, expired), testing::ExitedWithCode(1), "pParticleAge\\(\\)\nError message:\nParticle");
}

}  // namespace
}  // namespace particles_test
