// The three pixel buffers the host addresses by code (the back buffer, one image frame, one
// texture frame), the render-target switch between them and their pixel access.
#pragma once

#include <cstdint>
#include <source_location>

#include "engine/texture.h"
#include "platform/gpu/types.h"

namespace pelm {

class Sprite;

// 0 the back buffer, 1 the chosen image frame, 2 the chosen texture frame; any other code
// means the kind of the current render target.
struct BufferCode {
  enum : int { Back = 0, Image = 1, Texture = 2 };
};

// A freed image is no buffer any more (ForgetImageBuffer). A chosen texture is held by the
// choice, since its record lives on after the host frees it for as long as anything draws
// with it.
struct ImageFrame {
  Sprite* image = nullptr;
  int frame = 0;
};
struct TextureFrame {
  Ref<Texture> texture;
  int frame = 0;
};

extern ImageFrame SelectedImageBuffer;
// Never destroyed, so that no texture is let go of while the process exits.
extern TextureFrame& SelectedTextureBuffer;
// The kind of the current render target and the frame it is.
extern int CurrentBuffer;
extern ImageFrame CurrentImageTarget;
extern TextureFrame& CurrentTextureTarget;

// An image about to be deleted stops being the chosen buffer and the render target's image.
void ForgetImageBuffer(const Sprite* image);

// The locked copy of the back buffer: filled between the back-buffer lock and unlock, empty
// otherwise so that no access uses a rectangle that is gone.
struct BackBufferLockState {
  pgpu::D3DLOCKED_RECT rect{};
  unsigned char locked = 0;
};
extern BackBufferLockState BackBufferLock;

// The buffer a pixel export's code names (the chosen one for any other code). Every buffer
// lives in the device: a call before graphics reports from the export that made it.
int ResolveBuffer(int code, const std::source_location& at = std::source_location::current());

// The pixel size of a kind's buffer; 0 x 0 when none is chosen.
void BufferSize(int kind, std::int64_t* width, std::int64_t* height);

// Back-buffer lock and unlock through BackBufferCopy.
void LockBackBuffer();
void UnlockBackBuffer();

// One pixel of a kind, in the managed way (the buffer locked on demand and left as found) or
// the fast way (the back buffer used only when the host locked it).
std::uint32_t ReadBufferPixel(int kind, int x, int y, bool fast);
void WriteBufferPixel(int kind, int x, int y, std::uint32_t pixel, bool fast);

// Leaves the current target and makes `kind` current.
void SetBuffer(int kind);

// `_pGetColor@8`: the pixel of the current render target; sets the 2D colour.
std::uint32_t CurrentTargetPixel(int x, int y);

}  // namespace pelm

namespace pelm {

// A copy reads the source pixel, then writes it; a managed copy with the back buffer on both
// sides locks it once.
void CopyBufferPixel(int source_x, int source_y, int source_kind, int dest_x, int dest_y, int dest_kind,
                     bool fast);
// w x h pixels from (sx, sy) to (dx, dy), clipped to both buffers, as if through a temporary
// (overlapping areas of one buffer copy cleanly); image and texture frames are locked once
// around the whole copy, the back buffer is used as the host locked it.
void CopyBufferRect(int sx, int sy, int w, int h, int dx, int dy, int source_kind, int dest_kind);

void LockBuffer(int kind);
void UnlockBuffer(int kind);
void SaveBuffer(int kind, const char* file);
void LoadBuffer(int kind, const char* file);

}  // namespace pelm

namespace pelm {

// The rectangle of image frame `frame` within the image's texture: the whole image below two
// frames, else cell first + frame of rows of (int) (image width / frame width) cells. False
// when not one frame fits across the image (the image module reports "Image is small for
// save this frame!").
bool ImageFrameRect(int image_width, int image_height, float frame_width, float frame_height, int frame_count,
                    int first_frame, int frame, pgpu::RECT* rect);

}  // namespace pelm
