// 2D images: one texture holding every frame of an image, drawn on the screen with the
// handle pixel of a frame at a position, turned and scaled about it, and bounding and
// pixel-exact overlap tests between images and screen rectangles.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/frame/live.h"
#include "platform/gpu/device.h"
#include "platform/gpu/types.h"
#include "platform/gpukit/image.h"

namespace pelm {

// What draws the frames: a screen-space textured quad per Draw, gathered with the other 2D
// quads into as few device draws as their order allows (engine/quad_batch.h). The device
// states a draw needs are set around that draw and given back, so drawing an image leaves
// the device as it was.
class SpriteObject {
 public:
  static constexpr std::uint32_t kAlphaBlend = 0x10;   // D3DXSPRITE_ALPHABLEND
  static constexpr std::uint32_t kSortTexture = 0x80;  // D3DXSPRITE_SORT_TEXTURE

  static SpriteObject* Create();
  void Release();

  void SetTransform(const pgpu::D3DMATRIX& world) { world_ = world; }
  // The rectangle of texture pixels with its point `centre` (x, y) at the origin of the
  // transform; the corners go through the transform onto the screen, in pixels. False when
  // the texture cannot be drawn.
  bool Draw(pgpu::Texture* texture, const pgpu::RECT& source, float centre_x, float centre_y, std::uint32_t colour,
            std::uint32_t flags);

 private:
  SpriteObject() = default;
  ~SpriteObject() = default;

  pgpu::D3DMATRIX world_{};
};

// An image. Its handle is the address of the record.
class Sprite : public Live<Sprite> {
 public:
  pgpu::Texture* texture = nullptr;
  SpriteObject* sprite_object = nullptr;
  pgpukit::D3DXIMAGE_INFO image_info{};
  pgpu::D3DMATRIX rotation_matrix{};
  pgpu::D3DMATRIX scale_matrix{};
  pgpu::D3DMATRIX translation_matrix{};
  float position_x = 0.0f, position_y = 0.0f;
  // The same position as the host gave it: floats lose whole pixels past 2^24, which the
  // overlap and collision tests must not.
  std::int32_t placed_x = 0, placed_y = 0;
  float handle_x = 0.0f, handle_y = 0.0f;
  float frame_height = 0.0f, frame_width = 0.0f;
  std::uint32_t colour_key = 0;
  std::uint32_t draw_colour = 0xFFFFFFFFu;
  int frame_count = 0;
  int current_frame = 0;
  std::uint32_t sprite_flags = SpriteObject::kAlphaBlend | SpriteObject::kSortTexture;
  int first_frame = 0;
  // Buffer access to a frame: a lockable copy of the frame's cell and its locked rectangle.
  // The lock belongs to the image: it goes back into the cell it was taken from.
  pgpu::Surface* lock_surface = nullptr;
  pgpu::D3DLOCKED_RECT locked_rect{};
  bool locked = false;
  pgpu::RECT lock_cell{};
  // While a frame is the render target: the surface drawn into instead, and the cell it goes
  // back to when the target is left. Kept apart from the lock, so that locking the image while
  // it is the target loses neither.
  pgpu::Surface* target_surface = nullptr;
  pgpu::RECT target_cell{};

  Sprite();
  ~Sprite() { Release(); }
  Sprite(const Sprite&) = delete;
  Sprite& operator=(const Sprite&) = delete;

  // One frame (count 1: the whole file), or `count` frames of frame_width x frame_height
  // starting at cell `first`; texels equal to `colour_key` become transparent black.
  void DX9_LoadImage(const char* file, float frame_width, float frame_height, int first, int count,
                     std::uint32_t colour_key);
  // `frames` frames of width x height side by side, undefined until drawn into.
  void DX9_CreateImage(int width, int height, int frames);
  void DX9_DrawImage(int frame);
  // The rectangle of texture pixels left..right by top..bottom (ends exclusive), kept inside
  // the frame.
  void DX9_DrawImageRect(int left, int top, int right, int bottom, int frame);
  void UpdateRotation(float degrees);
  // The frame written to `file` as a BMP of the frame's size.
  void DX9_SaveImage(const char* file, int frame);

  // A frame as a pixel buffer (engine/sprite_buffer.cpp): locked for pixel access through a
  // copy read from the texture on the device, so that what was drawn into the image is what is
  // read; made the render target; loaded from a file. Pixels are frame-local; outside the
  // frame a read gives 0 and a write does nothing. An image without its texture (freed) reads
  // 0 and ignores the rest.
  void DX9_LockBuffer(int frame);
  void DX9_UnlockBuffer(int frame);
  std::uint32_t ReadPixel(int x, int y, int frame);
  void WritePixel(int x, int y, std::uint32_t pixel, int frame);
  void DX9_SetBuffer(int frame);
  void DX9_UnsetBuffer(int frame);
  void DX9_LoadBuffer(const char* file, int frame);

  // Frame k's cell of the texture. False when frames do not fit a row of the image (more
  // than one frame, each wider than the image).
  bool FrameCell(int frame, pgpu::RECT* cell) const;

  // Bounding tests at the stored positions; handles play no part.
  bool RectOverlap(int x, int y, int width, int height) const;
  bool ImagesOverlap(const Sprite& other) const;
  // Pixel tests at the stored positions: a texel of 0 is empty, any other value solid.
  bool CollideRect(int frame, int x, int y, int width, int height) const;
  bool Collide(const Sprite& other) const;
  // The frame checks of the pixel tests: `frame` must name one of the frames.
  void CheckCollideFrame(int frame) const;

  // Gives back the device objects; the record itself stays.
  void Release();

 private:
  // Screen columns and rows the image covers at its position, ends included.
  struct Span {
    std::int64_t left, top, right, bottom;
  };
  Span Bounds() const;
  // Level 0 of the texture as ARGB, row by row.
  struct Texels {
    std::vector<std::uint32_t> pixels;
    std::int64_t width = 0, height = 0;
    // The texel at (x, y) of a cell; 0 off the cell or off the texture.
    std::uint32_t At(const pgpu::RECT& cell, std::int64_t x, std::int64_t y) const;
  };
  // False when the device will not read the texture back.
  bool ReadTexels(Texels* out) const;
  // The screen pixels of `at` whose texels can be solid: those of the cell inside the texture.
  static Span SolidSpan(const Span& at, const pgpu::RECT& cell, const Texels& texels);
  void Draw(const pgpu::RECT& source, const char* function);
};

// Set by _pAutoMidHandle@4: loaded images get their handle in the middle of the frame.
extern std::uint8_t AutoMidHandleFlag;

}  // namespace pelm
