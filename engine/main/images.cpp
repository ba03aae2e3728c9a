// 2D images: loading and creating, handles, rotation and scale, drawing and tiling, and the
// overlap and pixel collision tests.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/context.h"
#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/pixel_buffer.h"
#include "engine/render.h"
#include "engine/sprite.h"
#include "pelm3d.h"
#include "platform/gpukit/math.h"

using namespace pelm;

namespace {

constexpr const char* kNoImage = "Image does not exists!";
constexpr std::uint32_t kColourKey = 0xFF000000u;

void MidHandleOf(Sprite* image) {
  image->handle_x = static_cast<float>(static_cast<int>(image->frame_width) / 2);
  image->handle_y = static_cast<float>(static_cast<int>(image->frame_height) / 2);
}

PHandle LoadedImage(const char* file, float frame_width, float frame_height, int first, int count) {
  auto* image = new Sprite;
  image->DX9_LoadImage(file, frame_width, frame_height, first, count, kColourKey);
  if (AutoMidHandleFlag) MidHandleOf(image);
  ImageList.Add(image);
  return HandleOf(image);
}

void Place(Sprite* image, int x, int y) {
  image->position_x = static_cast<float>(x);
  image->position_y = static_cast<float>(y);
  image->placed_x = x;
  image->placed_y = y;
}

// start + length, held to the integers: a rectangle reaching past them reaches their end.
int End(int start, int length) {
  return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{start} + length, INT32_MIN, INT32_MAX));
}

// The first of the tiles start, start + step, ... (step > 0) whose drawn frame can reach
// pixel 0 of the screen, given how far right of its position a tile's frame reaches. Tiles
// wholly left of the screen are skipped rather than drawn one by one, so a start far out
// costs nothing. None (the screen's end) when the reach is not a number.
std::int64_t FirstReachingTile(std::int64_t start, std::int64_t step, float reach, std::int64_t screen_end) {
  if (!std::isfinite(reach)) return screen_end;
  const double gap = -1.0 - static_cast<double>(reach) - static_cast<double>(start);
  if (gap <= 0) return start;
  const double skipped = std::floor(gap / static_cast<double>(step));
  if (skipped * static_cast<double>(step) > static_cast<double>(screen_end) - static_cast<double>(start))
    return screen_end;
  return start + static_cast<std::int64_t>(skipped) * step;
}

// How far right of and below its position a drawn frame reaches: its corners about the
// handle through the image's scale and rotation.
void TileReach(const Sprite& image, float w, float h, float* right, float* bottom) {
  pgpu::D3DMATRIX turn;
  pgpukit::MatrixMultiply(&turn, &image.scale_matrix, &image.rotation_matrix);
  *right = -INFINITY, *bottom = -INFINITY;
  for (float cx : {-image.handle_x, w - image.handle_x})
    for (float cy : {-image.handle_y, h - image.handle_y}) {
      *right = std::max(*right, cx * turn.m[0][0] + cy * turn.m[1][0]);
      *bottom = std::max(*bottom, cx * turn.m[0][1] + cy * turn.m[1][1]);
    }
}

}  // namespace

extern "C" {

PELM_API PHandle pLoadImage(const char* file) {
  NeedGraphics();
  return LoadedImage(file, 0.0f, 0.0f, 0, 1);
}

PELM_API PHandle pLoadAnimImage(const char* file, int frame_width, int frame_height, int first_frame,
                                int frame_count) {
  NeedGraphics();
  return LoadedImage(file, static_cast<float>(frame_width), static_cast<float>(frame_height), first_frame,
                     frame_count);
}

PELM_API PHandle pCreateImage(int width, int height, int frames) {
  NeedGraphics();
  auto* image = new Sprite;
  image->DX9_CreateImage(width, height, frames);
  ImageList.Add(image);
  return HandleOf(image);
}

PELM_API void pFreeImage(PHandle handle) {
  Sprite* image = NeedListed<Sprite>(handle, ImageList, kNoImage);
  ImageList.Remove(image);
  image->Release();
  // Nothing but the buffer choice points at an image, and the handle is dead from here on.
  ForgetImageBuffer(image);
  delete image;
}

PELM_API int pAutoMidHandle(int flag) {
  flag = Flag(flag);
  AutoMidHandleFlag = static_cast<std::uint8_t>(flag);
  return flag;
}

PELM_API void pScaleImage(PHandle handle, float x_scale, float y_scale) {
  Sprite* image = Need<Sprite>(handle, kNoImage);
  pgpukit::MatrixScaling(&image->scale_matrix, x_scale, y_scale, 1.0f);
}

PELM_API void pRotateImage(PHandle handle, float angle) { Need<Sprite>(handle, kNoImage)->UpdateRotation(angle); }

PELM_API int pImageWidth(PHandle handle) { return static_cast<int>(Need<Sprite>(handle, kNoImage)->frame_width); }

PELM_API int pImageHeight(PHandle handle) { return static_cast<int>(Need<Sprite>(handle, kNoImage)->frame_height); }

PELM_API int pImageXHandle(PHandle handle) { return static_cast<int>(Need<Sprite>(handle, kNoImage)->handle_x); }

PELM_API int pImageYHandle(PHandle handle) { return static_cast<int>(Need<Sprite>(handle, kNoImage)->handle_y); }

PELM_API void pHandleImage(PHandle handle, int x, int y) {
  Sprite* image = Need<Sprite>(handle, kNoImage);
  image->handle_x = static_cast<float>(x);
  image->handle_y = static_cast<float>(y);
}

PELM_API void pMidHandle(PHandle handle) { MidHandleOf(Need<Sprite>(handle, kNoImage)); }

PELM_API void pDrawImage(PHandle handle, int x, int y, int frame) {
  Sprite* image = Need<Sprite>(handle, kNoImage);
  Place(image, x, y);
  image->DX9_DrawImage(frame);
}

PELM_API void pDrawImageRect(PHandle handle, int x, int y, int rect_x, int rect_y, int rect_width, int rect_height,
                             int frame) {
  Sprite* image = Need<Sprite>(handle, kNoImage);
  Place(image, x, y);
  image->DX9_DrawImageRect(rect_x, rect_y, End(rect_x, rect_width), End(rect_y, rect_height), frame);
}

PELM_API void pTileImage(PHandle handle, int x, int y, int frame) {
  Sprite* image = Need<Sprite>(handle, kNoImage);
  const std::int64_t w = static_cast<int>(image->frame_width), h = static_cast<int>(image->frame_height);
  // A frame under a pixel would never leave the screen.
  if (w < 1 || h < 1) return;
  float right = 0, bottom = 0;
  TileReach(*image, static_cast<float>(w), static_cast<float>(h), &right, &bottom);
  const std::int64_t width = RenderInstance.width, height = RenderInstance.height;
  for (std::int64_t row_y = FirstReachingTile(y, h, bottom, height); row_y < height; row_y += h)
    for (std::int64_t column_x = FirstReachingTile(x, w, right, width); column_x < width; column_x += w) {
      Place(image, static_cast<int>(column_x), static_cast<int>(row_y));
      image->DX9_DrawImage(frame);
    }
}

PELM_API void pSaveImage(PHandle handle, const char* file, int frame) {
  Need<Sprite>(handle, kNoImage)->DX9_SaveImage(file, frame);
}

PELM_API int pImageRectOverlap(PHandle handle, int x, int y, int rect_x, int rect_y, int rect_width,
                               int rect_height) {
  Sprite* image = Need<Sprite>(handle, kNoImage);
  Place(image, x, y);
  return image->RectOverlap(rect_x, rect_y, rect_width, rect_height) ? 1 : 0;
}

PELM_API int pImagesOverlap(PHandle handle1, int x1, int y1, PHandle handle2, int x2, int y2) {
  Sprite* first = Need<Sprite>(handle1, "First image does not exists!");
  Sprite* second = Need<Sprite>(handle2, "Second image does not exists!");
  Place(first, x1, y1);
  Place(second, x2, y2);
  return first->ImagesOverlap(*second) ? 1 : 0;
}

PELM_API int pImageRectCollide(PHandle handle, int x, int y, int frame, int rect_x, int rect_y, int rect_width,
                               int rect_height) {
  Sprite* image = Need<Sprite>(handle, kNoImage);
  Place(image, x, y);
  image->current_frame = frame;
  image->CheckCollideFrame(frame);
  return image->CollideRect(frame, rect_x, rect_y, rect_width, rect_height) ? 1 : 0;
}

PELM_API int pImagesCollide(PHandle handle1, int x1, int y1, int frame1, PHandle handle2, int x2, int y2,
                            int frame2) {
  Sprite* first = Need<Sprite>(handle1, "First image does not exists!");
  Sprite* second = Need<Sprite>(handle2, "Second image does not exists!");
  Place(first, x1, y1);
  first->current_frame = frame1;
  first->CheckCollideFrame(frame1);
  Place(second, x2, y2);
  second->current_frame = frame2;
  second->CheckCollideFrame(frame2);
  return first->Collide(*second) ? 1 : 0;
}

}  // extern "C"
