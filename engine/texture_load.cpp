// Textures from image files: single images (directly or through the model loader's cache),
// volumes and strips of animation cells. The image module decodes files into CPU images; the
// device textures here are render targets (so that the buffer and render-to-texture code can
// draw into them), which cannot be locked, so each level travels through a lockable staging
// surface and a device copy.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/context.h"
#include "engine/frame/report.h"
#include "engine/globals.h"
#include "engine/texture.h"
#include "platform/files/files.h"
#include "platform/gpukit/image.h"

namespace pelm {

using namespace pgpu;

namespace {

constexpr D3DCOLOR kMaskKey = 0xFF000000;

D3DCOLOR ColourKeyFor(int flags) { return (flags & TextureFlags::Masked) ? kMaskKey : 0; }

// What the name of a texture made from a file shows: the current directory (of whatever
// length), "\" and the file.
std::string NameFor(const char* file) { return pfiles::CurrentDirectory() + "\\" + file; }

// A file as the host names it (either separator, any case of a name written on Windows),
// turned into the path of the file that is there.
std::string HostPath(const std::string& file) { return pfiles::ResolvePath(file); }

D3DCAPS9 DeviceCaps() {
  D3DCAPS9 caps{};
  Device->GetDeviceCaps(&caps);
  return caps;
}

// Loading options shared by every 2D load: the device's size limits, the colour key, and
// 32-bit pixels (a render-target texture cannot hold compressed blocks, so DDS files are
// decoded like every other format).
pgpukit::LoadOptions OptionsFor(int flags) {
  const D3DCAPS9 caps = DeviceCaps();
  pgpukit::LoadOptions options;
  options.Format = D3DFMT_A8R8G8B8;
  options.ColorKey = ColourKeyFor(flags);
  options.MaxWidth = caps.MaxTextureWidth;
  options.MaxHeight = caps.MaxTextureHeight;
  return options;
}

void CopyRows(const pgpukit::ImageSurface& from, std::uint8_t* to, std::int32_t pitch) {
  const std::size_t row_bytes = static_cast<std::size_t>(from.Width) * 4;
  for (std::uint32_t y = 0; y < from.Height; ++y)
    std::memcpy(to + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch),
                from.Bytes.data() + static_cast<std::size_t>(y) * from.RowPitch, row_bytes);
}

// Writes one image level into a texture level through a lockable staging target.
bool UploadLevel(const pgpukit::ImageSurface& level, pgpu::Texture* texture, DWORD index) {
  Surface* staging = nullptr;
  if (Failed(Device->CreateRenderTarget(level.Width, level.Height, D3DFMT_A8R8G8B8,
                                        D3DMULTISAMPLE_NONE, 0, 1, &staging)))
    return false;
  bool ok = false;
  D3DLOCKED_RECT locked{};
  if (!Failed(staging->LockRect(&locked, nullptr, 0))) {
    CopyRows(level, static_cast<std::uint8_t*>(locked.pBits), locked.Pitch);
    staging->UnlockRect();
    Surface* target = nullptr;
    if (!Failed(texture->GetSurfaceLevel(index, &target))) {
      ok = !Failed(Device->StretchRect(staging, nullptr, target, nullptr, D3DTEXF_NONE));
      target->Release();
    }
  }
  staging->Release();
  return ok;
}

}  // namespace

// A render-target texture holding every level of a decoded 2D image; null on failure.
pgpu::Texture* CreateTextureFromImage(const pgpukit::Image& image) {
  pgpu::Texture* texture = nullptr;
  if (image.Format != D3DFMT_A8R8G8B8 || image.Levels == 0 ||
      Failed(Device->CreateTexture(image.Width, image.Height, image.Levels, D3DUSAGE_RENDERTARGET,
                                   D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture)))
    return nullptr;
  for (DWORD i = 0; i < image.Levels; ++i)
    if (!UploadLevel(image.Surface(0, i), texture, i)) {
      texture->Release();
      return nullptr;
    }
  return texture;
}

// A managed volume texture holding level 0 of a decoded volume image; null on failure.
pgpu::VolumeTexture* CreateVolumeFromImage(const pgpukit::Image& image) {
  VolumeTexture* volume = nullptr;
  if (image.Format != D3DFMT_A8R8G8B8 || image.Levels == 0 ||
      Failed(Device->CreateVolumeTexture(image.Width, image.Height, image.Depth, 1, 0,
                                         D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &volume)))
    return nullptr;
  const pgpukit::ImageSurface& level = image.Surface(0, 0);
  D3DLOCKED_BOX box{};
  if (Failed(volume->LockBox(0, &box, nullptr, 0))) {
    volume->Release();
    return nullptr;
  }
  const std::size_t row_bytes = static_cast<std::size_t>(level.Width) * 4;
  auto* to = static_cast<std::uint8_t*>(box.pBits);
  for (std::uint32_t z = 0; z < level.Depth; ++z)
    for (std::uint32_t y = 0; y < level.Height; ++y)
      std::memcpy(to + static_cast<std::size_t>(z) * static_cast<std::size_t>(box.SlicePitch) +
                      static_cast<std::size_t>(y) * static_cast<std::size_t>(box.RowPitch),
                  level.Bytes.data() + static_cast<std::size_t>(z) * level.SlicePitch +
                      static_cast<std::size_t>(y) * level.RowPitch,
                  row_bytes);
  volume->UnlockBox(0);
  return volume;
}

pgpu::Texture* LoadBufferTexture(const char* file) {
  if (file == nullptr) return nullptr;
  pgpukit::LoadOptions options;
  options.MipLevels = 1;
  pgpukit::Image image;
  if (Failed(pgpukit::LoadTextureFromFile(HostPath(file).c_str(), options, &image))) return nullptr;
  return CreateTextureFromImage(image);
}

namespace {

// A file loaded with the options of a direct or cached 2D load (full mip chain, sizes rounded
// up to powers of two); null when the file gives no image.
pgpu::Texture* LoadTextureFile(const char* path, int flags) {
  pgpukit::Image image;
  if (Failed(pgpukit::LoadTextureFromFile(HostPath(path).c_str(), OptionsFor(flags), &image)))
    return nullptr;
  return CreateTextureFromImage(image);
}

// Cell n of a strip with per_row cells a row, left to right, top to bottom (signed division,
// as the host's cell numbers may be negative). A cell whose corners a rectangle cannot hold
// comes back inverted, which the copy refuses like any other cell outside the image.
RECT CellRect(std::int64_t n, int per_row, std::int64_t width, std::int64_t height) {
  const std::int64_t left = (n % per_row) * width, top = (n / per_row) * height;
  if (left < INT32_MIN || top < INT32_MIN || left + width > INT32_MAX || top + height > INT32_MAX)
    return RECT{0, 0, -1, -1};
  return RECT{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
              static_cast<std::int32_t>(left + width), static_cast<std::int32_t>(top + height)};
}

}  // namespace

std::string TextureCacheFlagsSuffix(int flags) {
  char text[16];
  std::snprintf(text, sizeof text, "@%i", flags);
  return text;
}

std::string TextureCacheKey(const std::string& file, int flags) {
  return ModelDirectory + file + TextureCacheFlagsSuffix(flags);
}

pgpu::Texture* TextureCacheLoad(const std::string& file, int flags) {
  const std::string path = ModelDirectory + file;
  auto [entry, inserted] = TextureCache->try_emplace(TextureCacheKey(file, flags), nullptr);
  if (inserted) {
    // A file that cannot be loaded keeps its empty entry, so it is not tried again.
    if (pgpu::Texture* frame = LoadTextureFile(path.c_str(), flags)) {
      auto* record = new Texture();
      record->frames.push_back(frame);
      record->transform.flags = flags;
      record->Retain();  // the cache's own reference
      entry->second = record;
    }
  }
  return entry->second ? entry->second->frames.front() : nullptr;
}

void ClearTextureCache() {
  for (auto& [key, record] : *TextureCache)
    if (record) record->Drop();
  TextureCache->clear();
}

bool DX9_LoadTexture(Texture* texture, const char* file, int flags, bool use_cache) {
  texture->name = NameFor(file);
  if (flags & TextureFlags::Volume) {
    pgpukit::LoadOptions options;
    options.MipLevels = 1;
    options.Format = D3DFMT_A8R8G8B8;
    options.ColorKey = ColourKeyFor(flags);
    pgpukit::Image image;
    VolumeTexture* volume = nullptr;
    if (!Failed(pgpukit::LoadVolumeTextureFromFile(HostPath(file).c_str(), options, &image)))
      volume = CreateVolumeFromImage(image);
    Check(volume != nullptr, "Can't load volume texture from file!");
    texture->volume_frames.push_back(volume);
    texture->volume = 1;
  } else {
    pgpu::Texture* frame = nullptr;
    if (use_cache) {
      frame = TextureCacheLoad(file, flags);
      if (!frame) return false;
      frame->AddRef();  // shared with the cache and every other load of the file
    } else {
      frame = LoadTextureFile(file, flags);
      Check(frame != nullptr, "Can't load texture from file!");
    }
    texture->frames.push_back(frame);
  }
  texture->transform.Reset();
  texture->transform.flags = flags;
  return true;
}

bool DX9_LoadAnimTexture(Texture* texture, const char* file, int flags, int frame_width,
                         int frame_height, int first, int count) {
  Check(!(flags & TextureFlags::Volume), "You can't load animated volume textures!");
  Check(!(flags & TextureFlags::CubeMap), "You can't load cubic textures!");
  texture->name = NameFor(file);
  float scale_x = 1.0f, scale_y = 1.0f;

  pgpukit::D3DXIMAGE_INFO info;
  const std::string path = HostPath(file);
  Check(!Failed(pgpukit::GetImageInfoFromFile(path.c_str(), &info)),
        "Can't load texture info from file!");
  const D3DCAPS9 caps = DeviceCaps();
  const DWORD max_w = caps.MaxTextureWidth, max_h = caps.MaxTextureHeight;
  DWORD w = info.Width, h = info.Height;
  if (w > max_w) {
    scale_x = static_cast<float>(max_w) / static_cast<float>(w);
    w = max_w;
  }
  if (h > max_h) {
    scale_y = static_cast<float>(max_h) / static_cast<float>(h);
    h = max_h;
  }
  if (static_cast<DWORD>(frame_width) > max_w || static_cast<DWORD>(frame_height) > max_h) {
    char text[160];
    std::snprintf(
        text, sizeof text,
        "Can't create anim texture - frame size is %ix%i,\nbut device support only %ix%i textures",
        frame_width, frame_height, static_cast<int>(max_w), static_cast<int>(max_h));
    Fail(text);
  }

  pgpukit::LoadOptions options = OptionsFor(flags);
  options.Width = w;
  options.Height = h;
  options.MipLevels = 1;
  pgpukit::Image image;
  pgpu::Texture* strip = nullptr;
  if (!Failed(pgpukit::LoadTextureFromFile(path.c_str(), options, &image)))
    strip = CreateTextureFromImage(image);
  Check(strip != nullptr, "Can't load texture from file!");
  Surface* strip_surface = nullptr;
  Check(!Failed(strip->GetSurfaceLevel(0, &strip_surface)), "Can't get surface level!");

  for (int i = 0; i < count; ++i) {
    pgpu::Texture* frame = nullptr;
    Check(!Failed(Device->CreateTexture(static_cast<DWORD>(frame_width),
                                        static_cast<DWORD>(frame_height), 1, D3DUSAGE_RENDERTARGET,
                                        D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &frame)),
          "Can't create texture!");
    Surface* frame_surface = nullptr;
    Check(!Failed(frame->GetSurfaceLevel(0, &frame_surface)), "Can't get surface level!");
    const int per_row =
        static_cast<int>(static_cast<float>(w) / (static_cast<float>(frame_width) * scale_x));
    Check(per_row != 0, "Texture too small!");
    const std::int64_t cell_w =
        static_cast<std::int64_t>(static_cast<float>(frame_width) * scale_x);
    const std::int64_t cell_h =
        static_cast<std::int64_t>(static_cast<float>(frame_height) * scale_y);
    const RECT cell = CellRect(static_cast<std::int64_t>(first) + i, per_row, cell_w, cell_h);
    Check(!Failed(Device->StretchRect(strip_surface, &cell, frame_surface, nullptr, D3DTEXF_NONE)),
          "Can't copy texture data!");
    frame_surface->Release();
    texture->frames.push_back(frame);
  }
  strip_surface->Release();
  strip->Release();
  texture->transform.Reset();
  texture->transform.flags = flags;
  return true;
}

}  // namespace pelm
