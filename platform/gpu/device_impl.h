// The device's private side, shared by its implementation files: the GL context, the state
// block, the bindings and the GL objects and caches behind them.
#pragma once

#include <SDL.h>
#include <epoxy/gl.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/gpu/buffer_arena.h"
#include "platform/gpu/device.h"
#include "platform/gpu/formats.h"
#include "platform/gpu/pipeline/pipeline.h"

namespace pgpu {

// Groups of render states applied together.
enum DirtyBit : std::uint32_t {
  kDirtyBlend = 1u << 0,
  kDirtyDepth = 1u << 1,
  kDirtyRaster = 1u << 2,  // cull, fill, depth bias
  kDirtyColorMask = 1u << 3,
  kDirtyScissor = 1u << 4,
  kDirtyStencil = 1u << 5,
  kDirtyMultisample = 1u << 6,
  kDirtyViewport = 1u << 7,
  kDirtyFramebuffer = 1u << 9,
  kDirtyMisc = 1u << 10,  // dither
  kDirtyAll = 0xFFFFFFFFu,
};

std::uint64_t NextSerial();

struct DeviceImpl {
  Device* self = nullptr;
  Direct3D* direct3d = nullptr;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  D3DCAPS9 caps{};
  D3DPRESENT_PARAMETERS present{};
  std::unique_ptr<Pipeline> pipeline;
  bool has_anisotropy = false;
  bool has_s3tc = false;
  bool float_viewport = false;  // fractional viewport origins (GL 4.1 viewport arrays)

  DeviceState state;
  std::vector<D3DLIGHTSLOT> lights;
  RECT scissor{};
  bool in_scene = false;

  // The back buffer and its depth surface may live in the window itself: the frame is then
  // drawn there, Present only swaps, and the window's rows count from its bottom. Their
  // contents move into the surfaces (a turned-over blit) when anything else needs them.
  bool window_capable = false;   // the window's formats and behaviour equal the surfaces'
  bool in_window = false;        // their contents are the window's now
  bool facing_window = false;    // GL draws into the window, rows counted from its bottom
  bool surfaces_initial = true;  // they still hold what they were made with: colour 0, depth 1, stencil 0
  std::uint64_t presents = 0;
  std::int64_t surfaces_needed = -2;  // the last frame (by presents) that needed the surfaces
  // Called with a surface about to be read, written or copied other than by drawing into it.
  void NeedSurface(const Surface* surface) {
    if (surface && (surface == back_buffer || surface == auto_depth)) NeedBackBufferSurfaces();
  }
  void NeedBackBufferSurfaces();
  bool MayDrawToWindow() const;
  void MoveToWindow();
  void MoveToSurfaces();
  void FaceWindow(bool facing);
  static void BlitWindow(GLuint framebuffer, GLenum side, Surface* back, Surface* depth);
  void SetUpWindowDrawing();

  // Bindings (each holds a bind count on its object).
  BaseTexture* textures[kSamplerCount]{};
  Surface* target = nullptr;
  Surface* depth = nullptr;
  Surface* back_buffer = nullptr;
  Surface* auto_depth = nullptr;
  VertexBuffer* stream = nullptr;
  DWORD stream_offset = 0;
  DWORD stream_stride = 0;
  IndexBuffer* indices = nullptr;
  VertexDeclaration* declaration = nullptr;
  DWORD fvf = 0;
  VertexDeclaration* fvf_declaration = nullptr;  // the device's declaration of `fvf`
  Shader* vertex_shader = nullptr;
  Shader* pixel_shader = nullptr;
  std::unordered_map<DWORD, VertexDeclaration*> fvf_declarations;

  // GL objects of the device itself.
  GLuint framebuffer = 0;        // the current target and depth surface
  GLuint blit_read = 0;          // copies between surfaces
  GLuint blit_draw = 0;
  GLuint samplers[kSamplerCount]{};
  GLuint resolve_texture = 0;    // single-sampled twin of a multisampled surface
  int resolve_width = 0, resolve_height = 0;
  GLenum resolve_format = 0;
  GLuint copy_texture = 0;       // a source rectangle on its way into a multisampled target
  int copy_width = 0, copy_height = 0;
  GLenum copy_format = 0;
  GLuint copy_program = 0, copy_sampler = 0, copy_vao = 0;
  GLint copy_rect_location = -1;
  GLuint stream_vertices = 0;    // user-memory draws stream through these
  GLsizeiptr stream_vertices_size = 0, stream_vertices_used = 0;
  GLuint stream_indices = 0;
  GLsizeiptr stream_indices_size = 0, stream_indices_used = 0;
  std::uint64_t stream_indices_serial = 0;
  // Vertex arrays over the user-memory stream, by declaration and stride.
  std::vector<VertexBuffer::VertexArray> stream_arrays;
  VertexBuffer* buffers_with_arrays = nullptr;  // head of their list
  // Indexed draws held back to be sent together. After an indexed draw the device holds the
  // pending draw: a next indexed draw that finds GL as that one left it (the same vertex
  // array and element buffer, nothing else changed but the world matrix and the stream's
  // place in its buffer) is queued with its own matrices and index range, and the queue is
  // sent by whatever runs the pending draw (a state change, any other draw, Present, a lock).
  // The GL driver then runs its draw path many times over instead of once between each two
  // stretches of the engine's work.
  struct HeldDraw {
    float matrices[64];
    std::uintptr_t first;  // byte offset into the element buffer
    GLsizei count;
    GLint base_vertex;
  };
  static constexpr std::size_t kMaxHeldDraws = 256;
  std::vector<HeldDraw> held;  // reserved once
  GLenum held_mode = 0, held_type = 0;
  GLint held_matrices = -1;  // the program's pelm_Draw, or -1
  GLuint held_vao = 0;
  bool Holding() const { return self->pending_draw_ == &DeviceImpl::SendHeld; }
  static void SendHeld(void* impl);
  void SendQueued();
  // Queues the indexed draw when GL is as the held run left it; false when it must be drawn.
  bool JoinHeld(D3DPRIMITIVETYPE type, VertexBuffer* buffer, DWORD offset, DWORD stride, IndexBuffer* index_buffer,
                DWORD index_bytes, DWORD start_index, DWORD count, std::int32_t base_vertex);
  void StartHolding(D3DPRIMITIVETYPE type, DWORD index_bytes, GLuint vao);

  // Small static buffers, placed at their first draw, and their contents by hash of their
  // bytes (vertex and index contents apart).
  BufferArena vertex_arena{this};
  BufferArena index_arena{this};
  std::unordered_multimap<std::uint64_t, BufferContents*> contents_by_hash;

  // What GL holds now, to skip redundant calls.
  std::uint32_t dirty = kDirtyAll;
  std::uint32_t dirty_samplers = 0xFFFFu;
  std::uint32_t dirty_textures = 0xFFFFu;
  GLuint bound_texture[kSamplerCount]{};
  GLenum bound_target[kSamplerCount]{};
  bool attachments_dirty = true;  // the target or depth surface changed since GL heard
  GLuint bound_vao = 0;
  DrawInputs inputs;
  std::uint64_t stage_serial[kSamplerCount]{};
  std::uint64_t stages_serial = 0;  // the newest of them
  void StageChanged(DWORD stage) {
    if (stage < kSamplerCount) stage_serial[stage] = stages_serial = NextSerial();
  }

  // The GL values last sent for the blend, depth and raster groups and for each sampler, so
  // that a state set and set back between two draws (a 2D image saving and restoring around
  // its draw) costs no GL call. A group in gl_unknown was changed in GL directly.
  struct BlendValues {
    GLboolean enable;
    GLenum src, dst, src_a, dst_a, op, op_a;
    float color[4];
    bool operator==(const BlendValues&) const = default;
  };
  struct DepthValues {
    GLboolean enable, mask;
    GLenum func;
    bool operator==(const DepthValues&) const = default;
  };
  struct RasterValues {
    GLboolean cull, offset;
    GLenum face, fill;
    float slope, bias;
    bool operator==(const RasterValues&) const = default;
  };
  struct SamplerValues {
    GLint min, mag, wrap_s, wrap_t, wrap_r;
    float border[4];
    float lod_bias, min_lod, anisotropy;
    bool operator==(const SamplerValues&) const = default;
  };
  BlendValues applied_blend{};
  DepthValues applied_depth{};
  RasterValues applied_raster{};
  SamplerValues applied_sampler[kSamplerCount]{};
  bool sampler_known[kSamplerCount]{};
  std::uint32_t gl_unknown = kDirtyAll;
  void Clobber(std::uint32_t bits) {
    dirty |= bits;
    gl_unknown |= bits;
  }

  explicit DeviceImpl(Device* device) : self(device) {}

  // Binding helpers: release the old object's binding, take the new one's.
  template <typename T>
  static void Rebind(T*& slot, T* value) {
    if (slot == value) return;
    if (value) static_cast<Object*>(value)->Bind();
    T* old = slot;
    slot = value;
    if (old) static_cast<Object*>(old)->Unbind();
  }

  void SetDefaults();
  void ApplyStates();
  void ApplyFramebuffer();
  void ApplySampler(int index);
  void BindTextures();
  // Applies what changed, binds the vertex array (and the index buffer when given) and
  // prepares the program; returns the vertex array bound.
  // `offset` is where the stream starts in its GL buffer; a shared block's vertex array reads
  // from the start of the block, so the whole vertices before the stream are added to every
  // draw's first or base vertex: *skip gets their number.
  VertexBuffer::VertexArray& PrepareDraw(D3DPRIMITIVETYPE type, VertexBuffer* buffer, DWORD offset, DWORD stride,
                                         IndexBuffer* index_buffer, DWORD* skip);
  // The vertex arrays over a buffer's GL storage (a shared block's, or its own), the one of
  // them for a declaration, phase and stride (arrays.size() when none is made yet), what the
  // element binding of an index buffer is known by (a shared block's serial stands for every
  // index buffer in it), and the draw inputs a declaration and primitive type give.
  static std::vector<VertexBuffer::VertexArray>& ArraysOf(VertexBuffer& buffer);
  static std::size_t FindArray(const std::vector<VertexBuffer::VertexArray>& arrays, std::uint64_t declaration,
                               DWORD phase, DWORD stride);
  static std::uint64_t ElementsSerial(const IndexBuffer& buffer);
  DrawInputs InputsFor(const VertexDeclaration& decl, D3DPRIMITIVETYPE type) const;
  VertexDeclaration* CurrentDeclaration() { return declaration ? declaration : fvf ? fvf_declaration : nullptr; }
  void ForgetBuffer(VertexBuffer* buffer);
  void ForgetDeclaration(std::uint64_t serial);
  void ForgetTexture(BaseTexture* texture);
  // Binds a surface to a framebuffer (read or draw side) for copies; resolves multisampled ones
  // into resolve_texture first when single-sampled pixels are needed.
  void AttachForRead(Surface* surface, bool need_single_sample);
  void UploadSurface(Surface* surface, const RECT& rect, const void* pixels, std::size_t pitch);
  // Copies between surfaces through GL blits (rectangles already checked).
  HRESULT Blit(Surface* source, const RECT& source_rect, Surface* dest, const RECT& dest_rect, GLenum filter);
  HRESULT CreateSurfaceStorage(Device* device, int width, int height, const FormatInfo& info, int samples,
                               DWORD usage, bool lockable, Surface** out);
  void EnsureResolveTexture(int width, int height, const FormatInfo& info);
  // Draws a texture rectangle (uv left, top, right, bottom) into dest_rect of a surface, or of
  // the window's back buffer when dest is null.
  void DrawCopy(GLuint texture, const float* uv, Surface* dest, const RECT& dest_rect, GLenum filter);
  HRESULT ReadSurface(Surface* surface, const RECT& rect, void* pixels, std::size_t pitch);
  void Teardown();
  HRESULT CreateShader(ProgramStage stage, const char* glsl, Shader** out, std::string* log);
};

inline const std::uint8_t* VertexBuffer::bytes() const { return contents_->bytes.data(); }
inline unsigned VertexBuffer::gl_name() const { return contents_->gl_name; }
inline DWORD VertexBuffer::gl_offset() const { return contents_->gl_offset; }
inline BufferBlock* VertexBuffer::block() const { return contents_->block; }

// Whether devices may draw into their windows (Direct3D::AllowDrawingIntoWindow).
bool WindowDrawingAllowed();

// The device whose context is current on this thread (null after another context took over).
extern thread_local Device* current_device;

GLenum PrimitiveMode(D3DPRIMITIVETYPE type);
GLenum IndexType(DWORD index_bytes);  // of 2- or 4-byte indices
// Vertices (or indices) a draw of that many primitives reads; 0 for unknown types.
DWORD VertexCountOf(D3DPRIMITIVETYPE type, DWORD primitive_count);

}  // namespace pgpu
