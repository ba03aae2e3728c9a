// 2D quads (images and text) gathered into one draw while they share a texture and states.
// What is gathered is drawn when a quad with other states comes, when the room is full, or
// when anything else is about to use the device (the device runs the batch first: see
// Device::SetPendingDraw), so the screen shows the draws in the order the host made them.
#pragma once

#include <cstdint>

#include "platform/gpu/device.h"
#include "platform/gpu/types.h"

namespace pelm {

// A pre-transformed vertex (FVF XYZRHW | DIFFUSE | TEX1).
struct QuadVertex {
  float x, y, z, rhw;
  std::uint32_t colour;  // ARGB
  float u, v;
};
static_assert(sizeof(QuadVertex) == 28);

enum class QuadKind : std::uint8_t {
  kImage,  // an image's frame: blended (and alpha-tested) or not, no depth, fog or culling
  kText,   // glyphs of a font's atlas, always blended
};

// What a quad is drawn with besides its vertices.
struct QuadStates {
  QuadKind kind = QuadKind::kImage;
  pgpu::Texture* texture = nullptr;
  pgpu::DWORD filter = pgpu::D3DTEXF_POINT;  // minification and magnification
  bool blend = false;                        // images only
  bool operator==(const QuadStates&) const = default;
};

class QuadBatch {
 public:
  static constexpr pgpu::DWORD kFvf = pgpu::D3DFVF_XYZRHW | pgpu::D3DFVF_DIFFUSE | pgpu::D3DFVF_TEX1;
  static constexpr int kMaxQuads = 2048;
  static constexpr int kQuadVertices = 6;  // two triangles

  // One quad drawn with `states`, its corners given in strip order (a, b, c, d: the
  // triangles a b c and c b d); what was gathered under other states is drawn first. The
  // texture is kept alive until the quad is drawn.
  void Add(const QuadStates& states, const QuadVertex& a, const QuadVertex& b, const QuadVertex& c,
           const QuadVertex& d);
  // Draws what was gathered (nothing when empty).
  void Flush();
  // Whether quads with these states are waiting.
  bool Holds(const QuadStates& states) const { return count_ > 0 && states == states_; }
  int count() const { return count_; }

  // Device calls made between Pause and Resume (a draw's own lasting state changes, which
  // the gathered quads do not depend on) do not draw what was gathered.
  void Pause();
  void Resume();

 private:
  static void RunPending(void* batch);
  void Draw(const QuadVertex* vertices, int quads);

  QuadStates states_{};
  int count_ = 0;
  QuadVertex vertices_[kMaxQuads * kQuadVertices];
};

// The engine's one batch.
extern QuadBatch Quads;

}  // namespace pelm
