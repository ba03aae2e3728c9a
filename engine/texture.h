// The texture record: one or more device frames of one kind (2D, cube or volume) with the
// sampling state that decides how a frame is bound to a texture stage, the model loader's
// texture cache and the one stage binding every draw goes through.
#pragma once

#include <array>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/frame/live.h"
#include "engine/frame/shared.h"
#include "engine/math.h"
#include "platform/gpu/device.h"
#include "platform/gpu/types.h"

namespace pgpukit {
struct Image;
}

namespace pelm {

// Bits of TextureTransform::flags. A texture keeps the flags it was made with.
struct TextureFlags {
  enum : int {
    Default = 1,
    Alpha = 2,   // the stage's alpha is the texture's
    Masked = 4,  // colour key opaque black on load; alpha test when bound
    ClampU = 16,
    ClampV = 32,
    SphereMap = 64,       // coordinates from camera-space normals
    CubeMap = 128,        // created as a cube; bound with reflection-vector coordinates
    FloatFormat = 256,    // created as D3DFMT_R32F
    Volume = 512,         // loaded as a volume texture
    SecondUVSet = 65536,  // read by the model builder only
  };
};

// The colour operation of a stage: argument 1 the texture, argument 2 the previous stage.
struct TextureBlend {
  enum : int {
    None = 0,          // D3DTOP_SELECTARG2
    Alpha = 1,         // D3DTOP_BLENDTEXTUREALPHA
    Multiply = 2,      // D3DTOP_MODULATE
    Add = 3,           // D3DTOP_ADD
    Dot3 = 4,          // D3DTOP_DOTPRODUCT3
    Multiply2X = 5,    // D3DTOP_MODULATE2X
    CurrentAlpha = 6,  // D3DTOP_BLENDCURRENTALPHA
  };
};

// Engine filter codes (Render::TextureFilterMode, TextureTransform::filter).
struct TextureFilter {
  enum : int {
    Point = 0,
    Linear = 1,
    Anisotropic2 = 2,
    Anisotropic4 = 3,
    Anisotropic8 = 4,
    Anisotropic16 = 5,
    UseRenderMode = 6,  // a texture's filter: follow Render::TextureFilterMode
    NoFilter = 7,
  };
};

struct TextureTransform {
  // Defaults, then Update.
  TextureTransform();

  int coordinate_set = 0;  // D3DTSS_TEXCOORDINDEX: 0 first UV pair, 1 second
  int blend = TextureBlend::Multiply;
  float position_u = 0, position_v = 0;
  float scale_u = 1.0f, scale_v = 1.0f;
  float rotation = 0;  // degrees, about W
  int flags = TextureFlags::Default;
  Matrix4 matrix;  // built by Update
  // 0 while position, scale and rotation are exactly at their defaults.
  unsigned char has_transform = 0;
  int filter = TextureFilter::UseRenderMode;

  // Rebuilds matrix and has_transform from position, scale and rotation: inverse scale, then
  // rotation, then the offset in the third row (2D coordinates enter as (u, v, 1)).
  void Update();
  // Back to the defaults.
  void Reset() { *this = TextureTransform(); }
};

// Shared by its users: the host's handle while the texture is listed, the layers of surfaces,
// brushes and particle systems, shader and effect constants, the chosen texture buffer and
// the model loader's cache. Each holds a reference to every frame, so that a frame the
// cache and several textures share lives until the last of them lets go.
class Texture : public Live<Texture>, public Shared<Texture> {
 public:
  Texture() = default;
  // Lets go of the frames and of a lockable copy still held.
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  pgpu::Surface* lock_surface = nullptr;  // lockable copy of the frame being accessed
  pgpu::D3DLOCKED_RECT locked_rect{};     // pitch and bits of the last lock
  unsigned char locked = 0;
  // For a texture made from a file: the current directory, "\" and the file name as passed.
  std::string name;
  std::vector<pgpu::Texture*> frames;  // 2D frames, frame 0 first
  std::vector<pgpu::CubeTexture*> cube_frames;
  std::vector<pgpu::VolumeTexture*> volume_frames;
  TextureTransform transform;
  int cube_face = pgpu::D3DCUBEMAP_FACE_POSITIVE_Z;
  unsigned char cube = 0;
  unsigned char volume = 0;

  // One empty render-target frame (a cube with CubeMap, R32F with FloatFormat); owns it.
  // The fourth value is accepted and not used.
  void Create(int width, int height, int flags, int unused);
  // Width and height of level 0 of frame 0 of the texture's frame list; 0 without frames.
  unsigned Width() const;
  unsigned Height() const;
  // Releases this texture's reference to every frame of the three lists and forgets them.
  void Release();

  // The kind's list: cube when the cube flag is set, else volume, else 2D.
  int FrameCount() const;
  // Frame `index` of the kind's list; null when there is no such frame.
  pgpu::BaseTexture* Frame(int index) const;

  // A frame as a pixel buffer and render target; defined with the texture buffers.
  void SetCubeFace(int face);
  void Lock(int frame);
  void Unlock(int frame);
  std::uint32_t readPixel(int x, int y, int frame);
  void writePixel(int x, int y, std::uint32_t pixel, int frame);
  void SetRT(int frame);
  void UnsetRT(int ignored);
  pgpu::Surface* DX9_TextureBuffer(int frame);
  void Save(const char* file, int frame);
  void Load(const char* file, int frame);
};

// One of the eight texture slots of a surface or brush; slot i binds to stage i.
struct TextureLayer {
  int frame = 0;
  Ref<Texture> texture;
};

// One frame from an image file (a volume with the Volume flag, else 2D), named after the current
// directory and the file. With the cache (the model builder) the file is looked up under
// ModelDirectory and false means no image was found; every other failure is reported.
bool DX9_LoadTexture(Texture* texture, const char* file, int flags, bool use_cache);
// Frames cut left to right, top to bottom from a strip of cells, starting at cell `first`.
bool DX9_LoadAnimTexture(Texture* texture, const char* file, int flags, int frame_width,
                         int frame_height, int first, int count);

// Device textures from decoded images (32-bit pixels): a render-target 2D texture with every
// level of the image, and a managed volume; null when the device refuses.
pgpu::Texture* CreateTextureFromImage(const pgpukit::Image& image);
pgpu::VolumeTexture* CreateVolumeFromImage(const pgpukit::Image& image);
// What buffer loads read an image file into: a render-target texture of the file's size
// rounded up to powers of two, one level. Null when the file cannot be read.
pgpu::Texture* LoadBufferTexture(const char* file);

// The model loader's cache (the TextureCache map, engine/globals.h): one cached record per key
// holding its one frame, which the textures loaded through the cache share; a failed load is
// kept as a null entry and not retried.
//
// The key is the path actually loaded (ModelDirectory and the file) and the flags, so that
// models in different folders naming the same file get their own textures.
std::string TextureCacheFlagsSuffix(int flags);
std::string TextureCacheKey(const std::string& file, int flags);
pgpu::Texture* TextureCacheLoad(const std::string& file, int flags);
// Lets go of every cached texture and empties the cache (world clear with its textures flag);
// frames that loaded textures still hold live on with them.
void ClearTextureCache();

// Makes frame `frame` of `texture` the texture of `stage` with its whole sampling state, or
// resets the stage when texture is null. `no_transform` leaves the texture matrix off (shader
// samplers); sphere and cube coordinate generation apply regardless.
void BindTextureStage(int stage, Texture* texture, int frame, bool no_transform);

// Binds the eight layers of a surface to stages 0..7, as BindTextureStage does each.
void BindTextureLayers(const std::array<TextureLayer, 8>& layers);

// Sets the three filters of `sampler` (and the anisotropy where the code gives one) from an
// engine filter code; codes 6 and out of range set nothing.
void ApplyTextureFilter(int sampler, int code);

// The stored code of _pSetTextureFiltering@4 for a requested mode.
int TextureFilterModeFor(int mode);

}  // namespace pelm
