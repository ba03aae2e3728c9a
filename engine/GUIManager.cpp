#include "engine/GUIManager.h"

#include <cmath>

#include "engine/context.h"
#include "engine/frame/report.h"

namespace pelm {

Font* GUIManager::LoadFont(const char* face_name, int size, int bold, int italic, int underline, bool at_first_use) {
  const std::uint32_t style = (bold ? kFontBold : 0u) | (italic ? kFontItalic : 0u) | (underline ? kFontUnderline : 0u);
  auto* font = new Font;
  font->CreateFont(face_name, size, style, at_first_use);
  font_list.Add(font);
  SetCurrentFont(font);
  return font;
}

void GUIManager::DeleteFont(Font* font) {
  Check(font_list.Remove(font), "Font does not exists!");
  font->Release();
  font->Unlist();
  if (font != current_font) delete font;
}

void GUIManager::SetCurrentFont(Font* font) {
  Font* previous = current_font;
  current_font = font;
  if (previous != nullptr && previous != font && !font_list.Contains(previous)) delete previous;
}

std::uint32_t GUIManager::ColourArgb() const {
  auto byte = [](float c) { return static_cast<std::uint32_t>(static_cast<int>(c * 255.0f)) & 0xFFu; };
  return 0xFF000000u | byte(colour[0]) << 16 | byte(colour[1]) << 8 | byte(colour[2]);
}

void GUIManager::Text(const char* text, int x, int y, std::uint32_t flags) {
  if (current_font == nullptr) return;
  current_font->DrawText(text, x, y, ColourArgb(), flags);
}

namespace {

using namespace pgpu;

// (sin, cos) of every step of the oval's turn, one more than the segments so that the last
// segment ends on the first point. Rotating (0, r, 0) by Z through angle a gives (-r sin a,
// r cos a): the turn starts at the bottom middle and runs clockwise on the screen.
struct OvalTurn {
  float sin[GUIManager::kOvalSegments + 1];
  float cos[GUIManager::kOvalSegments + 1];
  OvalTurn() {
    constexpr float kStep = 0.06283186f;  // 2 pi / segments
    for (int k = 0; k <= GUIManager::kOvalSegments; ++k) {
      const float angle = static_cast<float>(k) * kStep;
      sin[k] = std::sin(angle);
      cos[k] = std::cos(angle);
    }
  }
};

const OvalTurn& Turn() {
  static const OvalTurn turn;
  return turn;
}

}  // namespace

LineVertex* GUIManager::LockLineVertices(const std::source_location& at) {
  if (line_vertex_buffer == nullptr)
    Check(Succeeded(Device->CreateVertexBuffer(kLineBufferVertices * sizeof(LineVertex),
                                               D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kLineFvf, D3DPOOL_DEFAULT,
                                               &line_vertex_buffer)),
          "Can't create vertex buffer for line rendering!", at);
  void* data = nullptr;
  Check(Succeeded(line_vertex_buffer->Lock(0, 0, &data, D3DLOCK_DISCARD)), "Can't lock vertex buffer!", at);
  return static_cast<LineVertex*>(data);
}

void GUIManager::DrawLineVertices(D3DPRIMITIVETYPE type, DWORD count, bool antialias, const std::source_location& at) {
  Check(Succeeded(line_vertex_buffer->Unlock()), "Can't unlock vertex buffer!", at);
  Device->SetTexture(0, nullptr);
  DWORD fog = 0, fill = 0, multisample = 0;
  Device->GetRenderState(D3DRS_FOGENABLE, &fog);
  Device->GetRenderState(D3DRS_FILLMODE, &fill);
  Device->GetRenderState(D3DRS_MULTISAMPLEANTIALIAS, &multisample);
  Device->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, antialias ? 1 : 0);
  Device->SetRenderState(D3DRS_FOGENABLE, 0);
  Device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  Device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  Device->SetFVF(kLineFvf);
  Device->SetStreamSource(0, line_vertex_buffer, 0, sizeof(LineVertex));
  Device->DrawPrimitive(type, 0, count);
  // Depth testing comes back on whatever it was: 2D is drawn over a world that always has it.
  Device->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, multisample);
  Device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  Device->SetRenderState(D3DRS_FOGENABLE, fog);
  Device->SetRenderState(D3DRS_FILLMODE, fill);
}

void GUIManager::DrawLine(float x1, float y1, float x2, float y2, bool antialias) {
  const auto at = std::source_location::current();
  const std::uint32_t c = ColourArgb();
  LineVertex* v = LockLineVertices(at);
  // Half a pixel out at both ends, away from the line, so that both end pixels are drawn
  // whichever way it runs.
  const float dx = x2 >= x1 ? 0.5f : -0.5f, dy = y2 >= y1 ? 0.5f : -0.5f;
  v[0] = {x1 - dx, y1 - dy, 0.0f, 1.0f, c};
  v[1] = {x2 + dx, y2 + dy, 0.0f, 1.0f, c};
  DrawLineVertices(D3DPT_LINELIST, 1, antialias, at);
}

void GUIManager::DrawBox(float x, float y, float width, float height, bool solid, bool antialias) {
  const auto at = std::source_location::current();
  const std::uint32_t c = ColourArgb();
  // A filled box's edges lie half a pixel outside its corner pixels, on pixel edges. Outline
  // lines run nearer the border pixels' centres: a line lying on a pixel edge lights whichever
  // side the rasteriser's tie rule picks, which would put the top and left edges outside the
  // box (off screen for a box at 0, 0). Lines 0.3 out still cross every border pixel's centre
  // region and end clear of every neighbour's, so the outline is the filled box's border.
  const float out = solid ? 0.5f : 0.3f;
  const float left = x - out, top = y - out, right = x + width + out, bottom = y + height + out;
  const LineVertex left_bottom{left, bottom, 0.0f, 1.0f, c}, left_top{left, top, 0.0f, 1.0f, c};
  const LineVertex right_top{right, top, 0.0f, 1.0f, c}, right_bottom{right, bottom, 0.0f, 1.0f, c};
  LineVertex* v = LockLineVertices(at);
  if (solid) {
    v[0] = left_bottom, v[1] = left_top, v[2] = right_top;
    v[3] = right_bottom, v[4] = left_bottom, v[5] = right_top;
    DrawLineVertices(D3DPT_TRIANGLELIST, 2, antialias, at);
  } else {
    v[0] = left_top, v[1] = right_top;
    v[2] = right_top, v[3] = right_bottom;
    v[4] = right_bottom, v[5] = left_bottom;
    v[6] = left_bottom, v[7] = left_top;
    DrawLineVertices(D3DPT_LINELIST, 4, antialias, at);
  }
}

void GUIManager::DrawOval(float x, float y, float width, float height, bool solid, bool antialias) {
  const auto at = std::source_location::current();
  const std::uint32_t c = ColourArgb();
  const float rx = width * 0.5f, ry = height * 0.5f;
  const float cx = x + rx, cy = y + ry;
  const OvalTurn& turn = Turn();
  auto point = [&](int k) { return LineVertex{cx - rx * turn.sin[k], cy + ry * turn.cos[k], 0.0f, 1.0f, c}; };
  LineVertex* v = LockLineVertices(at);
  if (solid) {
    const LineVertex centre{cx, cy, 0.0f, 1.0f, c};
    for (int k = 0; k < kOvalSegments; ++k, v += 3) {
      v[0] = point(k + 1);
      v[1] = centre;
      v[2] = point(k);
    }
  } else {
    for (int k = 0; k < kOvalSegments - 1; ++k, v += 2) {
      v[0] = point(k);
      v[1] = point(k + 1);
    }
    // The last segment closes on the bottom middle itself, not on a point turned all the way.
    v[0] = point(kOvalSegments - 1);
    v[1] = {cx, y + height, 0.0f, 1.0f, c};
  }
  DrawLineVertices(solid ? D3DPT_TRIANGLELIST : D3DPT_LINELIST, DWORD{kOvalSegments}, antialias, at);
}

}  // namespace pelm
