// Particle systems: an entity holding host-steered particles keyed by id, drawn as additive
// point sprites from one fixed dynamic buffer and stepped once per draw.
#pragma once

#include <cstdint>
#include <map>

#include "engine/node.h"
#include "platform/gpu/device.h"
#include "platform/gpu/types.h"

namespace pelm {

struct Particle {
  Vector3 position;
  Vector3 direction;  // not normalised: the step is direction x velocity
  float velocity = 0;
  float acceleration = 0;
  int life = 1000;  // draws the particle takes part in
  int age = 0;
  float red = 255, green = 255, blue = 255;
};

struct ParticleVertex {
  float x, y, z;
  std::uint32_t colour;  // ARGB
};
static_assert(sizeof(ParticleVertex) == 16);

class PSystem : public Entity {
 public:
  static constexpr EntityKind kKind = kPSystemKind;

  // Points a system draws with one call; more particles are drawn in further batches.
  static constexpr int kBatch = 200;
  static constexpr pgpu::DWORD kFvf = pgpu::D3DFVF_XYZ | pgpu::D3DFVF_DIFFUSE;

  PSystem();
  ~PSystem() override;

  pgpu::VertexBuffer* vertex_buffer = nullptr;
  // One frame of a texture, or none. The system holds a reference to it (SetTexture), so the
  // frame stays drawable after the host frees the texture it came from.
  pgpu::BaseTexture* texture = nullptr;
  std::map<int, Particle> particles;
  float max_point_size = 0;
  float point_size = 0;
  int last_id = 0;

  void Create(float size, float max_size);
  // Takes a reference to `frame` (or none) and lets go of the one held before.
  void SetTexture(pgpu::BaseTexture* frame);
  // Ids grow from 1 and are never given twice, so a freed id never names a newer particle.
  int AddParticle(const Particle& particle);
  Particle* FindParticle(int id);
  Particle& ParticleAt(int id) { return particles[id]; }
  // One draw: writes the live particles as points, then ages and moves each by one step and
  // drops those whose age has reached their life.
  void Update();

  void Draw() override;

 private:
  ParticleVertex* LockVertices();
  void DrawBatch(int count);
};

}  // namespace pelm
