#include "platform/gpukit/shader_source.h"

#include <cmath>
#include <cstdlib>

namespace pgpukit {
namespace {

constexpr std::string_view kModifiers[] = {
    "static", "uniform", "extern", "const", "shared", "volatile", "row_major", "column_major",
    "inline", "precise", "in", "out", "inout", "linear", "centroid", "nointerpolation",
    "noperspective", "sample", "snorm", "unorm"};

bool IsModifier(std::string_view word) {
  for (std::string_view m : kModifiers)
    if (word == m) return true;
  return false;
}

std::string At(const Token& t) { return "line " + std::to_string(t.line) + ": "; }

// Parses "N" or "NxM" (each 1..4) after a scalar type name.
bool ParseShape(std::string_view rest, int* rows, int* columns, bool* matrix) {
  auto digit = [](char c) { return c >= '1' && c <= '4'; };
  if (rest.empty()) {
    *rows = *columns = 1;
    *matrix = false;
    return true;
  }
  if (rest.size() == 1 && digit(rest[0])) {
    *rows = 1;
    *columns = rest[0] - '0';
    *matrix = false;
    return *columns >= 1;
  }
  if (rest.size() == 3 && digit(rest[0]) && rest[1] == 'x' && digit(rest[2])) {
    *rows = rest[0] - '0';
    *columns = rest[2] - '0';
    *matrix = true;
    return true;
  }
  return false;
}

bool ScalarBase(std::string_view word, D3DXPARAMETER_TYPE* type, std::string_view* rest) {
  struct Base {
    std::string_view name;
    D3DXPARAMETER_TYPE type;
  };
  static constexpr Base kBases[] = {{"float", D3DXPT_FLOAT}, {"half", D3DXPT_FLOAT},
                                    {"double", D3DXPT_FLOAT}, {"int", D3DXPT_INT},
                                    {"uint", D3DXPT_INT},    {"dword", D3DXPT_INT},
                                    {"bool", D3DXPT_BOOL}};
  for (const Base& b : kBases) {
    if (word.substr(0, b.name.size()) == b.name) {
      *type = b.type;
      *rest = word.substr(b.name.size());
      return true;
    }
  }
  return false;
}

bool IsPunct(const Token& t, std::string_view p) {
  return t.kind == TokenKind::kPunct && t.text == p;
}
bool IsWord(const Token& t, std::string_view w) {
  return t.kind == TokenKind::kIdentifier && t.text == w;
}

// Index of the token closing the bracket opened at tokens[open].
std::size_t MatchingClose(const std::vector<Token>& tokens, std::size_t open) {
  const std::string_view o = tokens[open].text;
  const std::string_view c = o == "{" ? "}" : o == "(" ? ")" : o == "[" ? "]" : ">";
  int depth = 0;
  for (std::size_t i = open; tokens[i].kind != TokenKind::kEnd; ++i) {
    if (IsPunct(tokens[i], o)) ++depth;
    if (IsPunct(tokens[i], c) && --depth == 0) return i;
  }
  return tokens.size() - 1;
}

// Brackets and signs a constant value may nest: each level is a few frames of the recursive
// descent, and a file must not be able to exhaust the stack.
constexpr int kMaxConstantNesting = 256;

struct Evaluator {
  const SourceScan& scan;
  std::size_t i;
  std::size_t last;
  std::string* error;
  int depth = 0;

  const Token& Peek() const { return scan.tokens[i < last ? i : last]; }
  bool Fail(const std::string& what) {
    *error = At(Peek()) + what;
    return false;
  }

  bool Expression(std::vector<float>* out) {
    if (!Term(out)) return false;
    while (i < last && (IsPunct(Peek(), "+") || IsPunct(Peek(), "-"))) {
      const bool add = Peek().text == "+";
      ++i;
      std::vector<float> rhs;
      if (!Term(&rhs) || !Combine(out, rhs, add ? '+' : '-')) return false;
    }
    return true;
  }
  bool Term(std::vector<float>* out) {
    if (!Unary(out)) return false;
    while (i < last && (IsPunct(Peek(), "*") || IsPunct(Peek(), "/") || IsPunct(Peek(), "%"))) {
      const char op = Peek().text[0];
      ++i;
      std::vector<float> rhs;
      if (!Unary(&rhs) || !Combine(out, rhs, op)) return false;
    }
    return true;
  }
  bool Combine(std::vector<float>* lhs, const std::vector<float>& rhs, char op) {
    if (lhs->empty() || rhs.empty()) return Fail("empty value in a constant expression");
    if (lhs->size() != rhs.size() && lhs->size() != 1 && rhs.size() != 1)
      return Fail("mismatched sizes in a constant expression");
    const std::size_t n = lhs->size() > rhs.size() ? lhs->size() : rhs.size();
    std::vector<float> result(n);
    for (std::size_t k = 0; k < n; ++k) {
      const float a = (*lhs)[lhs->size() == 1 ? 0 : k];
      const float b = rhs[rhs.size() == 1 ? 0 : k];
      // % as HLSL's: the remainder of the truncated quotient, with the dividend's sign.
      result[k] = op == '+' ? a + b : op == '-' ? a - b : op == '*' ? a * b : op == '%' ? std::fmod(a, b) : a / b;
    }
    *lhs = std::move(result);
    return true;
  }
  // Every nested value comes back through here: the one place that bounds the depth.
  bool Unary(std::vector<float>* out) {
    if (depth == kMaxConstantNesting) return Fail("constant value nested too deeply");
    ++depth;
    const bool ok = SignedPrimary(out);
    --depth;
    return ok;
  }
  bool SignedPrimary(std::vector<float>* out) {
    if (i < last && (IsPunct(Peek(), "-") || IsPunct(Peek(), "+"))) {
      const bool negate = Peek().text == "-";
      ++i;
      if (!Unary(out)) return false;
      if (negate)
        for (float& v : *out) v = -v;
      return true;
    }
    return Primary(out);
  }
  bool List(std::string_view close, std::vector<float>* out) {
    while (i < last && !IsPunct(Peek(), close)) {
      std::vector<float> item;
      if (!Expression(&item)) return false;
      out->insert(out->end(), item.begin(), item.end());
      if (i < last && IsPunct(Peek(), ",")) ++i;
      else if (!(i < last && IsPunct(Peek(), close))) return Fail("expected ',' or '" + std::string(close) + "'");
    }
    if (i >= last) return Fail("unterminated list");
    ++i;
    return true;
  }
  bool Primary(std::vector<float>* out) {
    if (i >= last) return Fail("missing value");
    const Token& t = Peek();
    if (t.kind == TokenKind::kNumber) {
      const std::string text(t.text);
      char* stop = nullptr;
      double v = text.size() > 2 && (text[1] == 'x' || text[1] == 'X')
                     ? static_cast<double>(std::strtoul(text.c_str(), &stop, 16))
                     : std::strtod(text.c_str(), &stop);
      out->assign(1, static_cast<float>(v));
      ++i;
      return true;
    }
    if (IsPunct(t, "{")) {
      ++i;
      return List("}", out);
    }
    if (IsPunct(t, "(")) {
      ++i;
      if (!Expression(out)) return false;
      if (!(i < last && IsPunct(Peek(), ")"))) return Fail("expected ')'");
      ++i;
      return true;
    }
    if (t.kind == TokenKind::kIdentifier) {
      if (t.text == "true" || t.text == "TRUE" || t.text == "false" || t.text == "FALSE") {
        out->assign(1, (t.text == "true" || t.text == "TRUE") ? 1.0f : 0.0f);
        ++i;
        return true;
      }
      std::size_t j = i;
      TypeDesc type;
      if (ParseTypeName(scan, &j, &type) && j < last && IsPunct(scan.tokens[j < last ? j : last], "(")) {
        i = j + 1;
        return List(")", out);
      }
      if (const GlobalDecl* g = scan.FindGlobal(t.text); g && g->has_initializer) {
        *out = g->initial;
        ++i;
        return true;
      }
      return Fail("'" + std::string(t.text) + "' is not a constant value");
    }
    return Fail("unexpected '" + std::string(t.text) + "' in a constant value");
  }
};

class Scanner {
 public:
  Scanner(SourceScan* scan, std::string* error) : s_(*scan), t_(scan->tokens), error_(error) {}

  bool Run() {
    std::size_t i = 0;
    while (tk(i).kind != TokenKind::kEnd) {
      const Token& t = tk(i);
      if (IsPunct(t, ";")) {
        ++i;
      } else if (IsWord(t, "struct")) {
        if (!Struct(&i)) return false;
      } else if (IsWord(t, "technique") || IsWord(t, "technique9")) {
        std::size_t open = i;
        while (tk(open).kind != TokenKind::kEnd && !IsPunct(tk(open), "{")) ++open;
        if (tk(open).kind == TokenKind::kEnd) return Fail(t, "technique without a body");
        const std::size_t close = MatchingClose(t_, open);
        if (tk(close).kind == TokenKind::kEnd) return Fail(t, "unterminated technique");
        s_.techniques.push_back({i, close, t.offset, tk(close).offset + 1});
        i = close + 1;
      } else if (IsWord(t, "typedef")) {
        while (tk(i).kind != TokenKind::kEnd && !IsPunct(tk(i), ";")) ++i;
      } else if (IsWord(t, "cbuffer") || IsWord(t, "tbuffer") || IsWord(t, "technique10") ||
                 IsWord(t, "technique11") || IsWord(t, "namespace") || IsWord(t, "interface") ||
                 IsWord(t, "class")) {
        return Fail(t, "unsupported construct '" + std::string(t.text) + "'");
      } else if (!Declaration(&i)) {
        return false;
      }
    }
    return true;
  }

 private:
  bool Fail(const Token& t, const std::string& what) {
    *error_ = At(t) + what;
    return false;
  }
  bool Expect(std::size_t* i, std::string_view p) {
    if (!IsPunct(tk(*i), p))
      return Fail(tk(*i), "expected '" + std::string(p) + "' before '" + std::string(tk(*i).text) + "'");
    ++*i;
    return true;
  }
  bool Name(std::size_t* i, std::string* name) {
    if (tk(*i).kind != TokenKind::kIdentifier)
      return Fail(tk(*i), "expected a name before '" + std::string(tk(*i).text) + "'");
    *name = std::string(tk((*i)++).text);
    return true;
  }
  // `[N]`, or `[N][M]...` of a multi-dimensional array, whose elements count in order
  // (t[i][j] is element i * M + j, as its registers follow one another).
  bool ArraySize(std::size_t* i, int* elements) {
    while (IsPunct(tk(*i), "[")) {
      const std::size_t close = MatchingClose(t_, *i);
      std::vector<float> value;
      if (!EvaluateInitializer(s_, *i + 1, close, &value, error_)) return false;
      const int total = *elements > 0 ? *elements : 1;
      if (value.size() != 1 || !(value[0] >= 1) || value[0] * total > 65536)
        return Fail(tk(*i), "bad array size");
      *elements = total * static_cast<int>(value[0]);
      *i = close + 1;
    }
    return true;
  }

  bool Struct(std::size_t* i) {
    const Token& start = tk(*i);
    ++*i;
    std::string name;
    if (!Name(i, &name) || !Expect(i, "{")) return false;
    TypeDesc type;
    type.cls = D3DXPC_STRUCT;
    type.type = D3DXPT_VOID;
    while (!IsPunct(tk(*i), "}")) {
      if (tk(*i).kind == TokenKind::kEnd) return Fail(start, "unterminated struct");
      bool row_major = false;
      while (tk(*i).kind == TokenKind::kIdentifier && IsModifier(tk(*i).text)) {
        if (tk(*i).text == "row_major") row_major = true;
        ++*i;
      }
      TypeDesc member_type;
      const std::size_t type_begin = tk(*i).offset;
      if (!ParseTypeName(s_, i, &member_type))
        return Fail(tk(*i), "unknown type '" + std::string(tk(*i).text) + "'");
      s_.struct_members.push_back(
          {name, member_type, type_begin, tk(*i - 1).offset + tk(*i - 1).text.size()});
      if (row_major && member_type.cls == D3DXPC_MATRIX_COLUMNS) member_type.cls = D3DXPC_MATRIX_ROWS;
      for (;;) {
        TypeDesc::Member m;
        m.type = member_type;
        if (!Name(i, &m.name) || !ArraySize(i, &m.type.elements)) return false;
        while (IsPunct(tk(*i), ":")) {
          ++*i;
          if (!Name(i, &m.semantic)) return false;
        }
        type.members.push_back(std::move(m));
        if (IsPunct(tk(*i), ",")) {
          ++*i;
          continue;
        }
        if (!Expect(i, ";")) return false;
        break;
      }
    }
    ++*i;
    s_.structs[name] = std::move(type);
    return true;
  }

  bool Annotations(std::size_t* i, std::vector<Annotation>* out) {
    ++*i;  // '<'
    while (!IsPunct(tk(*i), ">")) {
      if (tk(*i).kind == TokenKind::kEnd) return Fail(tk(*i), "unterminated annotations");
      Annotation a;
      if (!ParseTypeName(s_, i, &a.type))
        return Fail(tk(*i), "unknown annotation type '" + std::string(tk(*i).text) + "'");
      if (!Name(i, &a.name) || !Expect(i, "=")) return false;
      std::size_t end = *i;
      while (tk(end).kind != TokenKind::kEnd && !IsPunct(tk(end), ";")) ++end;
      if (a.type.type == D3DXPT_STRING) {
        if (tk(*i).kind != TokenKind::kString) return Fail(tk(*i), "expected a string");
        a.text = std::string(tk(*i).text.substr(1, tk(*i).text.size() - 2));
      } else if (!EvaluateInitializer(s_, *i, end, &a.values, error_)) {
        return false;
      }
      *i = end;
      if (!Expect(i, ";")) return false;
      out->push_back(std::move(a));
    }
    ++*i;
    return true;
  }

  bool Function(std::size_t* i, const Token& start, std::string name, std::size_t name_begin) {
    FunctionDecl f;
    f.begin = start.offset;
    f.name_begin = name_begin;
    f.name_end = name_begin + name.size();
    f.name = std::move(name);
    f.line = start.line;
    ++*i;  // '('
    while (!IsPunct(tk(*i), ")")) {
      if (tk(*i).kind == TokenKind::kEnd) return Fail(start, "unterminated parameter list");
      FunctionParam p;
      while (tk(*i).kind == TokenKind::kIdentifier && IsModifier(tk(*i).text)) {
        if (tk(*i).text == "uniform") p.uniform = true;
        ++*i;
      }
      if (IsWord(tk(*i), "void") && IsPunct(tk(*i + 1), ")")) {
        ++*i;
        break;
      }
      p.type_begin = tk(*i).offset;
      if (!ParseTypeName(s_, i, &p.type))
        return Fail(tk(*i), "unknown type '" + std::string(tk(*i).text) + "'");
      p.type_end = tk(*i - 1).offset + tk(*i - 1).text.size();
      p.name_begin = tk(*i).offset;
      if (!Name(i, &p.name)) return false;
      p.name_end = tk(*i - 1).offset + tk(*i - 1).text.size();
      if (!ArraySize(i, &p.type.elements)) return false;
      while (IsPunct(tk(*i), ":")) {
        ++*i;
        if (!Name(i, &p.semantic)) return false;
      }
      int depth = 0;  // skip a default value
      while (tk(*i).kind != TokenKind::kEnd &&
             !(depth == 0 && (IsPunct(tk(*i), ",") || IsPunct(tk(*i), ")")))) {
        if (IsPunct(tk(*i), "(")) ++depth;
        if (IsPunct(tk(*i), ")")) --depth;
        ++*i;
      }
      f.params.push_back(std::move(p));
      if (IsPunct(tk(*i), ",")) ++*i;
    }
    ++*i;  // ')'
    while (IsPunct(tk(*i), ":")) {
      ++*i;
      std::string semantic;
      if (!Name(i, &semantic)) return false;
    }
    if (IsPunct(tk(*i), ";")) {
      ++*i;
      return true;
    }
    if (!IsPunct(tk(*i), "{")) return Fail(tk(*i), "expected a function body");
    f.body_begin = tk(*i).offset + 1;
    const std::size_t close = MatchingClose(t_, *i);
    if (tk(close).kind == TokenKind::kEnd) return Fail(start, "unterminated function body");
    f.body_first = *i;
    f.body_last = close;
    f.end = tk(close).offset + 1;
    *i = close + 1;
    s_.functions.push_back(std::move(f));
    return true;
  }

  bool Declaration(std::size_t* i) {
    const Token& start = tk(*i);
    bool is_static = false, is_const = false, row_major = false;
    while (tk(*i).kind == TokenKind::kIdentifier && IsModifier(tk(*i).text)) {
      if (tk(*i).text == "static") is_static = true;
      if (tk(*i).text == "const") is_const = true;
      if (tk(*i).text == "row_major") row_major = true;
      ++*i;
    }
    const std::size_t type_begin = tk(*i).offset;
    TypeDesc type;
    if (IsWord(tk(*i), "void")) {
      ++*i;
    } else if (!ParseTypeName(s_, i, &type)) {
      if (tk(*i).kind == TokenKind::kIdentifier)
        return Fail(tk(*i), "unsupported construct or unknown type '" + std::string(tk(*i).text) + "'");
      return Fail(tk(*i), "unexpected '" + std::string(tk(*i).text) + "'");
    }
    const std::size_t type_end = tk(*i - 1).offset + tk(*i - 1).text.size();
    if (row_major && type.cls == D3DXPC_MATRIX_COLUMNS) type.cls = D3DXPC_MATRIX_ROWS;
    std::string name;
    std::size_t name_begin = tk(*i).offset;
    if (!Name(i, &name)) return false;
    if (IsPunct(tk(*i), "(")) return Function(i, start, std::move(name), name_begin);
    for (;;) {
      GlobalDecl g;
      g.name_begin = name_begin;
      g.name_end = name_begin + name.size();
      g.name = std::move(name);
      g.type = type;
      g.line = start.line;
      g.is_static = is_static;
      g.is_const = is_const;
      g.row_major = row_major;
      g.type_begin = type_begin;
      g.type_end = type_end;
      g.statement_begin = start.offset;
      if (!ArraySize(i, &g.type.elements)) return false;
      while (IsPunct(tk(*i), ":")) {
        ++*i;
        if (IsWord(tk(*i), "register")) {
          ++*i;
          if (!Expect(i, "(")) return false;
          const std::string_view reg = tk(*i).text;
          if (tk(*i).kind != TokenKind::kIdentifier || reg.size() < 2)
            return Fail(tk(*i), "bad register");
          g.register_kind = static_cast<char>(reg[0] | 0x20);
          g.register_index = std::atoi(std::string(reg.substr(1)).c_str());
          ++*i;
          if (!Expect(i, ")")) return false;
        } else if (IsWord(tk(*i), "packoffset")) {
          return Fail(tk(*i), "unsupported construct 'packoffset'");
        } else if (!Name(i, &g.semantic)) {
          return false;
        }
      }
      if (IsPunct(tk(*i), "<")) {
        g.annotation_begin = tk(*i).offset;
        if (!Annotations(i, &g.annotations)) return false;
        g.annotation_end = tk(*i - 1).offset + 1;
      }
      if (IsPunct(tk(*i), "=")) {
        g.has_initializer = true;
        g.init_begin = tk(*i).offset;
        ++*i;
        g.init_first = *i;
        int depth = 0;
        while (tk(*i).kind != TokenKind::kEnd &&
               !(depth == 0 && (IsPunct(tk(*i), ",") || IsPunct(tk(*i), ";")))) {
          if (IsPunct(tk(*i), "{") || IsPunct(tk(*i), "(")) ++depth;
          if (IsPunct(tk(*i), "}") || IsPunct(tk(*i), ")")) --depth;
          ++*i;
        }
        g.init_last = *i;
        g.init_end = tk(*i).offset;
        if (g.type.type == D3DXPT_STRING) {
          const Token& v = tk(g.init_first);
          if (v.kind != TokenKind::kString) return Fail(v, "expected a string");
          g.string_value = std::string(v.text.substr(1, v.text.size() - 2));
        } else if (g.type.IsNumeric()) {
          if (!EvaluateInitializer(s_, g.init_first, g.init_last, &g.initial, error_)) return false;
          const std::size_t want = static_cast<std::size_t>(g.type.TotalScalars());
          if (g.initial.size() == 1 && want > 1) g.initial.assign(want, g.initial[0]);
          if (g.initial.size() != want)
            return Fail(tk(g.init_first), "initial value of '" + g.name + "' has " +
                                              std::to_string(g.initial.size()) + " values, not " +
                                              std::to_string(want));
        }
      }
      const bool more = IsPunct(tk(*i), ",");
      if (!more && !IsPunct(tk(*i), ";")) return Fail(tk(*i), "expected ';' after '" + g.name + "'");
      g.statement_end = tk(*i).offset + 1;
      s_.globals.push_back(std::move(g));
      ++*i;
      if (!more) return true;
      name_begin = tk(*i).offset;
      if (!Name(i, &name)) return false;
    }
  }

  // Past the end every read sees the final kEnd token.
  const Token& tk(std::size_t k) const { return k < t_.size() ? t_[k] : t_.back(); }

  SourceScan& s_;
  const std::vector<Token>& t_;
  std::string* error_;
};

}  // namespace

const GlobalDecl* SourceScan::FindGlobal(std::string_view name) const {
  for (const GlobalDecl& g : globals)
    if (g.name == name) return &g;
  return nullptr;
}

const FunctionDecl* SourceScan::FindFunction(std::string_view name) const {
  for (const FunctionDecl& f : functions)
    if (f.name == name) return &f;
  return nullptr;
}

bool ParseTypeName(const SourceScan& scan, std::size_t* i, TypeDesc* type) {
  const std::vector<Token>& tokens = scan.tokens;
  auto t = [&](std::size_t k) -> const Token& { return k < tokens.size() ? tokens[k] : tokens.back(); };
  const Token& word = t(*i);
  if (word.kind != TokenKind::kIdentifier) return false;
  *type = TypeDesc{};
  const std::string_view w = word.text;
  struct Object {
    std::string_view name;
    D3DXPARAMETER_TYPE type;
  };
  static constexpr Object kObjects[] = {
      {"sampler", D3DXPT_SAMPLER},         {"sampler1D", D3DXPT_SAMPLER1D},
      {"sampler2D", D3DXPT_SAMPLER2D},     {"sampler3D", D3DXPT_SAMPLER3D},
      {"samplerCUBE", D3DXPT_SAMPLERCUBE}, {"texture", D3DXPT_TEXTURE},
      {"Texture", D3DXPT_TEXTURE},         {"texture1D", D3DXPT_TEXTURE1D},
      {"texture2D", D3DXPT_TEXTURE2D},     {"texture3D", D3DXPT_TEXTURE3D},
      {"textureCUBE", D3DXPT_TEXTURECUBE}, {"string", D3DXPT_STRING}};
  for (const Object& o : kObjects) {
    if (w == o.name) {
      type->cls = D3DXPC_OBJECT;
      type->type = o.type;
      ++*i;
      return true;
    }
  }
  if (w == "vector" || w == "matrix") {
    const bool matrix = w == "matrix";
    type->type = D3DXPT_FLOAT;
    type->rows = matrix ? 4 : 1;
    type->columns = 4;
    type->cls = matrix ? D3DXPC_MATRIX_COLUMNS : D3DXPC_VECTOR;
    ++*i;
    if (IsPunct(t(*i), "<")) {
      std::size_t j = *i + 1;
      TypeDesc base;
      if (!ParseTypeName(scan, &j, &base) || base.cls != D3DXPC_SCALAR) return false;
      type->type = base.type;
      auto number = [&](int* out) {
        if (!IsPunct(t(j), ",") || t(j + 1).kind != TokenKind::kNumber) return false;
        *out = std::atoi(std::string(t(j + 1).text).c_str());
        j += 2;
        return *out >= 1 && *out <= 4;
      };
      if (matrix ? !(number(&type->rows) && number(&type->columns)) : !number(&type->columns))
        return false;
      if (!IsPunct(t(j), ">")) return false;
      *i = j + 1;
    }
    return true;
  }
  D3DXPARAMETER_TYPE base;
  std::string_view rest;
  if (ScalarBase(w, &base, &rest)) {
    bool matrix = false;
    if (!ParseShape(rest, &type->rows, &type->columns, &matrix)) return false;
    type->type = base;
    type->cls = matrix ? D3DXPC_MATRIX_COLUMNS : rest.empty() ? D3DXPC_SCALAR : D3DXPC_VECTOR;
    ++*i;
    return true;
  }
  if (auto it = scan.structs.find(w); it != scan.structs.end()) {
    *type = it->second;
    ++*i;
    return true;
  }
  return false;
}

bool EvaluateInitializer(const SourceScan& scan, std::size_t first, std::size_t last,
                         std::vector<float>* values, std::string* error) {
  values->clear();
  Evaluator e{scan, first, last, error};
  if (!e.Expression(values)) return false;
  if (e.i != last) return e.Fail("unexpected '" + std::string(e.Peek().text) + "'");
  return true;
}

bool ScanSource(std::string_view text, SourceScan* scan, std::string* error) {
  *scan = SourceScan{};
  if (!Tokenize(text, &scan->tokens, error)) return false;
  return Scanner(scan, error).Run();
}

}  // namespace pgpukit
