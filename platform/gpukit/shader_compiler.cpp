#include "platform/gpukit/shader_compiler.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <map>
#include <unordered_set>
#include <vector>

#include <spirv_glsl.hpp>

#include "platform/files/files.h"
#include "platform/gpu/state.h"
#include "platform/gpukit/hlsl_front.h"

namespace pgpukit {
namespace {

constexpr int kVertexRegisters = pgpu::kVertexConstantRegisters;
constexpr int kPixelRegisters = pgpu::kPixelConstantRegisters;

// ---- Files ---------------------------------------------------------------------------------

bool ReadWholeFile(const char* path, std::string* text) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(pfiles::OpenFile(path, "rb"), std::fclose);
  if (!f) return false;
  text->clear();
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) text->append(buffer, n);
  return !std::ferror(f.get());
}

// ---- Source preparation ----------------------------------------------------------------------

std::string FloatTypeName(const TypeDesc& t) {
  if (t.cls == D3DXPC_SCALAR) return "float";
  if (t.cls == D3DXPC_VECTOR) return "float" + std::to_string(t.columns);
  return "float" + std::to_string(t.rows) + "x" + std::to_string(t.columns);
}

void Blank(std::string* text, std::size_t begin, std::size_t end) {
  for (std::size_t i = begin; i < end && i < text->size(); ++i)
    if ((*text)[i] != '\n') (*text)[i] = ' ';
}

// Int and bool constants live in float registers. A scalar or vector one becomes a float
// constant under another name and a static of its own type read from it, so that the code
// keeps integer arithmetic and bool logic; arrays and matrices become float constants.
constexpr std::string_view kRenamed = "pelm_u_";

bool IntOrBool(const TypeDesc& t) { return t.type == D3DXPT_INT || t.type == D3DXPT_BOOL; }
bool KeepsItsType(const TypeDesc& t) { return t.elements == 0 && (t.cls == D3DXPC_SCALAR || t.cls == D3DXPC_VECTOR); }
std::string DeclaredTypeName(const TypeDesc& t) {
  const std::string base = t.type == D3DXPT_BOOL ? "bool" : "int";
  return t.cls == D3DXPC_SCALAR ? base : base + std::to_string(t.columns);
}

// The structs a constant's type takes in, nested ones included.
void NoteStructs(const SourceScan& scan, const TypeDesc& t, std::vector<std::string>* names) {
  for (const auto& [name, type] : scan.structs) {
    if (type.members.size() != t.members.size() || t.cls != D3DXPC_STRUCT) continue;
    bool same = true;
    for (std::size_t k = 0; k < type.members.size() && same; ++k) same = type.members[k].name == t.members[k].name;
    if (!same) continue;
    bool known = false;
    for (const std::string& n : *names) known = known || n == name;
    if (!known) names->push_back(name);
  }
  for (const TypeDesc::Member& m : t.members)
    if (m.type.cls == D3DXPC_STRUCT) NoteStructs(scan, m.type, names);
}

void BuildCompilerText(PreparedSource* s) {
  std::string text = s->preprocessed;
  for (const TechniqueSpan& t : s->scan.techniques) Blank(&text, t.begin, t.end);
  struct Edit {
    std::size_t begin, end;
    std::string replacement;
  };
  std::vector<Edit> edits;
  std::size_t last_type = std::string::npos;
  std::vector<std::string> constant_structs;
  std::unordered_set<std::string_view> read;  // names in function bodies
  for (const FunctionDecl& f : s->scan.functions)
    for (std::size_t k = f.body_first; k < f.body_last && k < s->scan.tokens.size(); ++k)
      if (s->scan.tokens[k].kind == TokenKind::kIdentifier) read.insert(s->scan.tokens[k].text);
  std::vector<std::pair<std::size_t, std::string>> statics;  // by statement: the type's offset
  std::map<std::size_t, std::size_t> ends;                   // type's offset -> the statement's end
  for (const GlobalDecl& g : s->scan.globals) {
    if (g.type.IsTexture() || g.type.type == D3DXPT_STRING) {
      Blank(&text, g.statement_begin, g.statement_end);
      continue;
    }
    if (g.annotation_end > g.annotation_begin) Blank(&text, g.annotation_begin, g.annotation_end);
    if (g.type.IsSampler() && g.has_initializer) Blank(&text, g.init_begin, g.init_end);
    if (!g.IsUniform() || g.is_const) continue;
    if (g.type.cls == D3DXPC_STRUCT) NoteStructs(s->scan, g.type, &constant_structs);
    if (!IntOrBool(g.type) || g.type.cls == D3DXPC_STRUCT) continue;
    if (g.type_begin != last_type) {
      edits.push_back({g.type_begin, g.type_end, FloatTypeName(g.type)});
      last_type = g.type_begin;
    }
    // One no function reads stays a plain float constant: its static would make it one the
    // program uses, with a register the Direct3D 9 compiler would not give it.
    if (KeepsItsType(g.type) && read.count(g.name)) {
      edits.push_back({g.name_begin, g.name_end, std::string(kRenamed) + g.name});
      // After the whole statement (`int a = 1, b;` declares two).
      if (statics.empty() || statics.back().first != g.type_begin) statics.push_back({g.type_begin, {}});
      statics.back().second += " static " + DeclaredTypeName(g.type) + " " + g.name + " = (" +
                               DeclaredTypeName(g.type) + ")" + std::string(kRenamed) + g.name + ";";
    }
    ends[g.type_begin] = g.statement_end;
  }
  for (const auto& [type_begin, line] : statics) edits.push_back({ends[type_begin], ends[type_begin], line});
  // Members of constant structs hold floats.
  for (const StructMemberSpan& m : s->scan.struct_members) {
    bool constant = false;
    for (const std::string& n : constant_structs) constant = constant || n == m.owner;
    if (constant && IntOrBool(m.type) && m.type.cls != D3DXPC_STRUCT)
      edits.push_back({m.type_begin, m.type_end, FloatTypeName(m.type)});
  }
  // Uniform int and bool parameters, as int and bool globals.
  for (const FunctionDecl& f : s->scan.functions) {
    std::string locals;
    for (const FunctionParam& p : f.params) {
      if (!p.uniform || !IntOrBool(p.type)) continue;
      edits.push_back({p.type_begin, p.type_end, FloatTypeName(p.type)});
      if (!KeepsItsType(p.type)) continue;
      edits.push_back({p.name_begin, p.name_end, std::string(kRenamed) + p.name});
      locals += " " + DeclaredTypeName(p.type) + " " + p.name + " = (" + DeclaredTypeName(p.type) + ")" +
                std::string(kRenamed) + p.name + ";";
    }
    if (!locals.empty()) edits.push_back({f.body_begin, f.body_begin, locals});
  }
  std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.begin < b.begin; });
  // Offsets move by the edits before them.
  auto moved = [&](std::size_t offset) {
    std::size_t at = offset;
    for (const Edit& e : edits)
      if (e.begin < offset) at = at + e.replacement.size() - (e.end - e.begin);
    return at;
  };
  s->functions.clear();
  for (const FunctionDecl& f : s->scan.functions)
    s->functions.push_back({moved(f.begin), moved(f.name_begin), moved(f.end)});
  for (auto it = edits.rbegin(); it != edits.rend(); ++it)
    text.replace(it->begin, it->end - it->begin, it->replacement);
  s->compiler_text = std::move(text);
}

// The source's name of a constant the compiler text renamed.
std::string SourceName(const std::string& name) {
  return name.rfind(kRenamed, 0) == 0 ? name.substr(kRenamed.size()) : name;
}

// ---- Semantics -------------------------------------------------------------------------------

struct Semantic {
  std::string name;  // upper case, without the index
  int index = 0;
};

Semantic ParseSemantic(std::string_view text) {
  Semantic s;
  std::size_t end = text.size();
  while (end > 0 && std::isdigit(static_cast<unsigned char>(text[end - 1]))) --end;
  for (std::size_t i = 0; i < end; ++i)
    s.name.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(text[i]))));
  // An index too large for any register stays large rather than wrapping round to a small or
  // negative one.
  constexpr int kIndexLimit = 1 << 20;
  for (std::size_t i = end; i < text.size(); ++i)
    s.index = std::min(kIndexLimit, s.index * 10 + (text[i] - '0'));
  if (s.name.rfind("SV_", 0) == 0) s.name = s.name.substr(3);
  return s;
}

bool UsageOf(const std::string& name, pgpu::D3DDECLUSAGE* usage) {
  struct Row {
    const char* name;
    pgpu::D3DDECLUSAGE usage;
  };
  static constexpr Row kRows[] = {
      {"POSITION", pgpu::D3DDECLUSAGE_POSITION},       {"POSITIONT", pgpu::D3DDECLUSAGE_POSITIONT},
      {"BLENDWEIGHT", pgpu::D3DDECLUSAGE_BLENDWEIGHT}, {"BLENDINDICES", pgpu::D3DDECLUSAGE_BLENDINDICES},
      {"NORMAL", pgpu::D3DDECLUSAGE_NORMAL},           {"BINORMAL", pgpu::D3DDECLUSAGE_BINORMAL},
      {"TANGENT", pgpu::D3DDECLUSAGE_TANGENT},         {"PSIZE", pgpu::D3DDECLUSAGE_PSIZE},
      {"COLOR", pgpu::D3DDECLUSAGE_COLOR},             {"TEXCOORD", pgpu::D3DDECLUSAGE_TEXCOORD},
      {"FOG", pgpu::D3DDECLUSAGE_FOG},                 {"DEPTH", pgpu::D3DDECLUSAGE_DEPTH}};
  for (const Row& r : kRows) {
    if (name == r.name) {
      *usage = r.usage;
      return true;
    }
  }
  return false;
}

// The varyings every vertex program writes, with the value of those it does not output.
struct Varying {
  const char* name;
  const char* type;
  const char* fallback;
};
constexpr Varying kVaryings[] = {
    {"pelm_COLOR0", "vec4", "vec4(1.0)"},
    {"pelm_COLOR1", "vec4", "vec4(1.0)"},
    {"pelm_TEXCOORD0", "vec4", "vec4(0.0, 0.0, 0.0, 1.0)"},
    {"pelm_TEXCOORD1", "vec4", "vec4(0.0, 0.0, 0.0, 1.0)"},
    {"pelm_TEXCOORD2", "vec4", "vec4(0.0, 0.0, 0.0, 1.0)"},
    {"pelm_TEXCOORD3", "vec4", "vec4(0.0, 0.0, 0.0, 1.0)"},
    {"pelm_TEXCOORD4", "vec4", "vec4(0.0, 0.0, 0.0, 1.0)"},
    {"pelm_TEXCOORD5", "vec4", "vec4(0.0, 0.0, 0.0, 1.0)"},
    {"pelm_TEXCOORD6", "vec4", "vec4(0.0, 0.0, 0.0, 1.0)"},
    {"pelm_TEXCOORD7", "vec4", "vec4(0.0, 0.0, 0.0, 1.0)"},
    {"pelm_FOG", "float", "1.0"},
};

// The varying a semantic travels in, or null.
const char* VaryingName(const Semantic& s) {
  if (s.name == "COLOR" && s.index < 2) return kVaryings[s.index].name;
  if (s.name == "TEXCOORD" && s.index < 8) return kVaryings[2 + s.index].name;
  if (s.name == "FOG" && s.index == 0) return "pelm_FOG";
  return nullptr;
}

std::string Widen(const std::string& value, unsigned size) {
  switch (size) {
    case 1: return "vec4(" + value + ", 0.0, 0.0, 1.0)";
    case 2: return "vec4(" + value + ", 0.0, 1.0)";
    case 3: return "vec4(" + value + ", 1.0)";
    default: return value;
  }
}

std::string Narrow(const std::string& value, unsigned size) {
  static const char* kSwizzles[] = {"", ".x", ".xy", ".xyz", ""};
  return value + kSwizzles[size < 5 ? size : 0];
}

// ---- The GLSL writer -------------------------------------------------------------------------

// SPIRV-Cross's GLSL back end, with the access this layer needs to recast stage variables
// and add statements at the start and end of the entry point.
class GlslWriter : public spirv_cross::CompilerGLSL {
 public:
  explicit GlslWriter(std::vector<uint32_t> spirv) : CompilerGLSL(std::move(spirv)) {}

  // Turns a stage input or output into a plain global the entry point copies from or to.
  void MakePrivate(spirv_cross::VariableID id) {
    get<spirv_cross::SPIRVariable>(id).storage = spv::StorageClassPrivate;
    // Inputs are not among the globals the back end declares; outputs already are.
    bool listed = false;
    for (spirv_cross::VariableID g : global_variables) listed = listed || g == id;
    if (!listed) global_variables.push_back(id);
  }
  std::string NameOf(spirv_cross::VariableID id) { return to_name(id); }
  // Leaves a variable the code never reads out of the output: a sampler another program of
  // the same file uses must not come with a binding of its own here.
  void Hide(spirv_cross::VariableID id) { get<spirv_cross::SPIRVariable>(id).remapped_variable = true; }

  // Statements whose text is made when the entry point is written (names are final then).
  using Lines = std::function<std::vector<std::string>()>;
  void AddEntryHooks(Lines in, Lines out) {
    auto& f = get<spirv_cross::SPIRFunction>(ir.default_entry_point);
    f.fixup_hooks_in.push_back([this, in] {
      for (const std::string& l : in()) statement(l);
    });
    f.fixup_hooks_out.push_back([this, out] {
      for (const std::string& l : out()) statement(l);
    });
  }
};

// HLSL's % takes the sign of the dividend on floats and ints (-7 % 3 is -1, as fmod and C
// give it), where glslang writes the modulo that takes the divisor's (OpFMod, OpSMod: 2).
// The remainders of SPIR-V are what HLSL means.
void TruncatingRemainders(std::vector<uint32_t>* spirv) {
  constexpr std::size_t kHeader = 5;
  for (std::size_t at = kHeader; at < spirv->size();) {
    uint32_t& word = (*spirv)[at];
    const uint32_t count = word >> 16, op = word & 0xFFFFu;
    if (op == spv::OpFMod) word = count << 16 | spv::OpFRem;
    if (op == spv::OpSMod) word = count << 16 | spv::OpSRem;
    if (count == 0) break;
    at += count;
  }
}

struct StageValue {
  spirv_cross::VariableID id;
  Semantic semantic;
  unsigned size = 4;
  unsigned slots = 1;  // attribute locations: rows of a matrix, elements of an array
};

}  // namespace

// Turns SPIR-V into GLSL and a constant table for one entry point.
class ShaderTranslator {
 public:
  ShaderTranslator(const PreparedSource& source, const FunctionDecl* entry,
                   const ShaderProfile& profile, std::string* messages)
      : source_(source), entry_(entry), profile_(profile), messages_(messages) {}

  std::unique_ptr<CompiledShader> Run(std::vector<uint32_t> spirv) {
    TruncatingRemainders(&spirv);
    GlslWriter w(std::move(spirv));
    const bool vertex = profile_.stage == ShaderStage::kVertex;
    const spirv_cross::ShaderResources resources = w.get_shader_resources();
    const auto active = w.get_active_interface_variables();
    ConstantTableBuilder table;
    if (!PlaceConstants(&w, resources, &table)) return nullptr;
    if (!PlaceSamplers(&w, resources, active, &table)) return nullptr;
    if (!(vertex ? VertexInterface(&w, resources) : PixelInterface(&w, resources))) return nullptr;

    spirv_cross::CompilerGLSL::Options options;
    options.version = 420;
    options.es = false;
    w.set_common_options(options);
    std::string glsl = w.compile();

    const char* array = vertex ? "pelm_vc" : "pelm_pc";
    const std::string declaration = std::string("uniform vec4 ") + array + "[";
    const std::size_t at = glsl.find(declaration);
    if (at != std::string::npos) {
      const std::size_t end = glsl.find(';', at);
      glsl.replace(at, end + 1 - at,
                   std::string("layout(std140, binding = ") +
                       std::to_string(vertex ? pgpu::kVertexConstantBinding
                                             : pgpu::kPixelConstantBinding) +
                       ") uniform " + (vertex ? "PelmVertexConstants" : "PelmPixelConstants") +
                       "\n{\n    vec4 " + array + "[" +
                       std::to_string(vertex ? kVertexRegisters : kPixelRegisters) + "];\n};");
    }
    auto shader = std::make_unique<CompiledShader>();
    shader->profile_ = profile_;
    shader->glsl_ = std::move(glsl);
    shader->constants_ = table.Build();
    shader->attribute_mask_ = attribute_mask_;
    return shader;
  }

 private:
  bool Fail(const std::string& what) {
    *messages_ = source_.name + "(" + std::to_string(entry_->line) + "): error: " + what + "\n";
    return false;
  }

  const FunctionParam* UniformParam(const std::string& name) const {
    for (const FunctionParam& p : entry_->params)
      if (p.uniform && p.name == name) return &p;
    return nullptr;
  }

  // Offsets and strides of a constant's SPIR-V type as the registers of TypeDesc::Registers
  // place them: struct members each from a register of their own, nested ones too.
  void LayOut(GlslWriter* w, spirv_cross::TypeID id, const TypeDesc& desc) {
    const spirv_cross::SPIRType& t = w->get_type(id);
    if (!t.array.empty()) {
      // Of a multi-dimensional array, an element of this dimension holds the inner ones.
      const spirv_cross::SPIRType& inner = w->get_type(t.parent_type);
      uint32_t inner_elements = 1;
      for (std::size_t k = 0; k < inner.array.size(); ++k) inner_elements *= inner.array[k];
      w->set_decoration(id, spv::DecorationArrayStride,
                        static_cast<uint32_t>(desc.ElementRegisters() * 16) * inner_elements);
      LayOut(w, t.parent_type, desc);
      return;
    }
    if (t.basetype != spirv_cross::SPIRType::Struct || desc.cls != D3DXPC_STRUCT ||
        t.member_types.size() != desc.members.size())
      return;
    int reg = 0;
    for (unsigned k = 0; k < t.member_types.size(); ++k) {
      w->set_member_decoration(t.self, k, spv::DecorationOffset, static_cast<uint32_t>(reg * 16));
      LayOut(w, t.member_types[k], desc.members[k].type);
      reg += desc.members[k].type.Registers();
    }
  }

  // Every float constant the code reads gets registers of its own, those with register(cN)
  // first, the rest in declaration order in the lowest free registers.
  bool PlaceConstants(GlslWriter* w, const spirv_cross::ShaderResources& resources,
                      ConstantTableBuilder* table) {
    const int limit = profile_.stage == ShaderStage::kVertex ? kVertexRegisters : kPixelRegisters;
    std::vector<bool> taken(limit, false);
    for (const spirv_cross::Resource& ubo : resources.uniform_buffers) {
      const spirv_cross::SPIRType& type = w->get_type(ubo.base_type_id);
      std::vector<bool> used(type.member_types.size(), false);
      for (const spirv_cross::BufferRange& r : w->get_active_buffer_ranges(ubo.id))
        used[r.index] = true;
      for (int pass = 0; pass < 2; ++pass) {
        for (unsigned i = 0; i < type.member_types.size(); ++i) {
          if (!used[i]) continue;
          const std::string name = SourceName(w->get_member_name(ubo.base_type_id, i));
          const GlobalDecl* decl = source_.scan.FindGlobal(name);
          const FunctionParam* param = decl ? nullptr : UniformParam(name);
          const bool fixed = decl && decl->register_kind == 'c';
          if ((pass == 0) != fixed) continue;
          const TypeDesc desc = decl ? decl->type : param ? param->type : TypeDesc{};
          const bool described = decl || param;
          if (described) LayOut(w, type.member_types[i], desc);
          const int count =
              described ? desc.Registers() : static_cast<int>((w->get_declared_struct_member_size(type, i) + 15) / 16);
          int reg = -1;
          if (fixed) {
            reg = decl->register_index;
          } else {
            for (int r = 0; r + count <= limit && reg < 0; ++r) {
              bool free = true;
              for (int k = 0; k < count && free; ++k) free = !taken[r + k];
              if (free) reg = r;
            }
          }
          if (reg < 0 || reg + count > limit)
            return Fail("too many constants: '" + name + "' does not fit the " +
                        std::to_string(limit) + " registers");
          for (int k = 0; k < count; ++k) {
            if (taken[reg + k]) return Fail("constant '" + name + "' overlaps another's register");
            taken[reg + k] = true;
          }
          w->set_member_decoration(ubo.base_type_id, i, spv::DecorationOffset, reg * 16u);
          std::vector<float> defaults;
          if (decl && decl->has_initializer) defaults = decl->initial;
          table->AddNumeric(decl ? name : "$" + name, desc, reg, count, std::move(defaults));
        }
      }
      w->set_name(ubo.base_type_id,
                  profile_.stage == ShaderStage::kVertex ? "pelm_vc" : "pelm_pc");
      w->flatten_buffer_block(ubo.id);
    }
    return true;
  }

  bool PlaceSamplers(GlslWriter* w, const spirv_cross::ShaderResources& resources,
                     const std::unordered_set<spirv_cross::VariableID>& active,
                     ConstantTableBuilder* table) {
    if (!resources.separate_images.empty() || !resources.separate_samplers.empty())
      return Fail("unsupported construct 'separate texture and sampler objects'");
    std::vector<bool> taken(pgpu::kSamplerCount, false);
    for (int pass = 0; pass < 2; ++pass) {
      for (const spirv_cross::Resource& r : resources.sampled_images) {
        if (!active.count(r.id)) {
          if (pass == 0) w->Hide(r.id);
          continue;
        }
        const GlobalDecl* decl = source_.scan.FindGlobal(r.name);
        const bool fixed = decl && decl->register_kind == 's';
        if ((pass == 0) != fixed) continue;
        int unit = -1;
        if (fixed) {
          unit = decl->register_index;
        } else {
          for (int u = 0; u < static_cast<int>(taken.size()) && unit < 0; ++u)
            if (!taken[u]) unit = u;
        }
        if (unit < 0 || unit >= static_cast<int>(taken.size()) || taken[unit])
          return Fail("no free sampler register for '" + r.name + "'");
        taken[unit] = true;
        w->set_decoration(r.id, spv::DecorationBinding, static_cast<uint32_t>(unit));
        w->unset_decoration(r.id, spv::DecorationDescriptorSet);
        TypeDesc type;
        type.cls = D3DXPC_OBJECT;
        type.type = decl ? decl->type.type : D3DXPT_SAMPLER;
        if (type.type == D3DXPT_SAMPLER || !type.IsSampler()) {
          switch (w->get_type(r.type_id).image.dim) {
            case spv::Dim1D: type.type = D3DXPT_SAMPLER1D; break;
            case spv::Dim3D: type.type = D3DXPT_SAMPLER3D; break;
            case spv::DimCube: type.type = D3DXPT_SAMPLERCUBE; break;
            default: type.type = D3DXPT_SAMPLER2D; break;
          }
        }
        table->AddSampler(r.name, type, unit);
      }
    }
    return true;
  }

  bool Values(GlslWriter* w, const spirv_cross::SmallVector<spirv_cross::Resource>& list,
              std::vector<StageValue>* out, bool vertex_inputs = false) {
    for (const spirv_cross::Resource& r : list) {
      const spirv_cross::SPIRType& t = w->get_type(r.type_id);
      const std::string& text = w->get_decoration_string(r.id, spv::DecorationHlslSemanticGOOGLE);
      if (text.empty()) return Fail("'" + r.name + "' has no semantic");
      // A matrix or an array vertex input takes consecutive semantic indices, one per row or
      // element (float4x4 instance : TEXCOORD1 reads TEXCOORD1..4).
      unsigned slots = 1;
      if (t.columns > 1 || !t.array.empty()) {
        if (!vertex_inputs || (t.columns > 1 && !t.array.empty()) || t.array.size() > 1 ||
            t.basetype != spirv_cross::SPIRType::Float)
          return Fail("unsupported construct 'matrix or array with semantic " + text + "'");
        slots = t.columns > 1 ? t.columns : t.array[0];
      }
      out->push_back({r.id, ParseSemantic(text), t.vecsize, slots});
    }
    return true;
  }

  bool VertexInterface(GlslWriter* w, const spirv_cross::ShaderResources& resources) {
    std::vector<StageValue> inputs, outputs;
    if (!Values(w, resources.stage_inputs, &inputs, true) || !Values(w, resources.stage_outputs, &outputs)) return false;
    for (const StageValue& v : inputs) {
      pgpu::D3DDECLUSAGE usage;
      const bool known = UsageOf(v.semantic.name, &usage);
      const int location = known ? pgpu::AttributeLocation(usage, v.semantic.index) : -1;
      const int last = known ? pgpu::AttributeLocation(usage, v.semantic.index + static_cast<int>(v.slots) - 1) : -1;
      if (location < 0 || last != location + static_cast<int>(v.slots) - 1)
        return Fail("vertex input semantic '" + v.semantic.name + std::to_string(v.semantic.index) +
                    "' has no attribute location");
      w->set_decoration(v.id, spv::DecorationLocation, static_cast<uint32_t>(location));
      for (unsigned k = 0; k < v.slots; ++k) attribute_mask_ |= 1u << (location + static_cast<int>(k));
    }
    for (const StageValue& v : outputs) {
      if (v.semantic.name != "POSITION" && v.semantic.name != "PSIZE" && !VaryingName(v.semantic))
        return Fail("unsupported vertex output semantic '" + v.semantic.name +
                    std::to_string(v.semantic.index) + "'");
      w->MakePrivate(v.id);
    }
    w->add_header_line("uniform vec2 pelm_PixelOffset;");
    for (const Varying& v : kVaryings)
      w->add_header_line(std::string("out ") + v.type + " " + v.name + ";");
    w->AddEntryHooks([] { return std::vector<std::string>{}; },
                     [w, outputs] {
                       std::vector<std::string> lines;
                       std::vector<std::string> written;
                       for (const StageValue& v : outputs) {
                         const std::string name = w->NameOf(v.id);
                         if (v.semantic.name == "POSITION") {
                           lines.push_back("gl_Position = " + Widen(name, v.size) + ";");
                         } else if (v.semantic.name == "PSIZE") {
                           lines.push_back("gl_PointSize = " + Narrow(name, v.size > 1 ? 1 : 0) + ";");
                         } else if (const char* varying = VaryingName(v.semantic)) {
                           const bool fog = std::string_view(varying) == "pelm_FOG";
                           lines.push_back(std::string(varying) + " = " +
                                           (fog ? Narrow(name, v.size > 1 ? 1 : 0)
                                                : Widen(name, v.size)) +
                                           ";");
                           written.push_back(varying);
                         }
                       }
                       for (const Varying& v : kVaryings) {
                         bool done = false;
                         for (const std::string& n : written) done = done || n == v.name;
                         if (!done) lines.push_back(std::string(v.name) + " = " + v.fallback + ";");
                       }
                       lines.push_back("gl_Position.xy += pelm_PixelOffset * gl_Position.w;");
                       return lines;
                     });
    return true;
  }

  bool PixelInterface(GlslWriter* w, const spirv_cross::ShaderResources& resources) {
    std::vector<StageValue> inputs, outputs;
    if (!Values(w, resources.stage_inputs, &inputs) ||
        !Values(w, resources.stage_outputs, &outputs))
      return false;
    std::vector<std::string> declared;
    for (const StageValue& v : inputs) {
      const char* varying = VaryingName(v.semantic);
      const bool position = v.semantic.name == "POSITION" || v.semantic.name == "PSIZE";
      if (position && profile_.major >= 3)
        return Fail("invalid ps_3_0 input semantic '" + v.semantic.name +
                    std::to_string(v.semantic.index) + "'");
      if (!varying && !position && v.semantic.name != "VPOS" && v.semantic.name != "VFACE")
        return Fail("unsupported pixel input semantic '" + v.semantic.name +
                    std::to_string(v.semantic.index) + "'");
      w->MakePrivate(v.id);
      if (varying) {
        bool seen = false;
        for (const std::string& d : declared) seen = seen || d == varying;
        if (!seen) {
          declared.push_back(varying);
          const bool fog = std::string_view(varying) == "pelm_FOG";
          w->add_header_line(std::string("in ") + (fog ? "float " : "vec4 ") + varying + ";");
        }
      }
    }
    std::vector<StageValue> depth;
    for (const StageValue& v : outputs) {
      if (v.semantic.name == "COLOR" && v.semantic.index < 4) {
        w->set_decoration(v.id, spv::DecorationLocation, static_cast<uint32_t>(v.semantic.index));
      } else if (v.semantic.name == "DEPTH" && v.semantic.index == 0) {
        w->MakePrivate(v.id);
        depth.push_back(v);
      } else {
        return Fail("unsupported pixel output semantic '" + v.semantic.name +
                    std::to_string(v.semantic.index) + "'");
      }
    }
    w->AddEntryHooks(
        [w, inputs] {
          std::vector<std::string> lines;
          for (const StageValue& v : inputs) {
            const std::string name = w->NameOf(v.id);
            std::string value;
            if (v.semantic.name == "POSITION" || v.semantic.name == "PSIZE") {
              // Shaders before model 3 share the vertex shader's output structure and never
              // read its position: nothing travels for it.
              value = Narrow("vec4(0.0)", v.size);
            } else if (v.semantic.name == "VPOS") {
              value = Narrow("vec4(gl_FragCoord.xy - vec2(0.5), 0.0, 0.0)", v.size);
            } else if (v.semantic.name == "VFACE") {
              value = v.size == 1 ? "(gl_FrontFacing ? 1.0 : -1.0)"
                                  : "vec" + std::to_string(v.size) + "(gl_FrontFacing ? 1.0 : -1.0)";
            } else if (std::string_view(VaryingName(v.semantic)) == "pelm_FOG") {
              value = v.size == 1 ? "pelm_FOG" : "vec" + std::to_string(v.size) + "(pelm_FOG)";
            } else {
              value = Narrow(VaryingName(v.semantic), v.size);
            }
            lines.push_back(name + " = " + value + ";");
          }
          return lines;
        },
        [w, depth] {
          std::vector<std::string> lines;
          for (const StageValue& v : depth)
            lines.push_back("gl_FragDepth = " + Narrow(w->NameOf(v.id), v.size > 1 ? 1 : 0) + ";");
          return lines;
        });
    return true;
  }

  const PreparedSource& source_;
  const FunctionDecl* entry_;
  ShaderProfile profile_;
  std::string* messages_;
  std::uint32_t attribute_mask_ = 0;
};

// Shader models 1-3 have no bitwise operations: the Direct3D 9 compiler refuses them.
static bool LegacyOperations(const PreparedSource& source, std::string* messages) {
  const std::vector<Token>& tokens = source.scan.tokens;
  for (const FunctionDecl& f : source.scan.functions) {
    for (std::size_t k = f.body_first; k < f.body_last && k < tokens.size(); ++k) {
      const Token& t = tokens[k];
      if (t.kind != TokenKind::kPunct) continue;
      for (std::string_view op : {"<<", ">>", "&", "|", "^", "~"}) {
        if (t.text != op) continue;
        *messages = source.name + "(" + std::to_string(t.line) + "): error: unsupported construct 'bitwise operator " +
                    std::string(op) + "' (shader models 1 to 3 have no bitwise operations)\n";
        return false;
      }
    }
  }
  return true;
}

// ---- Public entry points ---------------------------------------------------------------------

pgpu::DWORD ShaderProfile::Version() const {
  const auto major_minor = static_cast<pgpu::DWORD>(major << 8 | minor);
  return (stage == ShaderStage::kVertex ? 0xFFFE0000u : 0xFFFF0000u) | major_minor;
}

bool ParseShaderProfile(std::string_view text, ShaderProfile* profile) {
  struct Row {
    std::string_view name;
    ShaderStage stage;
    int major, minor;
  };
  static constexpr Row kRows[] = {
      {"vs_1_1", ShaderStage::kVertex, 1, 1}, {"vs_2_0", ShaderStage::kVertex, 2, 0},
      {"vs_2_a", ShaderStage::kVertex, 2, 1}, {"vs_2_x", ShaderStage::kVertex, 2, 1},
      {"vs_3_0", ShaderStage::kVertex, 3, 0}, {"ps_1_1", ShaderStage::kPixel, 1, 1},
      {"ps_1_2", ShaderStage::kPixel, 1, 2},  {"ps_1_3", ShaderStage::kPixel, 1, 3},
      {"ps_1_4", ShaderStage::kPixel, 1, 4},  {"ps_2_0", ShaderStage::kPixel, 2, 0},
      {"ps_2_a", ShaderStage::kPixel, 2, 1},  {"ps_2_b", ShaderStage::kPixel, 2, 2},
      {"ps_2_x", ShaderStage::kPixel, 2, 1},  {"ps_3_0", ShaderStage::kPixel, 3, 0}};
  for (const Row& r : kRows) {
    if (SameName(r.name, text)) {
      profile->stage = r.stage;
      profile->major = r.major;
      profile->minor = r.minor;
      return true;
    }
  }
  return false;
}

bool PrepareSourceText(std::string_view text, std::string_view name, PreparedSource* out,
                       std::string* messages) {
  out->name = std::string(name);
  if (!PreprocessHlsl(text, out->name, &out->preprocessed, messages)) return false;
  std::string error;
  if (!ScanSource(out->preprocessed, &out->scan, &error)) {
    *messages = out->name + ": error: " + error + "\n";
    return false;
  }
  BuildCompilerText(out);
  return true;
}

bool PrepareSourceFile(const char* path, PreparedSource* out, std::string* messages) {
  std::string file = path ? path : "";
  for (char& c : file)
    if (c == '\\') c = '/';
  std::string text;
  if (file.empty() || !ReadWholeFile(file.c_str(), &text)) {
    *messages = file + ": error: cannot open the file\n";
    return false;
  }
  return PrepareSourceText(text, file, out, messages);
}

std::unique_ptr<CompiledShader> CompileShader(const PreparedSource& source, const char* entry, const char* profile_text,
                                              std::string* messages) {
  const FunctionDecl* function = entry ? source.scan.FindFunction(entry) : nullptr;
  if (!function) {
    *messages = source.name + ": error: entry point '" + (entry ? entry : "") + "' not found\n";
    return nullptr;
  }
  return CompileShader(source, function, profile_text, messages);
}

std::unique_ptr<CompiledShader> CompileShader(const PreparedSource& source, const FunctionDecl* function,
                                              const char* profile_text, std::string* messages) {
  ShaderProfile profile;
  if (!profile_text || !ParseShaderProfile(profile_text, &profile)) {
    *messages = source.name + ": error: unknown profile '" + (profile_text ? profile_text : "") + "'\n";
    return nullptr;
  }
  if (!LegacyOperations(source, messages)) return nullptr;
  const std::string where = source.name + "(" + std::to_string(function->line) + ")";
  // The compiler takes an entry point by name: of overloads, a copy of the chosen one under a
  // name of its own is the entry, and calls between them resolve as written.
  int overloads = 0;
  for (const FunctionDecl& f : source.scan.functions) overloads += f.name == function->name;
  std::string entry = function->name;
  const std::string* text = &source.compiler_text;
  std::string with_entry;
  const std::size_t index = static_cast<std::size_t>(function - source.scan.functions.data());
  if (overloads > 1 && index < source.functions.size()) {
    const PreparedSource::FunctionSpan& span = source.functions[index];
    entry = "pelm_entry_" + function->name;
    std::string copy = source.compiler_text.substr(span.begin, span.end - span.begin);
    copy.replace(span.name - span.begin, function->name.size(), entry);
    with_entry = source.compiler_text + "\n#line " + std::to_string(function->line) + "\n" + copy + "\n";
    text = &with_entry;
  }
  std::vector<uint32_t> spirv;
  if (!CompileHlslToSpirv(profile.stage == ShaderStage::kPixel, entry, source.name, *text, where, &spirv, messages))
    return nullptr;
  try {
    auto shader = ShaderTranslator(source, function, profile, messages).Run(std::move(spirv));
    if (!shader && messages->empty()) *messages = where + ": error: cannot translate '" + function->name + "'\n";
    return shader;
  } catch (const std::exception& e) {
    *messages = where + ": error: " + e.what() + "\n";
    return nullptr;
  }
}

std::unique_ptr<CompiledShader> CompileShaderFromFile(const char* path, const char* entry,
                                                      const char* profile,
                                                      std::string* messages) {
  PreparedSource source;
  if (!PrepareSourceFile(path, &source, messages)) return nullptr;
  return CompileShader(source, entry, profile, messages);
}

}  // namespace pgpukit
