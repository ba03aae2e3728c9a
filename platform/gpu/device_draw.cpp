// Draws: the GL state the render and sampler states call for (sent only when changed), the
// vertex array of the declaration and stream, the pipeline's program, then the GL draw.
// Nothing here allocates once the vertex arrays and programs for a combination exist.
#include <algorithm>
#include <cstring>

#include "platform/gpu/device_impl.h"

namespace pgpu {

// Turns Direct3D 9 state and draw calls into GL calls. A draw checks its arguments, places or
// streams its data, and calls PrepareDraw, which settles states, samplers, textures, vertex array
// and program in that order before the GL draw. An indexed draw from buffers also opens a hold:
// following ones that fit the same setup are queued with their own matrices and sent together by
// SendQueued. The other draw calls flush that queue first, so drawing order is kept. The applied,
// bound and dirty members mirror the GL context, so GL calls that bypass them leave the mirror
// stale.
void SetupAttributes(const std::vector<D3DVERTEXELEMENT9>& elements, DWORD offset, DWORD stride);

namespace {

// Faces clockwise on screen are GL's front faces: with the upper-left origin, y grows down the
// window as it does on a Direct3D screen.
constexpr GLenum kClockwiseOnScreen = GL_CW;

// Values outside the table fall back to GL_ONE. The two BOTH values are not handled here, because
// they decide both factors and are caught in BlendPair first.
GLenum BlendFactor(DWORD b) {
  switch (b) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return GL_ONE;
  }
}

// BOTHSRCALPHA and BOTHINVSRCALPHA set the destination factor too.
void BlendPair(DWORD src, DWORD dst, GLenum* s, GLenum* d) {
  // For the two BOTH values dst is ignored; otherwise each factor is translated on its own.
  if (src == D3DBLEND_BOTHSRCALPHA) {
    *s = GL_SRC_ALPHA;
    *d = GL_ONE_MINUS_SRC_ALPHA;
  } else if (src == D3DBLEND_BOTHINVSRCALPHA) {
    *s = GL_ONE_MINUS_SRC_ALPHA;
    *d = GL_SRC_ALPHA;
  } else {
    *s = BlendFactor(src);
    *d = BlendFactor(dst);
  }
}

// The default serves D3DBLENDOP_ADD as well as values outside the enumeration, such as 0.
GLenum BlendOp(DWORD op) {
  switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

// D3DCMP_ALWAYS and unknown values share the default, so a bad value lets everything pass.
GLenum Compare(DWORD f) {
  switch (f) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

// The SAT forms clamp and the plain forms wrap: in an 8-bit stencil, 255 stays 255 with GL_INCR
// and becomes 0 with GL_INCR_WRAP.
GLenum StencilOp(DWORD op) {
  switch (op) {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
  }
}

GLenum Address(DWORD a) {
  switch (a) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    // GL_MIRROR_CLAMP_TO_EDGE is core from GL 4.4. The fallback gives the same picture for
    // coordinates from -1 to 1 and repeats the mirroring beyond them.
    case D3DTADDRESS_MIRRORONCE: return epoxy_gl_version() >= 44 ? GL_MIRROR_CLAMP_TO_EDGE : GL_MIRRORED_REPEAT;
    default: return GL_REPEAT;
  }
}

// Float-valued states are stored as raw bits in a DWORD, so they are reinterpreted, not converted:
// 0x3F800000 gives 1.0. Copying the bytes avoids breaking the aliasing rules.
float AsFloat(DWORD d) {
  float f;
  std::memcpy(&f, &d, 4);
  return f;
}

void Toggle(GLenum cap, bool on) {
  if (on)
    glEnable(cap);
  else
    glDisable(cap);
}

}  // namespace

// Unknown types would come out as a fan, so the draw calls reject them beforehand by testing
// VertexCountOf(type, 1) for 0.
GLenum PrimitiveMode(D3DPRIMITIVETYPE type) {
  switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLELIST: return GL_TRIANGLES;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    default: return GL_TRIANGLE_FAN;
  }
}

GLenum IndexType(DWORD index_bytes) { return index_bytes == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT; }

// Number of vertices or indices that n primitives consume: 4 triangles take 12 as a list but 6 as
// a strip or fan. The 0 for an unknown type doubles as the validity test of the draw calls. For n
// = 0 a strip still gives 1 or 2, so callers handle an empty draw separately.
DWORD VertexCountOf(D3DPRIMITIVETYPE type, DWORD n) {
  switch (type) {
    case D3DPT_POINTLIST: return n;
    case D3DPT_LINELIST: return 2 * n;
    case D3DPT_LINESTRIP: return n + 1;
    case D3DPT_TRIANGLELIST: return 3 * n;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return n + 2;
    default: return 0;
  }
}

// Sends the groups of state whose dirty bits are set. Blend, depth and raster compare against the
// values last applied; the other groups are sent whole whenever their bit is set.
void DeviceImpl::ApplyStates() {
  const DWORD* r = state.render;
  // Runs before dirty is copied and cleared, so bits raised while the framebuffer is applied are
  // handled in this same pass.
  if (dirty & kDirtyFramebuffer) ApplyFramebuffer();
  const std::uint32_t d = dirty;
  dirty = 0;
  if (d & kDirtyViewport) {
    // In a window 600 rows high, a viewport with Y 50 and Height 100 starts at 600 - 150 = 450 in
    // GL's rows.
    const D3DVIEWPORT9& vp = state.viewport;
    // The window counts its rows from the bottom: the viewport's first row from the top.
    const float top = facing_window ? static_cast<float>(target->height()) - static_cast<float>(vp.Y + vp.Height)
                                    : static_cast<float>(vp.Y);
    if (float_viewport) {
      // Direct3D includes a pixel whose centre lies on a top edge and excludes one on a bottom
      // edge; GL rasterises the other way round along y here. The half-pixel offset puts
      // integer edges exactly on centres, so the picture moves up by one step of the
      // rasteriser's subpixel grid: no ties are left, and sampling moves by 1/256 texel.
      constexpr float kTieBreak = 1.0f / 256.0f;
      // The offset's sign follows the direction of y: GL's y grows up the picture in the window
      // and down it in other targets, so moving the picture up means adding in one and subtracting
      // in the other.
      glViewportIndexedf(0, static_cast<float>(vp.X), facing_window ? top + kTieBreak : top - kTieBreak,
                         static_cast<float>(vp.Width), static_cast<float>(vp.Height));
    } else {
      glViewport(static_cast<GLint>(vp.X), static_cast<GLint>(top), static_cast<GLsizei>(vp.Width),
                 static_cast<GLsizei>(vp.Height));
    }
    glDepthRange(vp.MinZ, vp.MaxZ);
  }
  // Taken before the bits are cleared, because the groups below still need to know whether GL's
  // values can be trusted. Groups not dirty in this pass keep their unknown bit for a later one.
  const std::uint32_t unknown = gl_unknown;
  gl_unknown &= ~d;
  if (d & kDirtyBlend) {
    BlendValues b{};
    b.enable = r[D3DRS_ALPHABLENDENABLE] != 0;
    BlendPair(r[D3DRS_SRCBLEND], r[D3DRS_DESTBLEND], &b.src, &b.dst);
    b.op = b.op_a = BlendOp(r[D3DRS_BLENDOP]);
    // With separate alpha blending off, alpha follows the colour factors and operation, so the
    // alpha states are not even read.
    if (r[D3DRS_SEPARATEALPHABLENDENABLE]) {
      BlendPair(r[D3DRS_SRCBLENDALPHA], r[D3DRS_DESTBLENDALPHA], &b.src_a, &b.dst_a);
      b.op_a = BlendOp(r[D3DRS_BLENDOPALPHA]);
    } else {
      b.src_a = b.src;
      b.dst_a = b.dst;
    }
    // D3DCOLOR packs alpha, red, green, blue from the top byte down, while GL wants red first:
    // 0x80FF0000 becomes 1, 0, 0 and about 0.5.
    const D3DCOLOR f = r[D3DRS_BLENDFACTOR];
    b.color[0] = ((f >> 16) & 255) / 255.0f;
    b.color[1] = ((f >> 8) & 255) / 255.0f;
    b.color[2] = (f & 255) / 255.0f;
    b.color[3] = (f >> 24) / 255.0f;
    const BlendValues& a = applied_blend;
    // When GL's blend state is unknown, the comparisons below mean nothing and each value is sent.
    const bool all = (unknown & kDirtyBlend) != 0;
    if (all || a.enable != b.enable) Toggle(GL_BLEND, b.enable);
    if (all || a.src != b.src || a.dst != b.dst || a.src_a != b.src_a || a.dst_a != b.dst_a)
      glBlendFuncSeparate(b.src, b.dst, b.src_a, b.dst_a);
    if (all || a.op != b.op || a.op_a != b.op_a) glBlendEquationSeparate(b.op, b.op_a);
    if (all || std::memcmp(a.color, b.color, sizeof b.color) != 0)
      glBlendColor(b.color[0], b.color[1], b.color[2], b.color[3]);
    // Storing the whole set is right even when just part was sent, since the parts left out were
    // equal.
    applied_blend = b;
  }
  if (d & kDirtyDepth) {
    // Anything but D3DZB_FALSE turns the depth test on, so D3DZB_USEW is treated like an ordinary
    // depth buffer.
    const DepthValues v{r[D3DRS_ZENABLE] != D3DZB_FALSE, r[D3DRS_ZWRITEENABLE] ? GLboolean{GL_TRUE} : GLboolean{GL_FALSE},
                        Compare(r[D3DRS_ZFUNC])};
    const DepthValues& a = applied_depth;
    const bool all = (unknown & kDirtyDepth) != 0;
    if (all || a.enable != v.enable) Toggle(GL_DEPTH_TEST, v.enable);
    if (all || a.func != v.func) glDepthFunc(v.func);
    if (all || a.mask != v.mask) glDepthMask(v.mask);
    applied_depth = v;
  }
  if (d & kDirtyRaster) {
    const DWORD cull = r[D3DRS_CULLMODE];
    const DWORD fill = r[D3DRS_FILLMODE];
    RasterValues v{};
    // Clockwise faces are GL's front faces, so culling CW drops GL_FRONT and culling CCW drops
    // GL_BACK. With culling off the face is still set to GL_BACK, which has no effect while the
    // cap is disabled.
    v.cull = cull == D3DCULL_CW || cull == D3DCULL_CCW;
    v.face = cull == D3DCULL_CW ? GL_FRONT : GL_BACK;
    v.fill = fill == D3DFILL_POINT ? GL_POINT : fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL;
    // Both states carry floats as raw bits. The offset is enabled if either one is non-zero.
    const float bias = AsFloat(r[D3DRS_DEPTHBIAS]), slope = AsFloat(r[D3DRS_SLOPESCALEDEPTHBIAS]);
    v.offset = bias != 0.0f || slope != 0.0f;
    if (v.offset) {
      // Direct3D's bias is in depth units; GL's in steps of the depth buffer.
      const bool d16 = depth && depth->format() == D3DFMT_D16;
      v.slope = slope;
      // Scales by the largest value of the depth format: a bias of 0.0001 becomes about 6.6 steps
      // at 16 bits and about 1678 at 24. With no depth surface the 24-bit scale is used.
      v.bias = bias * (d16 ? 65535.0f : 16777215.0f);
    }
    const RasterValues& a = applied_raster;
    const bool all = (unknown & kDirtyRaster) != 0;
    if (all || a.cull != v.cull) Toggle(GL_CULL_FACE, v.cull);
    // The winding is constant, so it needs sending just when GL's raster state is unknown.
    if (all) glFrontFace(kClockwiseOnScreen);
    if (all || a.face != v.face) glCullFace(v.face);
    if (all || a.fill != v.fill) glPolygonMode(GL_FRONT_AND_BACK, v.fill);
    if (all || a.offset != v.offset) {
      // GL has a separate enable for each polygon mode. Switching all three together keeps the
      // bias working whichever fill mode is chosen.
      Toggle(GL_POLYGON_OFFSET_FILL, v.offset);
      Toggle(GL_POLYGON_OFFSET_LINE, v.offset);
      Toggle(GL_POLYGON_OFFSET_POINT, v.offset);
    }
    // Nothing is sent while the offset is off, and slope and bias are then recorded as 0. Turning
    // it on again needs one of them to be non-zero, so the comparison is sure to differ and the
    // new values go out.
    if (v.offset && (all || a.slope != v.slope || a.bias != v.bias)) glPolygonOffset(v.slope, v.bias);
    applied_raster = v;
  }
  if (d & kDirtyColorMask) {
    // Bits 0 to 3 are red, green, blue and alpha: a mask of 7 writes colour and leaves alpha
    // alone.
    const DWORD m = r[D3DRS_COLORWRITEENABLE];
    glColorMask(m & 1, (m >> 1) & 1, (m >> 2) & 1, (m >> 3) & 1);
  }
  if (d & kDirtyScissor) {
    Toggle(GL_SCISSOR_TEST, r[D3DRS_SCISSORTESTENABLE] != 0);
    // GL rejects negative sizes, so an inverted rectangle becomes an empty one that clips
    // everything.
    const int w = std::max(0, scissor.right - scissor.left), h = std::max(0, scissor.bottom - scissor.top);
    // GL takes the lower edge as origin in the window: with 600 rows, a rectangle from 10 to 110
    // starts at 490.
    glScissor(scissor.left, facing_window ? target->height() - scissor.bottom : scissor.top, w, h);
  }
  if (d & kDirtyStencil) {
    Toggle(GL_STENCIL_TEST, r[D3DRS_STENCILENABLE] != 0);
    const GLint ref = static_cast<GLint>(r[D3DRS_STENCILREF]);
    const GLuint mask = r[D3DRS_STENCILMASK];
    glStencilFuncSeparate(GL_FRONT, Compare(r[D3DRS_STENCILFUNC]), ref, mask);
    glStencilOpSeparate(GL_FRONT, StencilOp(r[D3DRS_STENCILFAIL]), StencilOp(r[D3DRS_STENCILZFAIL]),
                        StencilOp(r[D3DRS_STENCILPASS]));
    // Front faces are the clockwise ones and use the plain stencil states. Back faces use the CCW
    // states in two-sided mode and otherwise repeat the front's. Reference and masks are shared by
    // both sides.
    const bool two = r[D3DRS_TWOSIDEDSTENCILMODE] != 0;
    glStencilFuncSeparate(GL_BACK, Compare(r[two ? D3DRS_CCW_STENCILFUNC : D3DRS_STENCILFUNC]), ref, mask);
    glStencilOpSeparate(GL_BACK, StencilOp(r[two ? D3DRS_CCW_STENCILFAIL : D3DRS_STENCILFAIL]),
                        StencilOp(r[two ? D3DRS_CCW_STENCILZFAIL : D3DRS_STENCILZFAIL]),
                        StencilOp(r[two ? D3DRS_CCW_STENCILPASS : D3DRS_STENCILPASS]));
    glStencilMask(r[D3DRS_STENCILWRITEMASK]);
  }
  if (d & kDirtyMultisample) {
    Toggle(GL_MULTISAMPLE, r[D3DRS_MULTISAMPLEANTIALIAS] != 0);
    // A mask of all ones excludes no sample, so the GL mask is switched off instead of being set.
    const bool masked = r[D3DRS_MULTISAMPLEMASK] != 0xFFFFFFFFu;
    Toggle(GL_SAMPLE_MASK, masked);
    if (masked) glSampleMaski(0, r[D3DRS_MULTISAMPLEMASK]);
  }
  if (d & kDirtyMisc) Toggle(GL_DITHER, r[D3DRS_DITHERENABLE] != 0);
}

// Translates one sampler's states into the parameters of its GL sampler object and sends those
// that differ from the last applied. PrepareDraw calls it for the samplers marked dirty.
void DeviceImpl::ApplySampler(int index) {
  const DWORD* s = state.sampler[index];
  const GLuint sampler = samplers[index];
  const DWORD mag = s[D3DSAMP_MAGFILTER], min = s[D3DSAMP_MINFILTER], mip = s[D3DSAMP_MIPFILTER];
  // Anisotropic filtering still needs a linear base filter in GL, and the filters from
  // D3DTEXF_PYRAMIDALQUAD up are approximated by linear.
  const bool min_linear = min == D3DTEXF_LINEAR || min == D3DTEXF_ANISOTROPIC || min >= D3DTEXF_PYRAMIDALQUAD;
  const bool mag_linear = mag == D3DTEXF_LINEAR || mag == D3DTEXF_ANISOTROPIC || mag >= D3DTEXF_PYRAMIDALQUAD;
  GLenum min_filter;
  // GL folds the filter within a level and the one between levels into one value. With no mip
  // filter, a form without MIPMAP is chosen, so the smaller levels are not sampled.
  if (mip == D3DTEXF_NONE)
    min_filter = min_linear ? GL_LINEAR : GL_NEAREST;
  else if (mip == D3DTEXF_POINT)
    min_filter = min_linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  else
    min_filter = min_linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  SamplerValues v{};
  v.min = static_cast<GLint>(min_filter);
  v.mag = mag_linear ? GL_LINEAR : GL_NEAREST;
  v.wrap_s = static_cast<GLint>(Address(s[D3DSAMP_ADDRESSU]));
  v.wrap_t = static_cast<GLint>(Address(s[D3DSAMP_ADDRESSV]));
  v.wrap_r = static_cast<GLint>(Address(s[D3DSAMP_ADDRESSW]));
  const D3DCOLOR b = s[D3DSAMP_BORDERCOLOR];
  v.border[0] = ((b >> 16) & 255) / 255.0f;
  v.border[1] = ((b >> 8) & 255) / 255.0f;
  v.border[2] = (b & 255) / 255.0f;
  v.border[3] = (b >> 24) / 255.0f;
  v.lod_bias = AsFloat(s[D3DSAMP_MIPMAPLODBIAS]);
  // D3DSAMP_MAXMIPLEVEL names the largest level that may be used, which is a lower limit on the
  // level of detail: 2 keeps levels 0 and 1 from being sampled.
  v.min_lod = static_cast<float>(s[D3DSAMP_MAXMIPLEVEL]);
  if (has_anisotropy) {
    const bool aniso = min == D3DTEXF_ANISOTROPIC || mag == D3DTEXF_ANISOTROPIC;
    // A request of 16 on a device whose limit is 8 gives 8, and a request of 0 gives 1. The inner
    // max keeps the upper bound of the clamp from falling below its lower one.
    v.anisotropy = static_cast<float>(
        aniso ? std::clamp<DWORD>(s[D3DSAMP_MAXANISOTROPY], 1, std::max<DWORD>(1, caps.MaxAnisotropy)) : 1);
  }
  const SamplerValues& a = applied_sampler[index];
  // Until a sampler has been sent once, its applied values say nothing about GL, so everything is
  // sent.
  const bool all = !sampler_known[index];
  if (all || a.min != v.min) glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, v.min);
  if (all || a.mag != v.mag) glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, v.mag);
  if (all || a.wrap_s != v.wrap_s) glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, v.wrap_s);
  if (all || a.wrap_t != v.wrap_t) glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, v.wrap_t);
  if (all || a.wrap_r != v.wrap_r) glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, v.wrap_r);
  if (all || std::memcmp(a.border, v.border, sizeof v.border) != 0)
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, v.border);
  if (all || a.lod_bias != v.lod_bias) glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, v.lod_bias);
  if (all || a.min_lod != v.min_lod) glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, v.min_lod);
  // The parameter exists just with the anisotropy extension; setting it without would raise a GL
  // error.
  if (has_anisotropy && (all || a.anisotropy != v.anisotropy))
    glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, v.anisotropy);
  applied_sampler[index] = v;
  sampler_known[index] = true;
}

// Brings GL's texture units in line with textures for the units marked dirty, skipping those where
// name and target already match. It may leave a different unit active than before.
void DeviceImpl::BindTextures() {
  std::uint32_t bits = dirty_textures;
  dirty_textures = 0;
  while (bits) {
    // Takes the lowest set bit, then clears it: bits 0b101 visit unit 0 and then unit 2.
    const int i = __builtin_ctz(bits);
    bits &= bits - 1;
    const BaseTexture* t = textures[i];
    const GLuint name = t ? t->gl_name_ : 0;
    // An empty unit has no target of its own, so the one last used there is reused: binding 0 to
    // another target would leave the old texture in place.
    const GLenum kind = t ? t->gl_target_ : (bound_target[i] ? bound_target[i] : GL_TEXTURE_2D);
    if (bound_texture[i] == name && bound_target[i] == kind) continue;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
    glBindTexture(kind, name);
    bound_texture[i] = name;
    bound_target[i] = kind;
  }
}

// Deletes the vertex arrays built on the buffer's own store and joins its neighbours in the
// device's linked list. Arrays of a shared block are not touched, since they hang on the block.
void DeviceImpl::ForgetBuffer(VertexBuffer* buffer) {
  if (buffer->arrays_.empty()) return;
  for (const VertexBuffer::VertexArray& a : buffer->arrays_) {
    // GL falls back to vertex array 0 when the bound one is deleted, and may hand out the name
    // again. A stale bound_vao could then make PrepareDraw skip a bind it needs.
    if (bound_vao == a.vao) bound_vao = 0;
    glDeleteVertexArrays(1, &a.vao);
  }
  buffer->arrays_.clear();
  // No predecessor means the buffer is the head of the list, so the head itself moves on.
  if (buffer->prev_with_arrays_) buffer->prev_with_arrays_->next_with_arrays_ = buffer->next_with_arrays_;
  else buffers_with_arrays = buffer->next_with_arrays_;
  if (buffer->next_with_arrays_) buffer->next_with_arrays_->prev_with_arrays_ = buffer->prev_with_arrays_;
  buffer->prev_with_arrays_ = buffer->next_with_arrays_ = nullptr;
}

// Deletes the vertex arrays laid out for one declaration, matched by serial. They live in three
// places: with the user-memory stream, on the blocks of the vertex arena, and on buffers that have
// a store of their own.
void DeviceImpl::ForgetDeclaration(std::uint64_t serial) {
  self->FlushPendingDraw();  // held draws may read through the arrays about to go
  auto forget = [&](std::vector<VertexBuffer::VertexArray>& arrays) {
    std::erase_if(arrays, [&](const VertexBuffer::VertexArray& a) {
      if (a.declaration != serial) return false;
      if (bound_vao == a.vao) bound_vao = 0;
      glDeleteVertexArrays(1, &a.vao);
      return true;
    });
  };
  forget(stream_arrays);
  vertex_arena.ForEachBlock([&](BufferBlock& block) { forget(block.arrays); });
  for (VertexBuffer* b = buffers_with_arrays; b;) {
    VertexBuffer* next = b->next_with_arrays_;
    forget(b->arrays_);
    if (b->arrays_.empty()) ForgetBuffer(b);
    b = next;
  }
}

// Readies GL for one draw and returns the vertex array left bound. A null buffer stands for the
// user-memory stream. The caller must have checked that a declaration exists and have placed or
// streamed the data, as names and offsets are read here. The reference points into a vector, so
// adding another array may invalidate it. skip receives the strides to add to the first or base
// vertex.
VertexBuffer::VertexArray& DeviceImpl::PrepareDraw(D3DPRIMITIVETYPE type, VertexBuffer* buffer, DWORD offset,
                                                   DWORD stride, IndexBuffer* index_buffer, DWORD* skip) {
  VertexDeclaration* decl = CurrentDeclaration();
  self->MakeCurrent();
  if (dirty) ApplyStates();
  while (dirty_samplers) {
    const int i = __builtin_ctz(dirty_samplers);
    dirty_samplers &= dirty_samplers - 1;
    ApplySampler(i);
  }
  if (dirty_textures) BindTextures();

  // Vertex arrays read a buffer from a whole number of strides before the stream, so that
  // streams sharing a block (or one buffer at several offsets) share one array.
  std::vector<VertexBuffer::VertexArray>* arrays = &stream_arrays;
  // The stream keeps its GL name when its store is replaced, so arrays built on it stay usable.
  GLuint name = stream_vertices;
  if (buffer) {
    offset += buffer->gl_offset();
    arrays = &ArraysOf(*buffer);
    name = buffer->gl_name();
  }
  *skip = stride ? offset / stride : 0;
  // An offset of 100 with stride 32 gives skip 3 and phase 4. With stride 0 there are no steps to
  // skip, so the whole offset becomes the phase.
  const DWORD phase = stride ? offset % stride : offset;
  const std::uint64_t serial = decl->serial_;
  const std::size_t i = FindArray(*arrays, serial, phase, stride);
  // FindArray returns the size on a miss, and that is just where push_back puts the new array, so
  // i is right below in both cases.
  if (i == arrays->size()) {
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    // Attribute pointers capture the buffer bound at the time they are set, so this bind has to
    // come before SetupAttributes.
    glBindBuffer(GL_ARRAY_BUFFER, name);
    SetupAttributes(decl->elements_, phase, stride);
    bound_vao = vao;
    // Buffers inside a block are not linked, because ForgetDeclaration reaches their arrays
    // through the arena.
    if (buffer && !buffer->block() && arrays->empty()) {
      buffer->next_with_arrays_ = buffers_with_arrays;
      if (buffers_with_arrays) buffers_with_arrays->prev_with_arrays_ = buffer;
      buffers_with_arrays = buffer;
    }
    // The final 0 is elements: a new vertex array has no index buffer attached.
    arrays->push_back({serial, phase, stride, vao, 0});
  }
  VertexBuffer::VertexArray& array = (*arrays)[i];
  if (bound_vao != array.vao) {
    glBindVertexArray(array.vao);
    bound_vao = array.vao;
  }
  // The index buffer binding is part of the vertex array in GL. It is therefore remembered per
  // array, and set after the array is bound.
  if (index_buffer) {
    const std::uint64_t elements = ElementsSerial(*index_buffer);
    if (array.elements != elements) {
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer->gl_name());
      array.elements = elements;
    }
  }
  // Set before Prepare, which takes the layout and primitive facts from inputs.
  inputs = InputsFor(*decl, type);
  pipeline->Prepare(state, inputs, vertex_shader ? vertex_shader->program_ : nullptr,
                    pixel_shader ? pixel_shader->program_ : nullptr);
  return array;
}

// Buffers in one block share a GL buffer, hence also their vertex arrays.
std::vector<VertexBuffer::VertexArray>& DeviceImpl::ArraysOf(VertexBuffer& buffer) {
  return buffer.block() ? buffer.block()->arrays : buffer.arrays_;
}

// A linear search on declaration, phase and stride. It returns the size when nothing matches, so
// JoinHeld can look without creating an array.
std::size_t DeviceImpl::FindArray(const std::vector<VertexBuffer::VertexArray>& arrays, std::uint64_t declaration,
                                  DWORD phase, DWORD stride) {
  std::size_t i = 0;
  while (i < arrays.size() &&
         (arrays[i].declaration != declaration || arrays[i].offset != phase || arrays[i].stride != stride))
    ++i;
  return i;
}

// Identifies the GL buffer behind the indices: two index buffers in one block give the same
// serial, so switching between them needs no new bind.
std::uint64_t DeviceImpl::ElementsSerial(const IndexBuffer& buffer) {
  const BufferBlock* block = buffer.block();
  return block ? block->serial : buffer.serial_;
}

// Works on a copy, so JoinHeld can compare the inputs a draw would have without changing the
// current ones.
DrawInputs DeviceImpl::InputsFor(const VertexDeclaration& decl, D3DPRIMITIVETYPE type) const {
  DrawInputs next = inputs;  // the textures bound and the target's size
  next.attribute_mask = decl.attribute_mask_;
  next.pretransformed = decl.pretransformed_;
  next.raw_blend_indices = decl.raw_blend_indices_;
  next.points = type == D3DPT_POINTLIST;
  return next;
}

namespace {

// Whole vertices a stream holds from its offset on, for a declaration.
DWORD StreamCapacity(DWORD size, DWORD offset, DWORD stride, int vertex_bytes) {
  // The last vertex needs just the bytes the declaration reads, not a full stride: 84 bytes with
  // stride 32 and 20-byte vertices hold (84 - 20) / 32 + 1 = 3. Counting at least one byte keeps
  // an empty declaration from claiming a vertex at the very end.
  const auto need = static_cast<DWORD>(std::max(vertex_bytes, 1));
  // The first test guards the unsigned subtraction in the second from wrapping.
  if (offset > size || size - offset < need) return 0;
  // With stride 0 every index reads the same vertex, so one that fits is enough for any count.
  if (stride == 0) return 0xFFFFFFFFu;
  return (size - offset - need) / stride + 1;
}

}  // namespace

HRESULT Device::SetStreamSource(DWORD stream, VertexBuffer* buffer, DWORD offset, DWORD stride) {
  if (stream >= 16) return D3DERR_INVALIDCALL;
  if (stream != 0) return D3D_OK;  // only stream 0 feeds draws
  // Refuses a buffer made for another GL target, such as an index buffer.
  if (buffer && buffer->target_ != GL_ARRAY_BUFFER) return D3DERR_INVALIDCALL;
  DeviceImpl& d = *impl_;
  // Held-back draws go through the user-memory stream, which unsets stream 0 afterwards.
  // Held indexed draws keep their own vertex ranges: a new stream only ends them at the next draw.
  if ((d.stream != buffer || d.stream_offset != offset || d.stream_stride != stride) && !d.Holding())
    FlushPendingDraw();
  DeviceImpl::Rebind(d.stream, buffer);
  d.stream_offset = offset;
  d.stream_stride = stride;
  return D3D_OK;
}

// Needs no flush: held draws have their index offsets recorded, and JoinHeld compares the index
// store's serial at the next draw.
HRESULT Device::SetIndices(IndexBuffer* buffer) {
  DeviceImpl::Rebind(impl_->indices, buffer);
  return D3D_OK;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, DWORD start_vertex, DWORD primitive_count) {
  FlushPendingDraw();
  DeviceImpl& d = *impl_;
  const VertexDeclaration* decl = d.CurrentDeclaration();
  const DWORD count = VertexCountOf(type, primitive_count);
  // Arguments are checked before the empty draw is accepted, so an unknown type fails even with no
  // primitives.
  if (!decl || !d.stream || VertexCountOf(type, 1) == 0) return D3DERR_INVALIDCALL;
  if (primitive_count == 0) return D3D_OK;
  const DWORD capacity = StreamCapacity(d.stream->size_, d.stream_offset, d.stream_stride, decl->vertex_bytes_);
  // Written as a subtraction so that the sum cannot wrap: with capacity 10 and start 8, a count of
  // 3 exceeds the 2 left and is refused.
  if (start_vertex > capacity || count > capacity - start_vertex) return D3DERR_INVALIDCALL;
  MakeCurrent();
  // Has to come before PrepareDraw, which reads the buffer's GL name and offset.
  if (!d.stream->Place(d.stream_stride)) return D3DERR_OUTOFVIDEOMEMORY;
  DWORD skip = 0;
  d.PrepareDraw(type, d.stream, d.stream_offset, d.stream_stride, nullptr, &skip);
  glDrawArrays(PrimitiveMode(type), static_cast<GLint>(start_vertex + skip), static_cast<GLsizei>(count));
  return D3D_OK;
}

// The caller's vertex range is unnamed and ignored; the indices themselves are checked instead.
// The draw then either joins the held ones or is sent at once and starts a new hold.
HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, std::int32_t base_vertex, DWORD, DWORD,
                                     DWORD start_index, DWORD primitive_count) {
  DeviceImpl& d = *impl_;
  if (!d.Holding()) FlushPendingDraw();  // held indexed draws may take this one too
  const VertexDeclaration* decl = d.CurrentDeclaration();
  IndexBuffer* ib = d.indices;
  const DWORD count = VertexCountOf(type, primitive_count);
  if (!decl || !d.stream || !ib || VertexCountOf(type, 1) == 0) return D3DERR_INVALIDCALL;
  if (primitive_count == 0) return D3D_OK;
  const DWORD index_bytes = ib->format_ == D3DFMT_INDEX16 ? 2 : 4;
  // Computed in 64 bits, so a large start index cannot wrap round and pass the size check.
  const std::uint64_t end = (std::uint64_t{start_index} + count) * index_bytes;
  if (end > ib->size_) return D3DERR_INVALIDCALL;
  // Every index must name a vertex inside the stream: GL would read past the buffer.
  const DWORD capacity = StreamCapacity(d.stream->size_, d.stream_offset, d.stream_stride, decl->vertex_bytes_);
  // The buffer-wide largest index spares most scans where it fits: 99 with base 20 reaches 119,
  // inside a capacity of 120. Failing here is not yet an error, since this draw may not use that
  // index; its own indices are then read one by one.
  if (base_vertex < 0 || std::uint64_t{ib->max_index_} + static_cast<std::uint64_t>(base_vertex) >= capacity) {
    const std::uint8_t* p = ib->bytes() + std::uint64_t{start_index} * index_bytes;
    for (DWORD i = 0; i < count; ++i) {
      std::uint32_t v;
      if (index_bytes == 2) {
        std::uint16_t s;
        std::memcpy(&s, p + 2 * i, 2);
        v = s;
      } else {
        std::memcpy(&v, p + 4 * i, 4);
      }
      // Signed 64-bit arithmetic lets a negative base be valid as long as the resulting vertex is
      // not below 0.
      const std::int64_t vertex = static_cast<std::int64_t>(v) + base_vertex;
      if (vertex < 0 || vertex >= static_cast<std::int64_t>(capacity)) return D3DERR_INVALIDCALL;
    }
  }
  MakeCurrent();
  // Both buffers need their place before JoinHeld or PrepareDraw looks at names and offsets. On
  // failure the held draws are still sent.
  if (!d.stream->Place(d.stream_stride) || !ib->Place(index_bytes)) {
    FlushPendingDraw();
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  if (d.Holding()) {
    if (d.JoinHeld(type, d.stream, d.stream_offset, d.stream_stride, ib, index_bytes, start_index, count, base_vertex))
      return D3D_OK;
    FlushPendingDraw();
  }
  DWORD skip = 0;
  const VertexBuffer::VertexArray& array = d.PrepareDraw(type, d.stream, d.stream_offset, d.stream_stride, ib, &skip);
  // GL takes a byte offset into the bound index buffer, passed as a pointer, so the buffer's place
  // in its block is added to the start of the draw.
  const std::uintptr_t first = std::uintptr_t{ib->gl_offset()} + std::uintptr_t{start_index} * index_bytes;
  glDrawElementsBaseVertex(PrimitiveMode(type), static_cast<GLsizei>(count), IndexType(index_bytes),
                           reinterpret_cast<const void*>(first), base_vertex + static_cast<GLint>(skip));
  // This draw has already been sent, so the hold starts with an empty queue and describes what the
  // next draws must match.
  d.StartHolding(type, index_bytes, array.vao);
  return D3D_OK;
}

// Records the mode, index type and vertex array of the draw just sent, and registers SendHeld to
// send what is queued later. Room for kMaxHeldDraws is reserved once, so queueing does not
// allocate.
void DeviceImpl::StartHolding(D3DPRIMITIVETYPE type, DWORD index_bytes, GLuint vao) {
  if (held.capacity() == 0) held.reserve(kMaxHeldDraws);
  held_mode = PrimitiveMode(type);
  held_type = IndexType(index_bytes);
  held_vao = vao;
  // No matrix location is known until a draw joins; SendQueued uploads no matrices for a negative
  // one.
  held_matrices = -1;
  self->SetPendingDraw(&DeviceImpl::SendHeld, this);
}

// Queues the draw and returns true if it can use the GL setup of the held ones. On false nothing
// was queued, and the caller flushes before preparing the draw in the usual way.
bool DeviceImpl::JoinHeld(D3DPRIMITIVETYPE type, VertexBuffer* buffer, DWORD offset, DWORD stride,
                          IndexBuffer* index_buffer, DWORD index_bytes, DWORD start_index, DWORD count,
                          std::int32_t base_vertex) {
  if (PrimitiveMode(type) != held_mode || IndexType(index_bytes) != held_type) return false;
  // Pending changes would have to be sent to GL, where they would also affect the queued draws not
  // yet issued.
  if (dirty || dirty_samplers || dirty_textures) return false;
  // The vertex array the draw would bind, found as PrepareDraw finds it but never made.
  const VertexDeclaration* decl = CurrentDeclaration();
  offset += buffer->gl_offset();
  const std::vector<VertexBuffer::VertexArray>& arrays = ArraysOf(*buffer);
  const std::size_t i = FindArray(arrays, decl->serial_, stride ? offset % stride : offset, stride);
  // The draw must use the held vertex array, still bound and with the same index store attached,
  // because SendQueued binds nothing.
  if (i == arrays.size() || arrays[i].vao != held_vao || bound_vao != held_vao ||
      arrays[i].elements != ElementsSerial(*index_buffer))
    return false;
  const Program* vertex = vertex_shader ? vertex_shader->program_ : nullptr;
  const Program* pixel = pixel_shader ? pixel_shader->program_ : nullptr;
  // The pipeline has the last word on state and programs, since a held draw stores nothing of them
  // but its matrices.
  if (!pipeline->OnlyWorldMoved(state, InputsFor(*decl, type), vertex, pixel)) return false;
  // A full queue is emptied without ending the hold: mode, type and vertex array stay as they are,
  // and this draw becomes the first of the next batch.
  if (held.size() == kMaxHeldDraws) SendQueued();
  HeldDraw& h = held.emplace_back();
  held_matrices = pipeline->MatricesForWorld(state, h.matrices);
  h.first = std::uintptr_t{index_buffer->gl_offset()} + std::uintptr_t{start_index} * index_bytes;
  h.count = static_cast<GLsizei>(count);
  // Adds the same skip PrepareDraw would give: offset 100, stride 32 and base 5 give 8.
  h.base_vertex = base_vertex + static_cast<GLint>(stride ? offset / stride : 0);
  return true;
}

// Sends the queue in order and relies on the program, vertex array and states left by the draw
// that opened the hold. Such state must not change in GL while draws are queued.
void DeviceImpl::SendQueued() {
  if (held.empty()) return;
  self->MakeCurrent();
  for (const HeldDraw& h : held) {
    // Uploads the four matrices of this draw untransposed, to the location shared by the whole
    // queue.
    if (held_matrices >= 0) glUniformMatrix4fv(held_matrices, 4, GL_FALSE, h.matrices);
    glDrawElementsBaseVertex(held_mode, h.count, held_type, reinterpret_cast<const void*>(h.first), h.base_vertex);
  }
  // Clearing keeps the capacity, so the next batch needs no allocation.
  held.clear();
  // The uniforms now hold the last queued draw's matrices, so the pipeline must not take its
  // earlier record of them as current.
  pipeline->ForgetDrawMatrices();
}

// A static function taking a plain pointer, as the pending-draw callback has no object of its own
// to call.
void DeviceImpl::SendHeld(void* impl) { static_cast<DeviceImpl*>(impl)->SendQueued(); }

namespace {

// Appends to a streaming buffer at a multiple of align; a full buffer is replaced by a fresh
// store of the same size (larger only when one draw needs more), so draws already queued keep
// their data and the store stays as large as the largest draw asks, however long the run.
GLsizeiptr Stream(GLuint& name, GLsizeiptr& size, GLsizeiptr& used, GLenum target, const void* data,
                  GLsizeiptr bytes, GLsizeiptr align) {
  if (!name) glGenBuffers(1, &name);
  glBindBuffer(target, name);
  // Rounds up to the alignment: used 100 and align 32 give 128. With the stride as alignment, the
  // offset is a whole number of vertices and can be passed to GL as a first vertex.
  GLsizeiptr at = (used + align - 1) / align * align;
  if (at + bytes > size) {
    // A new store is at least 1 MiB and at least twice the draw: a 3 MiB draw that does not fit a
    // smaller store gets 6 MiB.
    size = std::max<GLsizeiptr>({size, bytes * 2, GLsizeiptr{1} << 20});
    glBufferData(target, size, nullptr, GL_STREAM_DRAW);
    at = 0;
  }
  // Bytes past `used` belong to no queued draw, so they are written without waiting for the
  // draws before (a plain sub-data upload into a buffer the GPU still reads waits, or copies).
  void* to = glMapBufferRange(target, at, bytes, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
  // Mapping can fail, in which case the data still arrives through the plain upload.
  if (to != nullptr) {
    std::memcpy(to, data, static_cast<std::size_t>(bytes));
    glUnmapBuffer(target);
  } else {
    glBufferSubData(target, at, bytes, data);
  }
  used = at + bytes;
  return at;
}

}  // namespace

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, DWORD primitive_count, const void* vertices, DWORD stride) {
  FlushPendingDraw();
  DeviceImpl& d = *impl_;
  const VertexDeclaration* decl = d.CurrentDeclaration();
  const DWORD count = VertexCountOf(type, primitive_count);
  if (!decl || !vertices || stride == 0 || VertexCountOf(type, 1) == 0) return D3DERR_INVALIDCALL;
  if (primitive_count == 0) return D3D_OK;
  MakeCurrent();
  // The last vertex is copied just as far as the declaration reads, since the caller's memory may
  // end there: 3 vertices of 20 bytes at stride 32 take 2 * 32 + 20 = 84 bytes. The count is at
  // least 1 here, so count - 1 cannot wrap.
  const auto vertex_bytes = static_cast<GLsizeiptr>(std::min<DWORD>(stride, static_cast<DWORD>(decl->vertex_bytes_)));
  const GLsizeiptr bytes = static_cast<GLsizeiptr>(count - 1) * stride + vertex_bytes;
  // Streams before PrepareDraw, because the first call creates the GL buffer whose name a new
  // vertex array captures.
  const GLsizeiptr at = Stream(d.stream_vertices, d.stream_vertices_size, d.stream_vertices_used, GL_ARRAY_BUFFER,
                               vertices, bytes, stride);
  DWORD skip = 0;
  // Passing offset 0 lets draws of one declaration and stride share a vertex array wherever their
  // data lands; the position goes into the first vertex instead.
  d.PrepareDraw(type, nullptr, 0, stride, nullptr, &skip);
  glDrawArrays(PrimitiveMode(type), static_cast<GLint>(at / stride), static_cast<GLsizei>(count));
  // As in Direct3D, stream 0 is unset afterwards.
  DeviceImpl::Rebind<VertexBuffer>(d.stream, nullptr);
  d.stream_offset = d.stream_stride = 0;
  return D3D_OK;
}

HRESULT Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, DWORD min_index, DWORD vertex_count,
                                       DWORD primitive_count, const void* indices, D3DFORMAT index_format,
                                       const void* vertices, DWORD stride) {
  FlushPendingDraw();
  DeviceImpl& d = *impl_;
  const VertexDeclaration* decl = d.CurrentDeclaration();
  const DWORD count = VertexCountOf(type, primitive_count);
  if (!decl || !vertices || !indices || stride == 0 || vertex_count == 0 || VertexCountOf(type, 1) == 0 ||
      (index_format != D3DFMT_INDEX16 && index_format != D3DFMT_INDEX32))
    return D3DERR_INVALIDCALL;
  if (primitive_count == 0) return D3D_OK;
  const DWORD index_bytes = index_format == D3DFMT_INDEX16 ? 2 : 4;
  // Checks each index against the range the caller declared, because just those vertices are
  // copied to the stream.
  for (DWORD i = 0; i < count; ++i) {
    std::uint32_t v;
    if (index_bytes == 2) {
      std::uint16_t s;
      std::memcpy(&s, static_cast<const std::uint8_t*>(indices) + 2 * i, 2);
      v = s;
    } else {
      std::memcpy(&v, static_cast<const std::uint8_t*>(indices) + 4 * i, 4);
    }
    // The first comparison keeps the subtraction from wrapping for an index below min_index.
    if (v < min_index || v - min_index >= vertex_count) return D3DERR_INVALIDCALL;
  }
  MakeCurrent();
  const auto vertex_bytes = static_cast<GLsizeiptr>(std::min<DWORD>(stride, static_cast<DWORD>(decl->vertex_bytes_)));
  const GLsizeiptr bytes = static_cast<GLsizeiptr>(vertex_count - 1) * stride + vertex_bytes;
  // Copies from min_index on, leaving out the vertices before it.
  const GLsizeiptr at = Stream(d.stream_vertices, d.stream_vertices_size, d.stream_vertices_used, GL_ARRAY_BUFFER,
                               static_cast<const std::uint8_t*>(vertices) + std::size_t{min_index} * stride, bytes,
                               stride);
  DWORD skip = 0;
  // No index buffer is passed, so PrepareDraw leaves the array's index binding for the stream
  // below to set.
  VertexBuffer::VertexArray& array = d.PrepareDraw(type, nullptr, 0, stride, nullptr, &skip);
  // The index stream belongs to the vertex array bound now.
  const GLsizeiptr index_at = Stream(d.stream_indices, d.stream_indices_size, d.stream_indices_used,
                                     GL_ELEMENT_ARRAY_BUFFER, indices, GLsizeiptr{count} * index_bytes, index_bytes);
  // One serial serves for good, because the stream keeps its GL name when its store is replaced.
  if (!d.stream_indices_serial) d.stream_indices_serial = NextSerial();
  // Records that the array now points at the index stream. Otherwise a later draw from an index
  // buffer could find its old serial here and skip the bind.
  array.elements = d.stream_indices_serial;
  // The base vertex undoes the shift of the copy: data at byte 320 with stride 32 starts at vertex
  // 10, so with min_index 4 the base is 6 and index 4 reads vertex 10. It may be negative.
  glDrawElementsBaseVertex(PrimitiveMode(type), static_cast<GLsizei>(count), IndexType(index_bytes),
                           reinterpret_cast<const void*>(index_at),
                           static_cast<GLint>(at / stride) - static_cast<GLint>(min_index));
  // Both the stream and the indices are unset after this call, so a following buffer draw must set
  // them again.
  DeviceImpl::Rebind<VertexBuffer>(d.stream, nullptr);
  DeviceImpl::Rebind<IndexBuffer>(d.indices, nullptr);
  d.stream_offset = d.stream_stride = 0;
  return D3D_OK;
}

}  // namespace pgpu
