// Vertex declarations and flexible vertex formats. Both become a list of elements whose
// attributes sit at the locations of state.h, whatever declared them.
#include <algorithm>

#include "platform/gpu/device_impl.h"

namespace pgpu {
namespace {

// One element as glVertexAttribPointer wants it, plus its size in bytes, which places the next
// element and finds the end of the vertex. size can also hold GL_BGRA, so don't use it as a
// component count.
struct ElementFormat {
  GLint size;
  GLenum type;
  GLboolean normalized;
  int bytes;
};

// False for types the device does not read.
bool FormatOf(std::uint8_t type, ElementFormat* f) {
  switch (type) {
    case D3DDECLTYPE_FLOAT1: *f = {1, GL_FLOAT, GL_FALSE, 4}; return true;
    case D3DDECLTYPE_FLOAT2: *f = {2, GL_FLOAT, GL_FALSE, 8}; return true;
    case D3DDECLTYPE_FLOAT3: *f = {3, GL_FLOAT, GL_FALSE, 12}; return true;
    case D3DDECLTYPE_FLOAT4: *f = {4, GL_FLOAT, GL_FALSE, 16}; return true;
    // Bytes B, G, R, A arrive as (R, G, B, A) / 255.
    case D3DDECLTYPE_D3DCOLOR: *f = {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4}; return true;
    // GL_FALSE keeps integers at their own value: a byte of 255 arrives as 255.0 here, but as 1.0
    // for UBYTE4N.
    case D3DDECLTYPE_UBYTE4: *f = {4, GL_UNSIGNED_BYTE, GL_FALSE, 4}; return true;
    case D3DDECLTYPE_SHORT2: *f = {2, GL_SHORT, GL_FALSE, 4}; return true;
    case D3DDECLTYPE_SHORT4: *f = {4, GL_SHORT, GL_FALSE, 8}; return true;
    case D3DDECLTYPE_UBYTE4N: *f = {4, GL_UNSIGNED_BYTE, GL_TRUE, 4}; return true;
    case D3DDECLTYPE_SHORT2N: *f = {2, GL_SHORT, GL_TRUE, 4}; return true;
    case D3DDECLTYPE_SHORT4N: *f = {4, GL_SHORT, GL_TRUE, 8}; return true;
    case D3DDECLTYPE_USHORT2N: *f = {2, GL_UNSIGNED_SHORT, GL_TRUE, 4}; return true;
    case D3DDECLTYPE_USHORT4N: *f = {4, GL_UNSIGNED_SHORT, GL_TRUE, 8}; return true;
    case D3DDECLTYPE_FLOAT16_2: *f = {2, GL_HALF_FLOAT, GL_FALSE, 4}; return true;
    case D3DDECLTYPE_FLOAT16_4: *f = {4, GL_HALF_FLOAT, GL_FALSE, 8}; return true;
    // *f is left untouched, so a caller that ignores the result works with the zeros it
    // initialised.
    default: return false;
  }
}

// Elements are packed in the order the tests run, each at the running offset, so moving a test
// would shift everything after it. XYZ, NORMAL, DIFFUSE and one two-float texture set land at 0,
// 12, 24 and 28, for 36 bytes. When *ok comes back false the list may be incomplete and must not
// be used.
std::vector<D3DVERTEXELEMENT9> ElementsOfFvf(DWORD fvf, bool* ok) {
  std::vector<D3DVERTEXELEMENT9> e;
  *ok = true;
  std::uint16_t offset = 0;
  auto add = [&](std::uint8_t type, std::uint8_t usage, std::uint8_t index) {
    ElementFormat f{};
    FormatOf(type, &f);
    e.push_back({0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index});
    offset = static_cast<std::uint16_t>(offset + f.bytes);
  };
  // The mask keeps bit 0x4000, so that XYZW (0x4002) isn't taken for D3DFVF_XYZ (0x2).
  const DWORD position = fvf & 0x400E;
  if (position == D3DFVF_XYZ) {
    add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
  } else if (position == D3DFVF_XYZRHW) {
    add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0);
  } else if (position == 0x4002) {  // XYZW
    add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION, 0);
  } else if (position >= 0x6 && position <= 0xE) {  // XYZB1..XYZB5
    add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
    // XYZB1 (0x6) gives 1 and XYZB5 (0xE) gives 5.
    int betas = static_cast<int>((position - 4) / 2);
    // Either flag turns the last beta into four packed indices, leaving one float fewer for
    // weights: XYZB4 with 0x1000 is three weights at offset 12 and the indices at 24.
    const bool last_indices = (fvf & 0x1000) || (fvf & 0x8000);
    const int weights = betas - (last_indices ? 1 : 0);
    // The FLOAT1 to FLOAT4 codes are consecutive, so three weights select FLOAT3. XYZB1 with
    // indices has no weight left and gets no weight element.
    if (weights > 0) add(static_cast<std::uint8_t>(D3DDECLTYPE_FLOAT1 + std::min(weights, 4) - 1), D3DDECLUSAGE_BLENDWEIGHT, 0);
    if (last_indices)
      add((fvf & 0x8000) ? D3DDECLTYPE_D3DCOLOR : D3DDECLTYPE_UBYTE4, D3DDECLUSAGE_BLENDINDICES, 0);
  } else if (position != 0) {
    *ok = false;
  }
  if (fvf & D3DFVF_NORMAL) add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0);
  if (fvf & D3DFVF_PSIZE) add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0);
  if (fvf & D3DFVF_DIFFUSE) add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0);
  if (fvf & D3DFVF_SPECULAR) add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1);
  // The four-bit field can say up to 15; more than eight sets is refused, and the loop stops at
  // eight either way.
  const DWORD sets = (fvf >> 8) & 0xF;
  if (sets > 8) *ok = false;
  for (DWORD i = 0; i < sets && i < 8; ++i) {
    static constexpr std::uint8_t kSizes[4] = {D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT3, D3DDECLTYPE_FLOAT4,
                                               D3DDECLTYPE_FLOAT1};
    // Each set has a two-bit size code from bit 16 up, and its values don't follow the float
    // count: 0 means two floats, 3 means one. A code of 1 in bits 18 and 19 gives set 1 three
    // floats.
    add(kSizes[(fvf >> (16 + 2 * i)) & 3], D3DDECLUSAGE_TEXCOORD, static_cast<std::uint8_t>(i));
  }
  return e;
}

}  // namespace

// The element types must have passed FormatOf already, since an unknown one would count as zero
// bytes here. count leaves out the end marker.
VertexDeclaration::VertexDeclaration(Device* device, const D3DVERTEXELEMENT9* elements, std::size_t count, DWORD fvf)
    : Resource(device), elements_(elements, elements + count), fvf_(fvf), serial_(NextSerial()) {
  for (const D3DVERTEXELEMENT9& e : elements_) {
    ElementFormat f{};
    FormatOf(e.Type, &f);
    // This is the furthest end, not a sum, because elements may come in any order and leave gaps:
    // FLOAT3 at 0 and FLOAT2 at 16 give 24.
    if (e.Stream == 0) vertex_bytes_ = std::max(vertex_bytes_, e.Offset + f.bytes);
    const int location = AttributeLocation(static_cast<D3DDECLUSAGE>(e.Usage), e.UsageIndex);
    // A usage without an attribute has a negative location, which must not reach the shift.
    if (location >= 0 && e.Stream == 0) attribute_mask_ |= 1u << location;
    if (e.Usage == D3DDECLUSAGE_POSITIONT) pretransformed_ = true;
    if (e.Usage == D3DDECLUSAGE_BLENDINDICES && e.UsageIndex == 0) raw_blend_indices_ = e.Type == D3DDECLTYPE_UBYTE4;
  }
}

VertexDeclaration::~VertexDeclaration() {
  // The cached vertex arrays are keyed by this declaration's serial, and dropping them needs the
  // context current.
  device_->MakeCurrent();
  device_->impl_->ForgetDeclaration(serial_);
}

// With null elements this only reports the count, end marker included. Otherwise the array needs
// room for that many entries; the incoming *count isn't read.
HRESULT VertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* elements, unsigned* count) const {
  if (!count) return D3DERR_INVALIDCALL;
  if (elements) {
    std::copy(elements_.begin(), elements_.end(), elements);
    elements[elements_.size()] = D3DDECL_END;
  }
  *count = static_cast<unsigned>(elements_.size() + 1);
  return D3D_OK;
}

HRESULT Device::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, VertexDeclaration** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (!elements) return D3DERR_INVALIDCALL;
  std::size_t n = 0;
  for (; elements[n].Stream != 0xFF; ++n) {
    ElementFormat f{};
    // Up to 64 elements may precede the end marker, in streams 0 to 15. The type check here is
    // what lets the constructor ignore FormatOf's result.
    if (n >= 64 || !FormatOf(elements[n].Type, &f) || elements[n].Stream >= 16) return D3DERR_INVALIDCALL;
    // Two elements with the same usage and index would claim the same attribute location.
    for (std::size_t j = 0; j < n; ++j)
      if (elements[j].Usage == elements[n].Usage && elements[j].UsageIndex == elements[n].UsageIndex)
        return D3DERR_INVALIDCALL;
  }
  *out = new VertexDeclaration(this, elements, n, 0);
  return D3D_OK;
}

HRESULT Device::SetVertexDeclaration(VertexDeclaration* declaration) {
  // SetFVF clears the declaration, so passing null while an FVF is active compares equal yet still
  // changes the vertex input; the second test catches that.
  if (declaration != impl_->declaration || impl_->fvf) FlushPendingDraw();
  DeviceImpl::Rebind(impl_->declaration, declaration);
  impl_->fvf = 0;
  return D3D_OK;
}

HRESULT Device::GetVertexDeclaration(VertexDeclaration** declaration) {
  if (!declaration) return D3DERR_INVALIDCALL;
  *declaration = impl_->CurrentDeclaration();
  if (*declaration) (*declaration)->AddRef();
  return D3D_OK;
}

// An FVF and a declaration replace each other. Each FVF's declaration is built once and kept in
// fvf_declarations until Teardown, so switching between formats costs a lookup.
HRESULT Device::SetFVF(DWORD fvf) {
  DeviceImpl& d = *impl_;
  if (fvf != d.fvf || d.declaration) FlushPendingDraw();
  // Zero ends the FVF but leaves a bound declaration in place.
  if (fvf == 0) {
    d.fvf = 0;
    return D3D_OK;
  }
  if (fvf != d.fvf || !d.fvf_declaration) {
    auto found = d.fvf_declarations.find(fvf);
    if (found == d.fvf_declarations.end()) {
      bool ok = false;
      std::vector<D3DVERTEXELEMENT9> elements = ElementsOfFvf(fvf, &ok);
      // Nothing has been stored yet, so a refused FVF leaves the previous vertex input in force.
      if (!ok) return D3DERR_INVALIDCALL;
      auto* decl = new VertexDeclaration(this, elements.data(), elements.size(), fvf);
      // The cache's binding now keeps the declaration alive in place of a public reference;
      // Teardown undoes it with Unbind.
      decl->MakeDeviceOwned();
      found = d.fvf_declarations.emplace(fvf, decl).first;
    }
    d.fvf_declaration = found->second;
  }
  DeviceImpl::Rebind<VertexDeclaration>(d.declaration, nullptr);
  d.fvf = fvf;
  return D3D_OK;
}

// Without an active FVF, a bound declaration answers with the code it was built from, which is 0
// for those from CreateVertexDeclaration.
HRESULT Device::GetFVF(DWORD* fvf) const {
  if (!fvf) return D3DERR_INVALIDCALL;
  *fvf = impl_->fvf ? impl_->fvf : (impl_->declaration ? impl_->declaration->fvf_ : 0);
  return D3D_OK;
}

// Sets up the vertex array bound now for a declaration read from a buffer.
void SetupAttributes(const std::vector<D3DVERTEXELEMENT9>& elements, DWORD offset, DWORD stride) {
  for (const D3DVERTEXELEMENT9& e : elements) {
    if (e.Stream != 0) continue;
    const int location = AttributeLocation(static_cast<D3DDECLUSAGE>(e.Usage), e.UsageIndex);
    ElementFormat f{};
    if (location < 0 || !FormatOf(e.Type, &f)) continue;
    glEnableVertexAttribArray(static_cast<GLuint>(location));
    // GL takes the last argument as a byte offset into the buffer bound to GL_ARRAY_BUFFER at this
    // call, so the right buffer must be bound first. A stream offset of 64 and an element at 12
    // give 76.
    glVertexAttribPointer(static_cast<GLuint>(location), f.size, f.type, f.normalized, static_cast<GLsizei>(stride),
                          reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset + e.Offset)));
  }
}

}  // namespace pgpu
