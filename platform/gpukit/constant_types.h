// The descriptions of shader constants and effect parameters, with the class and type codes
// of D3DX 9 so that engine code reads as its design does.
#pragma once

#include <string>
#include <vector>

#include "platform/gpu/types.h"

namespace pgpukit {

using pgpu::DWORD;

enum D3DXPARAMETER_CLASS : DWORD {
  D3DXPC_SCALAR = 0,
  D3DXPC_VECTOR = 1,
  D3DXPC_MATRIX_ROWS = 2,
  D3DXPC_MATRIX_COLUMNS = 3,
  D3DXPC_OBJECT = 4,
  D3DXPC_STRUCT = 5,
};

enum D3DXPARAMETER_TYPE : DWORD {
  D3DXPT_VOID = 0,
  D3DXPT_BOOL = 1,
  D3DXPT_INT = 2,
  D3DXPT_FLOAT = 3,
  D3DXPT_STRING = 4,
  D3DXPT_TEXTURE = 5,
  D3DXPT_TEXTURE1D = 6,
  D3DXPT_TEXTURE2D = 7,
  D3DXPT_TEXTURE3D = 8,
  D3DXPT_TEXTURECUBE = 9,
  D3DXPT_SAMPLER = 10,
  D3DXPT_SAMPLER1D = 11,
  D3DXPT_SAMPLER2D = 12,
  D3DXPT_SAMPLER3D = 13,
  D3DXPT_SAMPLERCUBE = 14,
  D3DXPT_PIXELSHADER = 15,
  D3DXPT_VERTEXSHADER = 16,
};

enum D3DXREGISTER_SET : DWORD {
  D3DXRS_BOOL = 0,
  D3DXRS_INT4 = 1,
  D3DXRS_FLOAT4 = 2,
  D3DXRS_SAMPLER = 3,
};

// A declared type: class, base type, shape, array length and struct members.
struct TypeDesc {
  D3DXPARAMETER_CLASS cls = D3DXPC_SCALAR;
  D3DXPARAMETER_TYPE type = D3DXPT_VOID;
  int rows = 1;
  int columns = 1;
  int elements = 0;  // 0: not an array
  struct Member;
  std::vector<Member> members;  // D3DXPC_STRUCT

  bool IsNumeric() const {
    return type == D3DXPT_BOOL || type == D3DXPT_INT || type == D3DXPT_FLOAT ||
           cls == D3DXPC_STRUCT;
  }
  bool IsSampler() const { return type >= D3DXPT_SAMPLER && type <= D3DXPT_SAMPLERCUBE; }
  bool IsTexture() const { return type >= D3DXPT_TEXTURE && type <= D3DXPT_TEXTURECUBE; }
  // Scalars in one element (struct members included), and in the whole value.
  int ElementScalars() const;
  int TotalScalars() const { return ElementScalars() * (elements > 0 ? elements : 1); }
  // The same type without its array dimension.
  TypeDesc Element() const;
  // Float registers the value takes in shader models 1-3: a scalar or vector one, a matrix one
  // per column (column_major) or row (row_major); array elements and struct members each
  // start a register of their own, as the constant table of Direct3D 9 reports them.
  int Registers() const;
  int ElementRegisters() const;
};

struct TypeDesc::Member {
  std::string name;
  std::string semantic;
  TypeDesc type;
};

// Defined once Member is complete: copying the members needs their type.
inline TypeDesc TypeDesc::Element() const {
  TypeDesc e = *this;
  e.elements = 0;
  return e;
}

inline int TypeDesc::ElementScalars() const {
  if (cls == D3DXPC_STRUCT) {
    int total = 0;
    for (const Member& m : members) total += m.type.TotalScalars();
    return total;
  }
  if (cls == D3DXPC_OBJECT) return 1;
  return rows * columns;
}

inline int TypeDesc::ElementRegisters() const {
  if (cls == D3DXPC_STRUCT) {
    int total = 0;
    for (const Member& m : members) total += m.type.Registers();
    return total;
  }
  if (cls == D3DXPC_MATRIX_COLUMNS) return columns;
  if (cls == D3DXPC_MATRIX_ROWS) return rows;
  return 1;
}

inline int TypeDesc::Registers() const { return ElementRegisters() * (elements > 0 ? elements : 1); }

}  // namespace pgpukit
