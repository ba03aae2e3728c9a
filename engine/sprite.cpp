#include "engine/sprite.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "engine/context.h"
#include "engine/frame/report.h"
#include "engine/quad_batch.h"
#include "engine/texture.h"
#include "platform/files/files.h"
#include "platform/gpukit/math.h"

namespace pelm {

using namespace pgpu;

std::uint8_t AutoMidHandleFlag = 0;

// ---- Sprite object ----------------------------------------------------------------------

SpriteObject* SpriteObject::Create() {
  auto* sprite = new SpriteObject;
  pgpukit::MatrixIdentity(&sprite->world_);
  return sprite;
}

void SpriteObject::Release() { delete this; }

bool SpriteObject::Draw(pgpu::Texture* texture, const RECT& source, float centre_x, float centre_y, std::uint32_t colour,
                        std::uint32_t flags) {
  if (texture == nullptr) return false;
  D3DSURFACE_DESC desc{};
  if (Failed(texture->GetLevelDesc(0, &desc)) || desc.Width == 0 || desc.Height == 0) return false;
  // An empty or inverted rectangle has nothing to show.
  if (source.right <= source.left || source.bottom <= source.top) return true;
  const float w = static_cast<float>(source.right - source.left), h = static_cast<float>(source.bottom - source.top);
  const float tw = static_cast<float>(desc.Width), th = static_cast<float>(desc.Height);
  const float u0 = static_cast<float>(source.left) / tw, u1 = static_cast<float>(source.right) / tw;
  const float v0 = static_cast<float>(source.top) / th, v1 = static_cast<float>(source.bottom) / th;
  const float* m = &world_.m[0][0];
  // Unturned and unscaled, every texel centre falls on a pixel centre, where linear sampling
  // is the texel itself; sampling the nearest texel there keeps the rounding of the
  // interpolated coordinate from mixing in a sliver of the neighbours.
  const bool one_to_one = m[0] == 1.0f && m[1] == 0.0f && m[4] == 0.0f && m[5] == 1.0f;
  const QuadStates states{QuadKind::kImage, texture, one_to_one ? DWORD{D3DTEXF_POINT} : DWORD{D3DTEXF_LINEAR},
                          (flags & kAlphaBlend) != 0};
  // A corner (x, y, 0, 1) as a row vector through the world matrix, moved half a pixel up and
  // left so that texel centres fall on pixel centres.
  auto corner = [&](float x, float y, float u, float v) {
    const float sx = x * m[0] + y * m[4] + m[12], sy = x * m[1] + y * m[5] + m[13];
    return QuadVertex{sx - 0.5f, sy - 0.5f, 0.0f, 1.0f, colour, u, v};
  };
  const QuadVertex top_left = corner(-centre_x, -centre_y, u0, v0);
  const QuadVertex top_right = corner(w - centre_x, -centre_y, u1, v0);
  const QuadVertex bottom_left = corner(-centre_x, h - centre_y, u0, v1);
  const QuadVertex bottom_right = corner(w - centre_x, h - centre_y, u1, v1);
  Quads.Add(states, top_left, top_right, bottom_left, bottom_right);
  return true;
}

// ---- Sprite -----------------------------------------------------------------------------

Sprite::Sprite() {
  pgpukit::MatrixIdentity(&rotation_matrix);
  pgpukit::MatrixIdentity(&scale_matrix);
  pgpukit::MatrixIdentity(&translation_matrix);
}

void Sprite::DX9_LoadImage(const char* file, float width, float height, int first, int count,
                           std::uint32_t key) {
  const std::string path = pfiles::ResolvePath(file != nullptr ? file : "");
  pgpukit::GetImageInfoFromFile(path.c_str(), &image_info);
  pgpukit::LoadOptions options;
  options.Width = image_info.Width;
  options.Height = image_info.Height;
  options.MipLevels = 1;
  options.Format = D3DFMT_UNKNOWN;
  options.ColorKey = key;
  pgpukit::Image image;
  if (image_info.Width != 0 && !Failed(pgpukit::LoadTextureFromFile(path.c_str(), options, &image, &image_info)))
    texture = CreateTextureFromImage(image);
  CheckAs(texture != nullptr, "DX9_LoadImage", "Can't load image from file!");
  if (count > 1) {
    // Sizes near the top of the integers are kept where they still convert back to one.
    constexpr float kLargestFrame = 2147483520.0f;  // the largest float below 2^31
    frame_width = std::min(width, kLargestFrame);
    frame_height = std::min(height, kLargestFrame);
  } else {
    frame_width = static_cast<float>(image_info.Width);
    frame_height = static_cast<float>(image_info.Height);
  }
  colour_key = key;
  frame_count = count;
  current_frame = 0;
  CheckAs(first >= 0, "DX9_LoadImage", "First frame can't be less than 1!");
  CheckAs(count >= 1, "DX9_LoadImage", "You can't load less than 1 frame!");
  sprite_object = SpriteObject::Create();
  CheckAs(sprite_object != nullptr, "DX9_LoadImage", "Can't load image from file!");
  first_frame = first;
}

void Sprite::DX9_CreateImage(int width, int height, int frames) {
  const std::int64_t total = static_cast<std::int64_t>(width) * frames;
  const bool sized = width > 0 && height > 0 && frames > 0 && total <= 0x7FFFFFFF;
  CheckAs(sized && !Failed(Device->CreateTexture(static_cast<DWORD>(total), static_cast<DWORD>(height), 1,
                                                  D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture)),
          "DX9_CreateImage", "Can't create image!");
  colour_key = 0xFF000000u;
  frame_width = static_cast<float>(width);
  frame_height = static_cast<float>(height);
  frame_count = frames;
  current_frame = 0;
  sprite_object = SpriteObject::Create();
  CheckAs(sprite_object != nullptr, "DX9_CreateImage", "Can't create image!");
  image_info.Width = static_cast<DWORD>(total);
  image_info.Height = static_cast<DWORD>(height);
  first_frame = 0;
}

bool Sprite::FrameCell(int frame, RECT* cell) const {
  if (frame_count < 2) {
    *cell = RECT{0, 0, static_cast<std::int32_t>(image_info.Width), static_cast<std::int32_t>(image_info.Height)};
    return true;
  }
  // A frame width of 0 leaves no count a row can be said to hold.
  const float quotient = static_cast<float>(image_info.Width) / frame_width;
  if (!(std::fabs(quotient) < 2147483648.0f)) return false;
  const std::int64_t per_row = static_cast<int>(quotient);
  if (per_row == 0) return false;
  const std::int64_t c = std::int64_t{first_frame} + frame;
  const std::int64_t w = static_cast<int>(frame_width), h = static_cast<int>(frame_height);
  // Cells beyond the texture are kept (nothing is drawn or read there), cut only to what a
  // rectangle can hold.
  auto side = [](std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); };
  const std::int64_t left = w * (c % per_row), top = h * (c / per_row);
  *cell = RECT{side(left), side(top), side(left + w), side(top + h)};
  return true;
}

void Sprite::Draw(const RECT& source, const char* function) {
  pgpukit::MatrixTranslation(&translation_matrix, position_x, position_y, 0.0f);
  D3DMATRIX world;
  pgpukit::MatrixMultiply(&world, &scale_matrix, &rotation_matrix);
  pgpukit::MatrixMultiply(&world, &world, &translation_matrix);
  sprite_object->SetTransform(world);
  const bool drawn = sprite_object->Draw(texture, source, handle_x, handle_y, draw_colour, sprite_flags);
  if (!drawn) [[unlikely]] {
    const auto at = std::source_location::current();
    ReportError("Can't draw image!", function, at.file_name(), static_cast<int>(at.line()));
  }
}

void Sprite::DX9_DrawImage(int frame) {
  CheckAs(frame >= 0 && frame < frame_count, "DX9_DrawImage", "Frame does not exists!");
  RECT source{};
  CheckAs(FrameCell(frame, &source), "DX9_DrawImage", "Image is small for draw this frame!");
  Draw(source, "DX9_DrawImage");
}

void Sprite::DX9_DrawImageRect(int left, int top, int right, int bottom, int frame) {
  CheckAs(frame >= 0 && frame < frame_count, "DX9_DrawImageRect", "Frame does not exists!");
  RECT source{};
  if (frame_count < 2) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    // Unsigned, so that a negative right or bottom also becomes the image's edge.
    if (static_cast<std::uint32_t>(right) > image_info.Width) right = static_cast<int>(image_info.Width);
    if (static_cast<std::uint32_t>(bottom) > image_info.Height) bottom = static_cast<int>(image_info.Height);
  } else {
    RECT cell{};
    CheckAs(FrameCell(frame, &cell), "DX9_DrawImageRect", "Frame does not exists!");
    left = std::max(left, cell.left);
    top = std::max(top, cell.top);
    right = std::min(right, cell.right);
    bottom = std::min(bottom, cell.bottom);
  }
  source = RECT{left, top, right, bottom};
  Draw(source, "DX9_DrawImageRect");
}

void Sprite::DX9_SaveImage(const char* file, int frame) {
  CheckAs(frame >= 0 && frame < frame_count, "DX9_SaveImage", "Frame does not exists!");
  RECT cell{};
  CheckAs(FrameCell(frame, &cell), "DX9_SaveImage", "Frame does not exists!");
  const int w = static_cast<int>(frame_width), h = static_cast<int>(frame_height);
  pgpu::Texture* output = nullptr;
  CheckAs(w > 0 && h > 0 &&
              !Failed(Device->CreateTexture(static_cast<DWORD>(w), static_cast<DWORD>(h), 1, D3DUSAGE_RENDERTARGET,
                                            D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &output)),
          "DX9_SaveImage", "Can't create output image!");
  Surface* source = nullptr;
  Surface* target = nullptr;
  CheckAs(!Failed(texture->GetSurfaceLevel(0, &source)) && !Failed(output->GetSurfaceLevel(0, &target)),
          "DX9_SaveImage", "Can't get surface level!");
  CheckAs(!Failed(Device->StretchRect(source, &cell, target, nullptr, D3DTEXF_LINEAR)), "DX9_SaveImage",
          "Can't copy image data!");
  std::vector<std::uint32_t> pixels;
  const bool read = !Failed(Device->ReadArgb(target, &pixels));
  const std::string path = pfiles::ResolvePath(file != nullptr ? file : "");
  const bool saved = read && !Failed(pgpukit::SaveSurfaceToBmpFile(path.c_str(), D3DFMT_A8R8G8B8, pixels.data(),
                                                                   static_cast<std::uint32_t>(w) * 4u,
                                                                   static_cast<std::uint32_t>(w),
                                                                   static_cast<std::uint32_t>(h)));
  source->Release();
  target->Release();
  output->Release();
  CheckAs(saved, "DX9_SaveImage", "Can't save image to file!");
}

void Sprite::UpdateRotation(float degrees) { pgpukit::MatrixRotationZ(&rotation_matrix, degrees * 0.017453292f); }

Sprite::Span Sprite::Bounds() const {
  const std::int64_t x = placed_x, y = placed_y;
  return Span{x, y, x + static_cast<int>(frame_width - 1.0f), y + static_cast<int>(frame_height - 1.0f)};
}

namespace {

// Ends included; in 64 bits, so that a rectangle reaching past the integers still overlaps.
bool SpansOverlap(std::int64_t a0, std::int64_t a1, std::int64_t b0, std::int64_t b1) { return a0 <= b1 && b0 <= a1; }

}  // namespace

bool Sprite::RectOverlap(int x, int y, int width, int height) const {
  const Span a = Bounds();
  return SpansOverlap(a.left, a.right, x, std::int64_t{x} + width - 1) &&
         SpansOverlap(a.top, a.bottom, y, std::int64_t{y} + height - 1);
}

bool Sprite::ImagesOverlap(const Sprite& other) const {
  const Span a = Bounds(), b = other.Bounds();
  return SpansOverlap(a.left, a.right, b.left, b.right) && SpansOverlap(a.top, a.bottom, b.top, b.bottom);
}

void Sprite::CheckCollideFrame(int frame) const {
  CheckAs(frame >= 0 && frame < frame_count, "DX9_ImagesCollide", "Frame does not exists!");
}

bool Sprite::ReadTexels(Texels* out) const {
  // The image's texture is a render target the device will not lock: its level is read back
  // and the cells looked up in it.
  Surface* level = nullptr;
  if (texture == nullptr || Failed(texture->GetSurfaceLevel(0, &level))) return false;
  const bool read = !Failed(Device->ReadArgb(level, &out->pixels));
  out->width = level->width();
  out->height = level->height();
  level->Release();
  return read;
}

std::uint32_t Sprite::Texels::At(const RECT& cell, std::int64_t x, std::int64_t y) const {
  const std::int64_t w = std::int64_t{cell.right} - cell.left, h = std::int64_t{cell.bottom} - cell.top;
  if (x < 0 || y < 0 || x >= w || y >= h) return 0;
  // Texels of a cell that lies beyond the texture count as empty.
  const std::int64_t tx = cell.left + x, ty = cell.top + y;
  if (tx < 0 || ty < 0 || tx >= width || ty >= height) return 0;
  return pixels[static_cast<std::size_t>(ty * width + tx)];
}

Sprite::Span Sprite::SolidSpan(const Span& at, const RECT& cell, const Texels& texels) {
  // Texels outside the cell, or in a part of the cell beyond the texture, are empty: only
  // the rest is worth visiting, however large a frame the host gave.
  const std::int64_t w = std::int64_t{cell.right} - cell.left, h = std::int64_t{cell.bottom} - cell.top;
  return Span{at.left + std::max<std::int64_t>(0, -std::int64_t{cell.left}),
              at.top + std::max<std::int64_t>(0, -std::int64_t{cell.top}),
              std::min(at.right, at.left + std::min(w, texels.width - cell.left) - 1),
              std::min(at.bottom, at.top + std::min(h, texels.height - cell.top) - 1)};
}

bool Sprite::CollideRect(int frame, int x, int y, int width, int height) const {
  if (!RectOverlap(x, y, width, height)) return false;
  const Span a = Bounds();
  RECT cell{};
  if (!FrameCell(frame, &cell)) return false;
  Texels texels;
  CheckAs(ReadTexels(&texels), "Sprite::Collide", "Failed lock rect #1!");
  const Span solid = SolidSpan(a, cell, texels);
  const std::int64_t left = std::max<std::int64_t>(solid.left, x), right = std::min(solid.right, std::int64_t{x} + width - 1);
  const std::int64_t top = std::max<std::int64_t>(solid.top, y), bottom = std::min(solid.bottom, std::int64_t{y} + height - 1);
  for (std::int64_t row = top; row <= bottom; ++row)
    for (std::int64_t column = left; column <= right; ++column)
      if (texels.At(cell, column - a.left, row - a.top) != 0) return true;
  return false;
}

bool Sprite::Collide(const Sprite& other) const {
  if (!ImagesOverlap(other)) return false;
  const Span a = Bounds(), b = other.Bounds();
  RECT cell_a{}, cell_b{};
  if (!FrameCell(current_frame, &cell_a) || !other.FrameCell(other.current_frame, &cell_b)) return false;
  Texels texels_a, texels_b;
  CheckAs(ReadTexels(&texels_a), "Sprite::Collide", "Failed lock rect #1!");
  CheckAs(other.ReadTexels(&texels_b), "Sprite::Collide", "Failed lock rect #2!");
  const Span solid_a = SolidSpan(a, cell_a, texels_a), solid_b = SolidSpan(b, cell_b, texels_b);
  const std::int64_t left = std::max(solid_a.left, solid_b.left), right = std::min(solid_a.right, solid_b.right);
  const std::int64_t top = std::max(solid_a.top, solid_b.top), bottom = std::min(solid_a.bottom, solid_b.bottom);
  for (std::int64_t row = top; row <= bottom; ++row)
    for (std::int64_t column = left; column <= right; ++column)
      if (texels_a.At(cell_a, column - a.left, row - a.top) != 0 &&
          texels_b.At(cell_b, column - b.left, row - b.top) != 0)
        return true;
  return false;
}

void Sprite::Release() {
  if (lock_surface != nullptr) lock_surface->Release();
  lock_surface = nullptr;
  locked_rect = pgpu::D3DLOCKED_RECT{};
  locked = false;
  // A render target keeps its surface alive while it is bound.
  if (target_surface != nullptr) target_surface->Release();
  target_surface = nullptr;
  if (texture != nullptr) texture->Release();
  texture = nullptr;
  if (sprite_object != nullptr) sprite_object->Release();
  sprite_object = nullptr;
}

}  // namespace pelm
