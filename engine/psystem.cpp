#include "engine/psystem.h"

#include <bit>

#include "engine/context.h"
#include "engine/frame/report.h"

namespace pelm {

using namespace pgpu;

namespace {

DWORD FloatState(float v) { return std::bit_cast<DWORD>(v); }

std::uint32_t ColourChannel(float value) {
  constexpr float kByte = 1.0f / 255.0f;
  return static_cast<std::uint32_t>(static_cast<int>(value * kByte * 255.0f)) & 0xFFu;
}

}  // namespace

PSystem::PSystem() {
  kind = kPSystemKind;
  UpdateWorldMatrix();
}

PSystem::~PSystem() {
  if (vertex_buffer != nullptr) vertex_buffer->Release();
  vertex_buffer = nullptr;
  SetTexture(nullptr);
}

void PSystem::SetTexture(pgpu::BaseTexture* frame) {
  if (frame != nullptr) frame->AddRef();
  if (texture != nullptr) texture->Release();
  texture = frame;
}

void PSystem::Create(float size, float max_size) {
  Check(Succeeded(Device->CreateVertexBuffer(kBatch * sizeof(ParticleVertex),
                                             D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY | D3DUSAGE_POINTS, kFvf,
                                             D3DPOOL_DEFAULT, &vertex_buffer)),
        "Can't create vertex buffer for particle system!");
  point_size = size;
  max_point_size = max_size;
}

int PSystem::AddParticle(const Particle& particle) {
  ++last_id;
  particles[last_id] = particle;
  return last_id;
}

Particle* PSystem::FindParticle(int id) {
  auto it = particles.find(id);
  return it == particles.end() ? nullptr : &it->second;
}

ParticleVertex* PSystem::LockVertices() {
  void* data = nullptr;
  CheckAs(Succeeded(vertex_buffer->Lock(0, 0, &data, D3DLOCK_DISCARD)), "PSystem::Update", "Can't lock vertex buffer!");
  return static_cast<ParticleVertex*>(data);
}

void PSystem::DrawBatch(int count) {
  Device->SetFVF(kFvf);
  Device->SetStreamSource(0, vertex_buffer, 0, sizeof(ParticleVertex));
  Device->DrawPrimitive(D3DPT_POINTLIST, 0, static_cast<DWORD>(count));
}

void PSystem::Update() {
  const Matrix4& world = GetWorldMatrix();
  // A hidden system keeps its particles as they are: it neither draws nor ages.
  if (!visible) return;
  Device->SetTransform(D3DTS_WORLD, &world);
  ParticleVertex* vertex = LockVertices();
  Device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  Device->SetRenderState(D3DRS_LIGHTING, 0);
  Device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  Device->SetRenderState(D3DRS_POINTSPRITEENABLE, 1);
  Device->SetRenderState(D3DRS_POINTSCALEENABLE, 1);
  Device->SetRenderState(D3DRS_POINTSIZE_MAX, FloatState(max_point_size));
  Device->SetRenderState(D3DRS_POINTSIZE_MIN, FloatState(point_size));
  Device->SetRenderState(D3DRS_POINTSIZE, FloatState(point_size));
  Device->SetRenderState(D3DRS_POINTSCALE_A, FloatState(1.0f));
  Device->SetRenderState(D3DRS_POINTSCALE_B, FloatState(1.0f));
  Device->SetRenderState(D3DRS_POINTSCALE_C, FloatState(1.0f));
  Device->SetTexture(0, texture);

  int count = 0;
  for (auto it = particles.begin(); it != particles.end();) {
    Particle& p = it->second;
    if (p.age == p.life) {
      it = particles.erase(it);
      continue;
    }
    vertex[count] = {p.position.x, p.position.y, p.position.z,
                     0xFF000000u | ColourChannel(p.red) << 16 | ColourChannel(p.green) << 8 | ColourChannel(p.blue)};
    // A 32-bit count that wraps: an age set past the life comes round to it again, where
    // signed overflow would be undefined.
    p.age = static_cast<int>(static_cast<unsigned>(p.age) + 1u);
    p.velocity += p.acceleration;
    p.position = p.position.Add(p.direction.Scaled(p.velocity));
    ++count;
    ++it;
    if (count == kBatch) {
      vertex_buffer->Unlock();
      DrawBatch(count);
      vertex = LockVertices();
      count = 0;
    }
  }
  vertex_buffer->Unlock();
  if (count > 0) DrawBatch(count);

  Device->SetRenderState(D3DRS_POINTSPRITEENABLE, 0);
  Device->SetRenderState(D3DRS_POINTSCALEENABLE, 0);
  Device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  Device->SetRenderState(D3DRS_ZWRITEENABLE, 1);
  Device->SetRenderState(D3DRS_LIGHTING, 1);
}

void PSystem::Draw() {
  LastMove = Vector3(0, 0, 0);
  Update();
}

}  // namespace pelm
