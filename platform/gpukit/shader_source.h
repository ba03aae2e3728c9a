// The top level of an HLSL or effect source as this layer needs it: global declarations with
// their types, semantics, registers, annotations and initial values (which the compiler
// drops), struct types, function signatures and the spans of effect-only syntax. Function
// bodies are skipped; the compiler checks them.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gpukit/constant_types.h"
#include "platform/gpukit/shader_lexer.h"

namespace pgpukit {

struct Annotation {
  std::string name;
  TypeDesc type;
  std::vector<float> values;  // numeric annotations
  std::string text;           // string annotations
};

struct GlobalDecl {
  std::string name;
  TypeDesc type;
  int line = 0;
  bool is_static = false;
  bool is_const = false;
  bool row_major = false;  // declared row_major (default column_major)
  std::string semantic;
  char register_kind = 0;  // 'c', 's', 'b', 'i' from register(xN), else 0
  int register_index = -1;
  std::vector<Annotation> annotations;
  bool has_initializer = false;
  std::vector<float> initial;  // numeric initial value, flattened in declaration order
  std::string string_value;    // string initial value
  // Token range of the initializer, after '=' and before ',' or ';'.
  std::size_t init_first = 0, init_last = 0;
  // Byte spans: the type name (rewritten for the compiler), the annotation block, the
  // initializer from '=' on, and the whole statement.
  std::size_t type_begin = 0, type_end = 0;
  std::size_t name_begin = 0, name_end = 0;
  std::size_t annotation_begin = 0, annotation_end = 0;
  std::size_t init_begin = 0, init_end = 0;
  std::size_t statement_begin = 0, statement_end = 0;

  // A global that becomes a shader constant: not static, numeric or a sampler.
  bool IsUniform() const { return !is_static && (type.IsNumeric() || type.IsSampler()); }
};

struct FunctionParam {
  std::string name;
  TypeDesc type;
  bool uniform = false;
  std::string semantic;
  std::size_t type_begin = 0, type_end = 0;  // bytes
  std::size_t name_begin = 0, name_end = 0;
};

struct FunctionDecl {
  std::string name;
  int line = 0;
  std::vector<FunctionParam> params;
  std::size_t begin = 0, end = 0;             // bytes: the declaration's first, past the '}'
  std::size_t name_begin = 0, name_end = 0;   // bytes
  std::size_t body_begin = 0;                 // just after the body's '{'
  std::size_t body_first = 0, body_last = 0;  // tokens: the body's '{' and '}'
};

// The type of a struct member as written (for the compiler text's rewrites).
struct StructMemberSpan {
  std::string owner;  // the struct's name
  TypeDesc type;
  std::size_t type_begin = 0, type_end = 0;  // bytes
};

// A technique block: its tokens from the `technique` keyword to the closing brace.
struct TechniqueSpan {
  std::size_t first_token = 0, last_token = 0;
  std::size_t begin = 0, end = 0;  // bytes
};

struct SourceScan {
  std::vector<Token> tokens;  // views into the scanned text, which must outlive the scan
  std::vector<GlobalDecl> globals;
  std::vector<FunctionDecl> functions;
  std::vector<TechniqueSpan> techniques;
  std::map<std::string, TypeDesc, std::less<>> structs;
  std::vector<StructMemberSpan> struct_members;

  const GlobalDecl* FindGlobal(std::string_view name) const;
  // The first function of the name (overloads follow in source order).
  const FunctionDecl* FindFunction(std::string_view name) const;
};

// Scans the text. False with *error ("line N: ...") for what cannot be read at the top level.
bool ScanSource(std::string_view text, SourceScan* scan, std::string* error);

// Reads a type at tokens[*i] (moving *i past it): HLSL scalar, vector and matrix names,
// vector<>/matrix<>, samplers, textures, string and known structs. False when it is none.
bool ParseTypeName(const SourceScan& scan, std::size_t* i, TypeDesc* type);

// Evaluates a constant initializer (numbers, true/false, braces, constructors, + - * / % and
// names of earlier globals with values) to its flattened scalars. False with *error.
bool EvaluateInitializer(const SourceScan& scan, std::size_t first, std::size_t last,
                         std::vector<float>* values, std::string* error);

}  // namespace pgpukit
