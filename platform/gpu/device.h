// The graphics device: the Direct3D 9 object and device the engine is written against, over
// OpenGL 3.3 core with clip control. Objects are reference counted as Direct3D's are: creation
// and every Get... that returns an object give a reference the caller releases; bindings (a
// texture on a stage, the current target...) keep what they bind alive. Methods return the
// codes Direct3D 9 would, so each failure the engine reports can happen.
//
// Conventions are Direct3D's: depth 0..1, upper-left origin, row 0 at the top of every image,
// lock and target, pixel centres at integer coordinates, D3DCOLOR bytes B, G, R, A, clockwise
// front faces. All calls come from the thread that made the device.
//
// Making a device on a window (an SDL_Window made with SDL_WINDOW_OPENGL):
//   Direct3D* d3d = Direct3D::Create(D3D_SDK_VERSION);
//   D3DPRESENT_PARAMETERS pp{};  // BackBufferWidth/Height, BackBufferFormat, MultiSampleType,
//   pp.hDeviceWindow = window;   // EnableAutoDepthStencil, AutoDepthStencilFormat, ...
//   Device* device = nullptr;
//   d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device);
// Reading pixels back: device->ReadArgb(surface, &pixels) for any colour surface (the back
// buffer from GetBackBuffer, a target, a texture level), row 0 at the top.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/pipeline/pipeline.h"
#include "platform/gpu/state.h"

namespace pgpu {

class Device;
class Direct3D;
class Program;
struct FormatInfo;
struct DeviceImpl;

// Reference counts: public references (AddRef/Release) and the device's own bindings. An
// object dies when both reach zero; an object that belongs to another (a texture level's
// surface) counts on its owner.
class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  DWORD AddRef();
  DWORD Release();

 protected:
  Object() = default;
  virtual ~Object() = default;
  // Runs when the last public reference goes, before the object may die.
  virtual void OnLastRelease() {}
  // Runs when a public reference appears on an object that had none (device-owned ones).
  virtual void OnFirstRef() {}
  Object* owner_ = nullptr;

 private:
  friend class Device;
  friend struct DeviceImpl;
  void Bind();
  void Unbind();
  void DieIfUnused();

 protected:
  DWORD refs_ = 1;
  DWORD binds_ = 0;
};

// An object made by a device; it keeps the device alive while the caller holds it.
class Resource : public Object {
 public:
  Device* GetDevice() const { return device_; }

 protected:
  friend class Direct3D;
  friend class Device;
  friend class BaseTexture;
  explicit Resource(Device* device);
  ~Resource() override;
  void OnLastRelease() override;
  void OnFirstRef() override;
  // Turns a new object into one the device owns through a binding, with no public reference.
  void MakeDeviceOwned();
  Device* device_;
  bool holds_device_ = true;
};

class Surface;

class BaseTexture : public Resource {
 public:
  // Textures of every kind alive in the process, on any device.
  static std::size_t LiveCount();
  D3DRESOURCETYPE GetType() const;
  DWORD GetLevelCount() const { return static_cast<DWORD>(levels_); }
  TextureKind kind() const { return kind_; }
  D3DFORMAT format() const { return format_; }
  DWORD usage() const { return usage_; }

  friend class Device;
  friend class Surface;
  friend struct DeviceImpl;
  template <typename T>
  friend HRESULT MakeTextureOf(Device*, DeviceImpl&, TextureKind, DWORD, DWORD, DWORD, DWORD, DWORD, D3DFORMAT,
                               D3DPOOL, T**);

 protected:
  BaseTexture(Device* device, TextureKind kind, int width, int height, int depth, int levels,
              DWORD usage, D3DFORMAT format, D3DPOOL pool);
  ~BaseTexture() override;
  bool Allocate();  // GL storage, zeroed
  struct Level {
    int width, height, depth;
    std::vector<std::uint8_t> cpu;  // lockable textures keep their texels here
    bool locked = false;
    bool read_only = false;      // the lock changes nothing: no upload at unlock
    int dirty_top = 0, dirty_bottom = 0;  // rows the last lock covered (2D levels)
    Surface* surface = nullptr;  // made on first request
  };
  Level& level(int face, int index) { return levels_data_[static_cast<std::size_t>(face * levels_ + index)]; }
  bool Lockable() const;
  HRESULT LockLevel(int face, int index, const RECT* rect, D3DLOCKED_RECT* out, DWORD flags);
  HRESULT UnlockLevel(int face, int index);
  HRESULT LevelDesc(int index, D3DSURFACE_DESC* desc) const;
  HRESULT LevelSurface(int face, int index, Surface** out);
  void Upload(int face, int index, const std::uint8_t* pixels = nullptr);  // null: the level's copy
  unsigned FaceTarget(int face) const;

  TextureKind kind_;
  int width_, height_, depth_, levels_, faces_;
  DWORD usage_;
  D3DFORMAT format_;
  D3DPOOL pool_;
  const FormatInfo* info_;
  unsigned gl_target_ = 0;
  unsigned gl_name_ = 0;
  bool decoded_ = false;  // compressed texels held as ARGB in GL (no S3TC)
  std::vector<Level> levels_data_;
};

class Texture : public BaseTexture {
 public:
  HRESULT GetLevelDesc(DWORD level, D3DSURFACE_DESC* desc) const;
  HRESULT GetSurfaceLevel(DWORD level, Surface** surface);
  HRESULT LockRect(DWORD level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
  HRESULT UnlockRect(DWORD level);

 private:
  friend class Device;
  using BaseTexture::BaseTexture;
  template <typename T>
  friend HRESULT MakeTextureOf(Device*, DeviceImpl&, TextureKind, DWORD, DWORD, DWORD, DWORD, DWORD, D3DFORMAT,
                               D3DPOOL, T**);
};

class CubeTexture : public BaseTexture {
 public:
  HRESULT GetLevelDesc(DWORD level, D3DSURFACE_DESC* desc) const;
  HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, DWORD level, Surface** surface);
  HRESULT LockRect(D3DCUBEMAP_FACES face, DWORD level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
  HRESULT UnlockRect(D3DCUBEMAP_FACES face, DWORD level);

 private:
  friend class Device;
  using BaseTexture::BaseTexture;
  template <typename T>
  friend HRESULT MakeTextureOf(Device*, DeviceImpl&, TextureKind, DWORD, DWORD, DWORD, DWORD, DWORD, D3DFORMAT,
                               D3DPOOL, T**);
};

class VolumeTexture : public BaseTexture {
 public:
  HRESULT GetLevelDesc(DWORD level, D3DVOLUME_DESC* desc) const;
  // Boxes are left, top, front, right, bottom, back (exclusive ends); null = whole level.
  HRESULT LockBox(DWORD level, D3DLOCKED_BOX* locked, const int* box, DWORD flags);
  HRESULT UnlockBox(DWORD level);

 private:
  friend class Device;
  using BaseTexture::BaseTexture;
  template <typename T>
  friend HRESULT MakeTextureOf(Device*, DeviceImpl&, TextureKind, DWORD, DWORD, DWORD, DWORD, DWORD, D3DFORMAT,
                               D3DPOOL, T**);
};

// A 2D image: a texture level or cube face, a render target, a depth-stencil surface or the
// back buffer.
class Surface : public Resource {
 public:
  HRESULT GetDesc(D3DSURFACE_DESC* desc) const;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
  HRESULT UnlockRect();
  // The texture that holds this surface (a reference), or D3DERR_INVALIDCALL.
  HRESULT GetContainer(BaseTexture** texture);
  int width() const { return width_; }
  int height() const { return height_; }
  D3DFORMAT format() const { return format_; }
  int samples() const { return samples_; }
  DWORD usage() const { return usage_; }
  bool is_locked() const;

 private:
  friend class Device;
  friend class BaseTexture;
  friend struct DeviceImpl;
  Surface(Device* device, int width, int height, D3DFORMAT format, int samples, DWORD usage);
  ~Surface() override;
  void Attach(unsigned framebuffer_target, unsigned attachment) const;

  int width_, height_;
  D3DFORMAT format_;
  int samples_;
  DWORD usage_;
  const FormatInfo* info_ = nullptr;
  bool lockable_ = false;
  // A texture level (container set), or storage of its own.
  BaseTexture* container_ = nullptr;
  int face_ = 0, level_ = 0;
  unsigned gl_texture_ = 0;       // own single-sampled colour storage
  unsigned gl_renderbuffer_ = 0;  // own multisampled or depth storage
  std::vector<std::uint8_t> lock_copy_;
  bool locked_ = false;
  bool read_only_ = false;
  RECT lock_rect_{};
};

struct BufferBlock;
struct BufferContents;

class VertexBuffer : public Resource {
 public:
  // size 0 = to the end; a range past the end fails.
  HRESULT Lock(DWORD offset, DWORD size, void** data, DWORD flags);
  HRESULT Unlock();
  DWORD size() const { return size_; }
  // Tell contents apart without reading them: the serial is this buffer's own for the whole
  // process, and the write count grows with every lock that may write.
  std::uint64_t serial() const { return serial_; }
  std::uint64_t write_count() const { return write_count_; }
  // Asks for the record a draw reads next to this one (where its GL storage is), so that a
  // frame fetching a few entities ahead finds it in the cache.
  void PrefetchContents() const { __builtin_prefetch(contents_); }

 private:
  friend class Device;
  friend struct DeviceImpl;

 protected:
  VertexBuffer(Device* device, DWORD size, DWORD usage, DWORD fvf, D3DPOOL pool, unsigned target);
  ~VertexBuffer() override;
  DWORD size_, usage_, fvf_;
  D3DPOOL pool_;
  unsigned target_;
  std::uint64_t serial_;
  std::uint64_t write_count_ = 0;
  int lock_count_ = 0;
  DWORD dirty_begin_ = 0, dirty_end_ = 0;
  bool discard_ = false;
  // Never null. Static buffers get their GL storage when first drawn, small ones as a range
  // of a shared block, others a GL buffer of their own; buffers that are never drawn (copies
  // kept for skinning, collision-only geometry) hold none.
  BufferContents* contents_;
  const std::uint8_t* bytes() const;
  unsigned gl_name() const;
  DWORD gl_offset() const;
  BufferBlock* block() const;
  // Small and static: placed in shared blocks, and shares contents with identical buffers.
  bool Shared() const;
  // Storage in GL (the context is current); `align` is the stride the first draw reads at.
  bool Place(DWORD align);
  // Contents of its own before a write; after a whole write, identical contents found.
  void Unshare();
  void ShareIdentical();
  void DropContents();
  void OnUnlocked();

 public:
  // A GL vertex array reading this buffer through a declaration at an offset and stride, and
  // the index buffer (by serial) it holds, so that a draw finds its vertex input without a
  // lookup and binds the index buffer only when it changes.
  struct VertexArray {
    std::uint64_t declaration;
    DWORD offset, stride;
    unsigned vao;
    std::uint64_t elements;
  };

 private:
  std::vector<VertexArray> arrays_;  // usually one
  // The device's list of buffers holding vertex arrays, walked when a declaration goes.
  VertexBuffer* prev_with_arrays_ = nullptr;
  VertexBuffer* next_with_arrays_ = nullptr;
};

class IndexBuffer : public VertexBuffer {
 public:
  D3DFORMAT format() const { return format_; }

 private:
  friend class Device;
  friend struct DeviceImpl;
  IndexBuffer(Device* device, DWORD size, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  D3DFORMAT format_;
  // An upper bound of the indices held, to prove a draw stays inside its vertex buffer.
  std::uint32_t max_index_ = 0;
  friend class VertexBuffer;
};

class VertexDeclaration : public Resource {
 public:
  HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, unsigned* count) const;

 private:
  friend class Device;
  friend struct DeviceImpl;
  VertexDeclaration(Device* device, const D3DVERTEXELEMENT9* elements, std::size_t count, DWORD fvf);
  ~VertexDeclaration() override;
  std::vector<D3DVERTEXELEMENT9> elements_;  // without the end marker
  DWORD fvf_;
  std::uint32_t attribute_mask_ = 0;
  bool pretransformed_ = false;
  bool raw_blend_indices_ = false;  // BLENDINDICES as UBYTE4 (integers) rather than D3DCOLOR
  int vertex_bytes_ = 0;  // end of the last element in stream 0
  std::uint64_t serial_;
};

class Shader : public Resource {
 public:
  ProgramStage stage() const { return stage_; }

 private:
  friend class Device;
  friend struct DeviceImpl;
  Shader(Device* device, ProgramStage stage, Program* program);
  ~Shader() override;
  ProgramStage stage_;
  Program* program_;
};
using VertexShader = Shader;
using PixelShader = Shader;

// The Direct3D object: adapter caps, display mode, multisample checks and device creation.
// It works before any window exists.
class Direct3D : public Object {
 public:
  // Direct3DCreate9: null when the GL the device needs (3.3 core with clip control) is missing.
  static Direct3D* Create(DWORD sdk_version);

  HRESULT GetDeviceCaps(DWORD adapter, D3DDEVTYPE type, D3DCAPS9* caps) const;
  HRESULT GetAdapterDisplayMode(DWORD adapter, D3DDISPLAYMODE* mode) const;
  HRESULT CheckDeviceMultiSampleType(DWORD adapter, D3DDEVTYPE type, D3DFORMAT format, int windowed,
                                     DWORD multisample_type, DWORD* quality_levels) const;
  // The window is an SDL_Window* made with SDL_WINDOW_OPENGL: present->hDeviceWindow, or the
  // focus window when that is null.
  HRESULT CreateDevice(DWORD adapter, D3DDEVTYPE type, void* focus_window, DWORD flags,
                       D3DPRESENT_PARAMETERS* present, Device** device);

  // Test seams, for the whole process (the engine makes its own Direct3D object): the
  // largest texture the caps report and creation accepts (0, 0 = the real one), and whether
  // devices made from now on decode compressed textures themselves, as on a GL without S3TC.
  static void OverrideMaxTextureSize(DWORD width, DWORD height);
  static void OverrideCompressedUpload(bool decode_on_cpu);
  // Whether devices made from now on may draw frames straight into a window whose formats
  // equal the back buffer's (see Device::DrawsIntoWindow), instead of copying the back buffer
  // to it at Present. On unless PELM_DRAW_INTO_WINDOW=0 is in the environment.
  static void AllowDrawingIntoWindow(bool allow);

 private:
  Direct3D() = default;
  DWORD max_samples_ = 0;
  D3DDISPLAYMODE mode_{};
  D3DCAPS9 Caps() const;  // the adapter's, with the seams applied
};

class Device : public Object {
 public:
  // Resources.
  HRESULT CreateTexture(DWORD width, DWORD height, DWORD levels, DWORD usage, D3DFORMAT format,
                        D3DPOOL pool, Texture** texture, void* shared = nullptr);
  HRESULT CreateCubeTexture(DWORD edge, DWORD levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            CubeTexture** texture, void* shared = nullptr);
  HRESULT CreateVolumeTexture(DWORD width, DWORD height, DWORD depth, DWORD levels, DWORD usage,
                              D3DFORMAT format, D3DPOOL pool, VolumeTexture** texture, void* shared = nullptr);
  HRESULT CreateRenderTarget(DWORD width, DWORD height, D3DFORMAT format, DWORD multisample,
                             DWORD quality, int lockable, Surface** surface, void* shared = nullptr);
  HRESULT CreateDepthStencilSurface(DWORD width, DWORD height, D3DFORMAT format, DWORD multisample,
                                    DWORD quality, int discard, Surface** surface, void* shared = nullptr);
  // A lockable surface that is not a render target (GetRenderTargetData copies into it).
  HRESULT CreateOffscreenPlainSurface(DWORD width, DWORD height, D3DFORMAT format, D3DPOOL pool, Surface** surface,
                                      void* shared = nullptr);
  HRESULT CreateVertexBuffer(DWORD length, DWORD usage, DWORD fvf, D3DPOOL pool, VertexBuffer** buffer,
                             void* shared = nullptr);
  HRESULT CreateIndexBuffer(DWORD length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IndexBuffer** buffer,
                            void* shared = nullptr);
  HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, VertexDeclaration** declaration);
  // Programs are GLSL following the conventions of state.h; *log gets compiler messages.
  HRESULT CreateVertexShader(const char* glsl, VertexShader** shader, std::string* log = nullptr);
  HRESULT CreatePixelShader(const char* glsl, PixelShader** shader, std::string* log = nullptr);

  // Frame, targets, copies.
  HRESULT BeginScene();
  HRESULT EndScene();
  // Whether the back buffer's contents (and its depth surface's) are the window's now: frames
  // are then drawn straight into the window and Present only shows them. Anything that reads,
  // writes or copies those surfaces, or draws into one of them with another, moves the contents
  // back into them first.
  bool DrawsIntoWindow() const;
  HRESULT Present(const RECT* source = nullptr, const RECT* dest = nullptr, void* window = nullptr,
                  const void* dirty = nullptr);
  HRESULT Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil);
  HRESULT GetBackBuffer(DWORD swap_chain, DWORD index, D3DBACKBUFFER_TYPE type, Surface** surface);
  HRESULT SetRenderTarget(DWORD index, Surface* surface);
  HRESULT GetRenderTarget(DWORD index, Surface** surface);
  HRESULT SetDepthStencilSurface(Surface* surface);
  HRESULT GetDepthStencilSurface(Surface** surface);
  HRESULT StretchRect(Surface* source, const RECT* source_rect, Surface* dest, const RECT* dest_rect,
                      D3DTEXTUREFILTERTYPE filter);
  // Copies every level of a lockable (managed or system-memory) texture into a texture of the
  // same kind, format and size, render targets included: how loaders fill textures that
  // refuse locks.
  HRESULT UpdateTexture(BaseTexture* source, BaseTexture* dest);
  // Copies a render target into a lockable surface of its size and format.
  HRESULT GetRenderTargetData(Surface* target, Surface* dest);
  HRESULT SetViewport(const D3DVIEWPORT9* viewport);
  HRESULT GetViewport(D3DVIEWPORT9* viewport) const;
  HRESULT SetScissorRect(const RECT* rect);
  HRESULT GetScissorRect(RECT* rect) const;
  // Reads a surface (the back buffer, a target, a texture level...) as ARGB, row 0 at the top;
  // multisampled surfaces are resolved.
  HRESULT ReadArgb(Surface* surface, std::vector<std::uint32_t>* pixels);
  // The same in the surface's own format (R32F as floats, A1R5G5B5 as 16-bit words...),
  // rows of *pitch bytes.
  HRESULT ReadRaw(Surface* surface, std::vector<std::uint8_t>* bytes, int* pitch);

  // States.
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) const;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
  // Changes whenever the texture, a texture-stage state or a sampler state of the stage
  // changes value, and never takes a value it had before (on any device): a caller that
  // remembers it can tell that a stage is still as it left it.
  std::uint64_t StageSerial(DWORD stage) const;
  // Changes whenever any stage's serial does.
  std::uint64_t StagesSerial() const;
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) const;
  HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);
  HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) const;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix);
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) const;
  HRESULT SetLight(DWORD index, const D3DLIGHT9* light);
  HRESULT GetLight(DWORD index, D3DLIGHT9* light) const;
  HRESULT LightEnable(DWORD index, int enable);
  HRESULT GetLightEnable(DWORD index, int* enable) const;
  HRESULT SetMaterial(const D3DMATERIAL9* material);
  HRESULT GetMaterial(D3DMATERIAL9* material) const;
  HRESULT SetClipPlane(DWORD index, const float* plane);
  HRESULT GetClipPlane(DWORD index, float* plane) const;
  HRESULT SetVertexShaderConstantF(DWORD start, const float* data, DWORD count);
  HRESULT SetPixelShaderConstantF(DWORD start, const float* data, DWORD count);
  HRESULT GetVertexShaderConstantF(DWORD start, float* data, DWORD count) const;
  HRESULT GetPixelShaderConstantF(DWORD start, float* data, DWORD count) const;
  HRESULT SetTexture(DWORD stage, BaseTexture* texture);
  HRESULT GetTexture(DWORD stage, BaseTexture** texture);
  HRESULT SetVertexShader(VertexShader* shader);
  HRESULT SetPixelShader(PixelShader* shader);
  HRESULT GetVertexShader(VertexShader** shader);
  HRESULT GetPixelShader(PixelShader** shader);

  // Vertex input and draws.
  HRESULT SetStreamSource(DWORD stream, VertexBuffer* buffer, DWORD offset, DWORD stride);
  HRESULT SetIndices(IndexBuffer* buffer);
  HRESULT SetVertexDeclaration(VertexDeclaration* declaration);
  HRESULT GetVertexDeclaration(VertexDeclaration** declaration);
  HRESULT SetFVF(DWORD fvf);
  HRESULT GetFVF(DWORD* fvf) const;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, DWORD start_vertex, DWORD primitive_count);
  // An indexed draw after one that left GL as it needs it (the same states, programs, vertex
  // array and element buffer; only the world matrix, the stream's place and the range moved)
  // is held back with its own matrices and sent with the others by whatever runs the pending
  // draw, below: the driver then runs its draw path back to back.
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, std::int32_t base_vertex, DWORD min_index,
                               DWORD vertex_count, DWORD start_index, DWORD primitive_count);
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, DWORD primitive_count, const void* vertices, DWORD stride);
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, DWORD min_index, DWORD vertex_count,
                                 DWORD primitive_count, const void* indices, D3DFORMAT index_format,
                                 const void* vertices, DWORD stride);

  HRESULT GetDeviceCaps(D3DCAPS9* caps) const;
  HRESULT GetDirect3D(Direct3D** direct3d);
  const DeviceState& state() const;

  // Makes the device's GL context current on this thread (a no-op when it is).
  void MakeCurrent();

  // Drawing held back to be sent later: a client's (2D quads, as one draw) or the device's own
  // indexed draws. Anything that could change what that drawing shows, or that must see it
  // done — a state changing value, a draw, a clear, a target or viewport change, a new stream
  // 0 (the 2D quads leave it unset; the device's own draws keep their streams), a texture lock
  // or upload, a buffer write or release, a read-back, Present — runs it first. One holder at a
  // time (a new holder runs the one before); it is forgotten before it runs, so the work may
  // use the device freely and holds again if it wants to.
  using PendingDraw = void (*)(void* owner);
  void SetPendingDraw(PendingDraw draw, void* owner) {
    // A new holder lets the one before it draw first.
    if (draw && pending_draw_ && (pending_draw_ != draw || pending_owner_ != owner)) FlushPendingDraw();
    pending_draw_ = draw;
    pending_owner_ = owner;
  }
  void FlushPendingDraw() {
    if (pending_draw_ == nullptr) [[likely]] return;
    const PendingDraw draw = pending_draw_;
    pending_draw_ = nullptr;
    draw(pending_owner_);
  }
  bool HasPendingDraw() const { return pending_draw_ != nullptr; }

  // What the shared blocks of small static buffers hold, vertices and indices together.
  struct SharedBufferFigures {
    DWORD blocks;
    std::uint64_t reserved_bytes, used_bytes;
  };
  SharedBufferFigures SharedBuffers() const;

 private:
  friend class Direct3D;
  friend class Object;
  friend class Resource;
  friend class BaseTexture;
  friend class Surface;
  friend class VertexBuffer;
  friend class VertexDeclaration;
  friend class Shader;
  friend struct DeviceImpl;
  Device();
  ~Device() override;
  void OnLastRelease() override;
  std::unique_ptr<DeviceImpl> impl_;
  PendingDraw pending_draw_ = nullptr;
  void* pending_owner_ = nullptr;
};

}  // namespace pgpu
