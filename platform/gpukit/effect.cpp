#include "platform/gpukit/effect.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_set>

#include "platform/gpukit/effect_states.h"

namespace pgpukit {
namespace {

using pgpu::D3D_OK;
using pgpu::D3DERR_INVALIDCALL;
using pgpu::E_FAIL;

struct Parameter {
  EffectParameterDesc desc;
  int offset = 0;    // first scalar in Impl::values
  int scalars = 0;
  int texture = -1;  // texture parameters: index in Impl::textures
  int sampler = -1;  // sampler parameters: index in Impl::samplers
  std::vector<std::unique_ptr<Parameter>> elements;
  std::vector<std::unique_ptr<Parameter>> members;
};

// A state's value: a constant, or a parameter read when the pass starts.
struct StateValue {
  DWORD literal = 0;
  const Parameter* parameter = nullptr;
  std::vector<float> numbers;  // vector and matrix literals
};

struct Assignment {
  const EffectStateInfo* info = nullptr;
  DWORD index = 0;  // stage or sampler number of "State[n]"
  StateValue value;
  int object = -1;  // Texture[n]: texture index; Sampler[n]: sampler index
};

struct Sampler {
  std::vector<Assignment> states;
  int texture = -1;
};

// A shader constant fed by a parameter, or by a constant argument of `compile`.
struct ConstantLink {
  ConstantHandle handle = nullptr;
  const Parameter* parameter = nullptr;
  std::vector<float> literal;
};

struct SamplerLink {
  DWORD unit = 0;
  int sampler = -1;
};

struct ShaderUse {
  std::shared_ptr<CompiledShader> shader;
  std::vector<ConstantLink> constants;
  std::vector<SamplerLink> samplers;
  std::vector<std::array<float, 4>> registers;
};

struct Pass {
  std::string name;
  std::vector<Annotation> annotations;
  ShaderUse vertex, pixel;
  std::vector<Assignment> states;
};

struct Technique {
  EffectTechniqueDesc desc;
  std::vector<Pass> passes;
  // What Begin saves and End restores.
  std::vector<DWORD> render_states;
  std::vector<std::pair<DWORD, DWORD>> sampler_states;  // unit, state
  std::vector<std::pair<DWORD, DWORD>> stage_states;    // stage, state
  std::vector<DWORD> texture_units;
  std::vector<DWORD> lights;      // indices whose light or enable a pass sets
  std::vector<DWORD> transforms;  // D3DTRANSFORMSTATETYPE
  bool material = false;
};

template <typename T>
void AddOnce(std::vector<T>* list, const T& value) {
  for (const T& v : *list)
    if (v == value) return;
  list->push_back(value);
}

DWORD FloatBits(float f) {
  DWORD d;
  std::memcpy(&d, &f, sizeof d);
  return d;
}

float ConvertTo(D3DXPARAMETER_TYPE type, float v) {
  if (type == D3DXPT_BOOL) return v != 0.0f ? 1.0f : 0.0f;
  if (type == D3DXPT_INT) return std::round(v);
  return v;
}

bool IsPunct(const Token& t, std::string_view p) { return t.kind == TokenKind::kPunct && t.text == p; }

}  // namespace

struct Effect::Impl {
  PreparedSource source;
  std::vector<std::unique_ptr<Parameter>> parameters;
  std::unordered_set<const void*> handles;  // every parameter handle, for checks
  std::vector<float> values;
  std::vector<EffectTexture> textures;
  std::vector<Sampler> samplers;
  std::vector<std::unique_ptr<Technique>> techniques;
  std::map<std::string, std::shared_ptr<CompiledShader>> compiled;  // by "profile entry"
  const Technique* current = nullptr;

  EffectStateSink* sink = nullptr;
  const Technique* running = nullptr;
  int current_pass = -1;
  DWORD flags = 0;
  std::vector<DWORD> saved_render, saved_sampler, saved_stage;
  std::vector<std::pair<pgpu::D3DLIGHT9, bool>> saved_lights;
  std::vector<pgpu::D3DMATRIX> saved_transforms;
  pgpu::D3DMATERIAL9 saved_material{};
  std::vector<EffectTexture> saved_textures;
  EffectShaderBindings saved_shaders;

  std::string error;  // while loading

  // ---- Loading ----------------------------------------------------------------------------

  // Past the end every read sees the final kEnd token.
  const Token& Tk(std::size_t k) const {
    const std::vector<Token>& t = source.scan.tokens;
    return k < t.size() ? t[k] : t.back();
  }
  bool Fail(const Token& at, const std::string& what) { return FailAt(at.line, what); }
  bool FailAt(int line, const std::string& what) {
    error = source.name + "(" + std::to_string(line) + "): error: " + what + "\n";
    return false;
  }

  std::unique_ptr<Parameter> MakeParameter(const std::string& name, const TypeDesc& type,
                                           int* offset) {
    auto p = std::make_unique<Parameter>();
    p->desc.name = name;
    p->desc.type = type;
    handles.insert(p.get());
    if (!type.IsNumeric()) return p;
    p->offset = *offset;
    p->scalars = type.TotalScalars();
    if (type.elements > 0) {
      int element_offset = *offset;
      for (int i = 0; i < type.elements; ++i)
        p->elements.push_back(MakeParameter(name + "[" + std::to_string(i) + "]", type.Element(),
                                            &element_offset));
    } else if (type.cls == D3DXPC_STRUCT) {
      int member_offset = *offset;
      for (const TypeDesc::Member& m : type.members) {
        p->members.push_back(MakeParameter(m.name, m.type, &member_offset));
        p->members.back()->desc.semantic = m.semantic;
      }
    }
    *offset += p->scalars;
    return p;
  }

  Parameter* FindTop(std::string_view name) {
    for (auto& p : parameters)
      if (p->desc.name == name) return p.get();
    return nullptr;
  }

  bool LoadParameters() {
    int offset = 0;
    for (const GlobalDecl& g : source.scan.globals) {
      if (g.is_static) continue;
      if (g.type.type == D3DXPT_VOID && g.type.cls != D3DXPC_STRUCT)
        return FailAt(g.line, "unsupported parameter type of '" + g.name + "'");
      auto p = MakeParameter(g.name, g.type, &offset);
      p->desc.semantic = g.semantic;
      p->desc.annotations = g.annotations;
      if (g.type.IsNumeric()) {
        values.resize(static_cast<std::size_t>(offset), 0.0f);
        if (g.has_initializer)
          for (int k = 0; k < p->scalars && k < static_cast<int>(g.initial.size()); ++k)
            values[p->offset + k] = g.initial[k];
      } else if (g.type.IsTexture() && g.type.elements > 0) {
        // Each element is a texture parameter of its own ("Layers[2]").
        for (int k = 0; k < g.type.elements; ++k) {
          auto element = std::make_unique<Parameter>();
          element->desc.name = g.name + "[" + std::to_string(k) + "]";
          element->desc.type = g.type.Element();
          element->texture = static_cast<int>(textures.size());
          textures.push_back({});
          handles.insert(element.get());
          p->elements.push_back(std::move(element));
        }
      } else if (g.type.IsTexture()) {
        p->texture = static_cast<int>(textures.size());
        textures.push_back({});
      }
      parameters.push_back(std::move(p));
    }
    // Samplers after every texture is known.
    for (const GlobalDecl& g : source.scan.globals) {
      if (g.is_static || !g.type.IsSampler()) continue;
      Parameter* p = FindTop(g.name);
      p->sampler = static_cast<int>(samplers.size());
      samplers.push_back({});
      if (g.has_initializer && !ParseSamplerState(g, &samplers.back())) return false;
    }
    return true;
  }

  // The parameter a state value names: <name>, (name) or name, each also with an element
  // index (name[2]).
  const Parameter* ReferencedParameter(std::size_t first, std::size_t last) {
    if (last - first >= 3 && ((IsPunct(Tk(first), "<") && IsPunct(Tk(last - 1), ">")) ||
                              (IsPunct(Tk(first), "(") && IsPunct(Tk(last - 1), ")")))) {
      ++first;
      --last;
    }
    if (Tk(first).kind != TokenKind::kIdentifier) return nullptr;
    const Parameter* p = FindTop(Tk(first).text);
    if (last - first == 1 || !p) return last - first == 1 ? p : nullptr;
    if (last - first != 4 || !IsPunct(Tk(first + 1), "[") || Tk(first + 2).kind != TokenKind::kNumber ||
        !IsPunct(Tk(first + 3), "]"))
      return nullptr;
    const std::size_t index = std::strtoul(std::string(Tk(first + 2).text).c_str(), nullptr, 10);
    return index < p->elements.size() ? p->elements[index].get() : nullptr;
  }

  // Tokens [first, last) as the value of a state.
  bool ParseValue(const EffectStateInfo& info, std::size_t first, std::size_t last,
                  StateValue* out) {
    if (first >= last) return Fail(Tk(first), "missing value for state '" + std::string(info.name) + "'");
    if (const Parameter* p = ReferencedParameter(first, last); p && p->desc.type.IsNumeric()) {
      out->parameter = p;
      return true;
    }
    if (info.value == EffectValueKind::kVector || info.value == EffectValueKind::kMatrix) {
      if (!EvaluateInitializer(source.scan, first, last, &out->numbers, &error)) return Fail(Tk(first), error);
      const std::size_t want = info.value == EffectValueKind::kVector ? 4 : 16;
      if (out->numbers.size() > want)
        return Fail(Tk(first), "too many values for state '" + std::string(info.name) + "'");
      out->numbers.resize(want, 0.0f);
      return true;
    }
    DWORD value = 0;
    std::size_t i = first;
    while (i < last) {
      const Token& t = Tk(i);
      DWORD term = 0;
      if (t.kind == TokenKind::kNumber || IsPunct(t, "-")) {
        const bool negative = IsPunct(t, "-");
        if (negative) ++i;
        if (i >= last || Tk(i).kind != TokenKind::kNumber) return Fail(t, "bad number");
        const std::string text(Tk(i).text);
        const bool hex = text.size() > 2 && (text[1] == 'x' || text[1] == 'X');
        const double number = hex ? static_cast<double>(std::strtoul(text.c_str(), nullptr, 16))
                                  : std::strtod(text.c_str(), nullptr);
        const double signed_number = negative ? -number : number;
        if (info.value == EffectValueKind::kFloat)
          term = FloatBits(static_cast<float>(signed_number));
        else
          term = static_cast<DWORD>(static_cast<std::int64_t>(signed_number));
      } else if (t.kind == TokenKind::kIdentifier) {
        if (!FindEffectValue(info.value, t.text, &term))
          return Fail(t, "unknown value '" + std::string(t.text) + "' for state '" +
                             std::string(info.name) + "'");
        if (info.value == EffectValueKind::kFloat) term = FloatBits(static_cast<float>(term));
      } else {
        return Fail(t, "unexpected '" + std::string(t.text) + "' in the value of state '" +
                           std::string(info.name) + "'");
      }
      value |= term;
      ++i;
      if (i < last) {
        if (!IsPunct(Tk(i), "|")) return Fail(Tk(i), "unexpected '" + std::string(Tk(i).text) + "'");
        ++i;
      }
    }
    out->literal = value;
    return true;
  }

  // One `Name[index] = value;` at tokens[*i], up to and past its ';'.
  bool ParseAssignment(std::size_t* i, std::size_t end, bool in_sampler, Assignment* a,
                       std::size_t* value_first, std::size_t* value_last) {
    const Token& name = Tk(*i);
    if (name.kind != TokenKind::kIdentifier)
      return Fail(name, "expected a state name before '" + std::string(name.text) + "'");
    a->info = FindEffectState(name.text, in_sampler);
    if (!a->info)
      return Fail(name, std::string("unsupported ") + (in_sampler ? "sampler " : "") + "state '" +
                            std::string(name.text) + "'");
    ++*i;
    if (IsPunct(Tk(*i), "[")) {
      if (Tk(*i + 1).kind != TokenKind::kNumber || !IsPunct(Tk(*i + 2), "]"))
        return Fail(Tk(*i), "bad state index");
      a->index = static_cast<DWORD>(std::atoi(std::string(Tk(*i + 1).text).c_str()));
      const EffectStateKind kind = a->info->kind;
      const DWORD limit = kind == EffectStateKind::kStage ? pgpu::kTextureStageCount
                          : kind == EffectStateKind::kLight || kind == EffectStateKind::kLightEnable
                              ? static_cast<DWORD>(pgpu::kMaxActiveLights)
                          : kind == EffectStateKind::kTransform ? (a->info->state == pgpu::D3DTS_WORLD ? 256u : 8u)
                                                                : pgpu::kSamplerCount;
      if (a->index >= limit) return Fail(Tk(*i), "state index out of range");
      *i += 3;
    }
    if (!IsPunct(Tk(*i), "=")) return Fail(Tk(*i), "expected '=' after '" + std::string(name.text) + "'");
    ++*i;
    *value_first = *i;
    while (*i < end && !IsPunct(Tk(*i), ";")) ++*i;
    if (*i >= end) return Fail(name, "expected ';' after the value of '" + std::string(name.text) + "'");
    *value_last = *i;
    ++*i;
    return true;
  }

  bool ParseSamplerState(const GlobalDecl& g, Sampler* s) {
    std::size_t i = g.init_first;
    if (Tk(i).kind != TokenKind::kIdentifier || Tk(i).text != "sampler_state" ||
        !IsPunct(Tk(i + 1), "{"))
      return Fail(Tk(i), "unsupported sampler initial value of '" + g.name + "'");
    i += 2;
    while (!IsPunct(Tk(i), "}")) {
      if (i >= g.init_last) return Fail(Tk(g.init_first), "unterminated sampler_state");
      Assignment a;
      std::size_t first, last;
      if (!ParseAssignment(&i, g.init_last, true, &a, &first, &last)) return false;
      if (a.info->kind == EffectStateKind::kTexture) {
        const Parameter* t = ReferencedParameter(first, last);
        if (!t || t->texture < 0) return Fail(Tk(first), "sampler '" + g.name + "' names no texture parameter");
        s->texture = t->texture;
        continue;
      }
      if (!ParseValue(*a.info, first, last, &a.value)) return false;
      s->states.push_back(a);
    }
    return true;
  }

  bool Annotations(std::size_t* i, std::vector<Annotation>* out) {
    if (!IsPunct(Tk(*i), "<")) return true;
    // Annotation blocks of techniques and passes: `< type name = value; ... >`.
    std::size_t close = *i;
    while (Tk(close).kind != TokenKind::kEnd && !IsPunct(Tk(close), ">")) ++close;
    std::size_t k = *i + 1;
    while (k < close) {
      Annotation a;
      if (!ParseTypeName(source.scan, &k, &a.type))
        return Fail(Tk(k), "unknown annotation type '" + std::string(Tk(k).text) + "'");
      if (Tk(k).kind != TokenKind::kIdentifier || !IsPunct(Tk(k + 1), "="))
        return Fail(Tk(k), "bad annotation");
      a.name = std::string(Tk(k).text);
      k += 2;
      std::size_t end = k;
      while (end < close && !IsPunct(Tk(end), ";")) ++end;
      if (Tk(k).kind == TokenKind::kString) {
        a.text = std::string(Tk(k).text.substr(1, Tk(k).text.size() - 2));
      } else if (!EvaluateInitializer(source.scan, k, end, &a.values, &error)) {
        return Fail(Tk(k), error);
      }
      out->push_back(std::move(a));
      k = end + 1;
    }
    *i = close + 1;
    return true;
  }

  bool ParseShader(const Assignment& a, std::size_t first, std::size_t last, ShaderUse* use) {
    const Token& t = Tk(first);
    if (last - first == 1 && (t.text == "NULL" || t.text == "null")) return true;
    if (t.kind != TokenKind::kIdentifier || t.text != "compile")
      return Fail(t, "unsupported construct '" + std::string(t.text) + "' for " + std::string(a.info->name));
    if (last - first < 5 || Tk(first + 1).kind != TokenKind::kIdentifier ||
        Tk(first + 2).kind != TokenKind::kIdentifier || !IsPunct(Tk(first + 3), "(") ||
        !IsPunct(Tk(last - 1), ")"))
      return Fail(t, "expected 'compile profile function(arguments)'");
    const std::string profile(Tk(first + 1).text), entry(Tk(first + 2).text);
    ShaderProfile parsed;
    if (!ParseShaderProfile(profile, &parsed)) return Fail(Tk(first + 1), "unknown profile '" + profile + "'");
    const bool vertex = a.info->kind == EffectStateKind::kVertexShader;
    if ((parsed.stage == ShaderStage::kVertex) != vertex)
      return Fail(Tk(first + 1), "profile '" + profile + "' does not fit " + std::string(a.info->name));
    if (!source.scan.FindFunction(entry)) return Fail(Tk(first + 2), "function '" + entry + "' not found");
    struct Argument {
      const Parameter* parameter = nullptr;
      std::vector<float> values;
      D3DXPARAMETER_TYPE type = D3DXPT_FLOAT;  // of a literal: true/false, a whole number
    };
    std::vector<Argument> args;
    std::size_t k = first + 4;
    while (k < last - 1) {
      std::size_t end = k;
      int depth = 0;
      while (end < last - 1 && !(depth == 0 && IsPunct(Tk(end), ","))) {
        if (IsPunct(Tk(end), "(") || IsPunct(Tk(end), "{")) ++depth;
        if (IsPunct(Tk(end), ")") || IsPunct(Tk(end), "}")) --depth;
        ++end;
      }
      Argument arg;
      if (end - k == 1 && Tk(k).kind == TokenKind::kIdentifier && FindTop(Tk(k).text)) {
        arg.parameter = FindTop(Tk(k).text);
      } else if (!EvaluateInitializer(source.scan, k, end, &arg.values, &error)) {
        return Fail(Tk(k), error);
      }
      if (end - k == 1 && Tk(k).kind == TokenKind::kIdentifier &&
          (Tk(k).text == "true" || Tk(k).text == "false"))
        arg.type = D3DXPT_BOOL;
      else if (end - k <= 2 && Tk(end - 1).kind == TokenKind::kNumber &&
               Tk(end - 1).text.find_first_of(".eEfFhH") == std::string_view::npos)
        arg.type = D3DXPT_INT;
      else if (arg.parameter)
        arg.type = arg.parameter->desc.type.type;
      args.push_back(std::move(arg));
      k = end + 1;
    }
    // Of overloads, the one whose uniform parameters the arguments fill, by count and then
    // by how many of their types match, as the Direct3D 9 compiler chooses.
    const FunctionDecl* function = nullptr;
    int best = -1;
    for (const FunctionDecl& f : source.scan.functions) {
      if (f.name != entry) continue;
      std::size_t count = 0;
      int score = 0;
      for (const FunctionParam& p : f.params) {
        if (!p.uniform) continue;
        if (count < args.size() && p.type.type == args[count].type) ++score;
        ++count;
      }
      if (count < args.size()) continue;
      score += count == args.size() ? 1000 : 0;
      if (score > best) best = score, function = &f;
    }
    if (!function) return Fail(Tk(first + 2), "too many arguments for '" + entry + "'");
    // Arguments bind to the function's uniform parameters in order.
    std::vector<const FunctionParam*> uniforms;
    for (const FunctionParam& p : function->params)
      if (p.uniform) uniforms.push_back(&p);
    const std::string key = profile + " " + entry + " " + std::to_string(function - source.scan.functions.data());
    auto& shader = compiled[key];
    if (!shader) {
      std::string messages;
      shader = CompileShader(source, function, profile.c_str(), &messages);
      if (!shader) {
        error = messages.empty() ? source.name + "(" + std::to_string(t.line) +
                                       "): error: cannot compile '" + entry + "'\n"
                                 : messages;
        return false;
      }
    }
    use->shader = shader;
    const ConstantTable& table = shader->constants();
    use->registers.assign(static_cast<std::size_t>(table.float_registers()), {0, 0, 0, 0});
    for (int c = 0; c < table.constant_count(); ++c) {
      const ConstantHandle h = table.GetConstant(nullptr, c);
      const ConstantDesc& d = *table.GetConstantDesc(h);
      if (d.register_set == D3DXRS_SAMPLER) {
        const Parameter* p = FindTop(d.name);
        if (!p || p->sampler < 0) return Fail(Tk(first + 2), "sampler '" + d.name + "' is no parameter");
        use->samplers.push_back({static_cast<DWORD>(d.register_index), p->sampler});
        continue;
      }
      ConstantLink link;
      link.handle = h;
      if (!d.name.empty() && d.name[0] == '$') {
        std::size_t index = 0;
        while (index < uniforms.size() && uniforms[index]->name != d.name.substr(1)) ++index;
        if (index >= args.size())
          return Fail(Tk(first + 2), "no argument for uniform parameter '" + d.name.substr(1) + "' of '" + entry + "'");
        link.parameter = args[index].parameter;
        link.literal = args[index].values;
      } else {
        link.parameter = FindTop(d.name);
        if (!link.parameter) continue;
      }
      use->constants.push_back(std::move(link));
    }
    return true;
  }

  void NoteSampler(Technique* t, DWORD unit, int sampler) {
    for (const Assignment& a : samplers[sampler].states) AddOnce(&t->sampler_states, {unit, a.info->state});
    if (samplers[sampler].texture >= 0) AddOnce(&t->texture_units, unit);
  }

  bool ParsePass(Technique* t, std::size_t* i, std::size_t end) {
    Pass pass;
    ++*i;  // 'pass'
    if (Tk(*i).kind == TokenKind::kIdentifier) pass.name = std::string(Tk((*i)++).text);
    if (!Annotations(i, &pass.annotations)) return false;
    if (!IsPunct(Tk(*i), "{")) return Fail(Tk(*i), "expected '{' after pass");
    ++*i;
    while (!IsPunct(Tk(*i), "}")) {
      if (*i >= end) return Fail(Tk(*i), "unterminated pass");
      Assignment a;
      std::size_t first, last;
      if (!ParseAssignment(i, end, false, &a, &first, &last)) return false;
      switch (a.info->kind) {
        case EffectStateKind::kVertexShader:
          if (!ParseShader(a, first, last, &pass.vertex)) return false;
          continue;
        case EffectStateKind::kPixelShader:
          if (!ParseShader(a, first, last, &pass.pixel)) return false;
          continue;
        case EffectStateKind::kTexture: {
          const Parameter* p = ReferencedParameter(first, last);
          if (!p || p->texture < 0) return Fail(Tk(first), "Texture names no texture parameter");
          a.object = p->texture;
          AddOnce(&t->texture_units, a.index);
          break;
        }
        case EffectStateKind::kSamplerBind: {
          const Parameter* p = ReferencedParameter(first, last);
          if (!p || p->sampler < 0) return Fail(Tk(first), "Sampler names no sampler parameter");
          a.object = p->sampler;
          NoteSampler(t, a.index, a.object);
          break;
        }
        default:
          if (!ParseValue(*a.info, first, last, &a.value)) return false;
          if (a.info->kind == EffectStateKind::kRender) AddOnce(&t->render_states, a.info->state);
          if (a.info->kind == EffectStateKind::kSampler) AddOnce(&t->sampler_states, {a.index, a.info->state});
          if (a.info->kind == EffectStateKind::kStage) AddOnce(&t->stage_states, {a.index, a.info->state});
          if (a.info->kind == EffectStateKind::kLight || a.info->kind == EffectStateKind::kLightEnable)
            AddOnce(&t->lights, a.index);
          if (a.info->kind == EffectStateKind::kMaterial) t->material = true;
          if (a.info->kind == EffectStateKind::kTransform) AddOnce(&t->transforms, TransformOf(a));
          break;
      }
      pass.states.push_back(a);
    }
    ++*i;
    for (const ShaderUse* use : {&pass.vertex, &pass.pixel})
      for (const SamplerLink& s : use->samplers) NoteSampler(t, s.unit, s.sampler);
    t->passes.push_back(std::move(pass));
    return true;
  }

  bool LoadTechniques() {
    for (const TechniqueSpan& span : source.scan.techniques) {
      auto t = std::make_unique<Technique>();
      std::size_t i = span.first_token + 1;
      if (Tk(i).kind == TokenKind::kIdentifier) t->desc.name = std::string(Tk(i++).text);
      if (!Annotations(&i, &t->desc.annotations)) return false;
      if (!IsPunct(Tk(i), "{")) return Fail(Tk(i), "expected '{' after technique");
      ++i;
      while (i < span.last_token) {
        if (Tk(i).kind != TokenKind::kIdentifier || Tk(i).text != "pass")
          return Fail(Tk(i), "expected 'pass' before '" + std::string(Tk(i).text) + "'");
        if (!ParsePass(t.get(), &i, span.last_token)) return false;
      }
      t->desc.passes = static_cast<int>(t->passes.size());
      techniques.push_back(std::move(t));
    }
    if (!techniques.empty()) current = techniques.front().get();
    return true;
  }

  // ---- Running ----------------------------------------------------------------------------

  static DWORD TransformOf(const Assignment& a) {
    // WorldTransform[n] is world matrix n; TextureTransform[n] the texture stage's.
    return a.info->state == pgpu::D3DTS_VIEW || a.info->state == pgpu::D3DTS_PROJECTION
               ? a.info->state
               : a.info->state + a.index;
  }

  // `count` floats of a vector or matrix value (zeros past what it gives).
  void Numbers(const StateValue& v, float* out, int count) const {
    for (int k = 0; k < count; ++k) out[k] = 0.0f;
    if (v.parameter) {
      for (int k = 0; k < count && k < v.parameter->scalars; ++k) out[k] = values[v.parameter->offset + k];
      return;
    }
    for (int k = 0; k < count && k < static_cast<int>(v.numbers.size()); ++k) out[k] = v.numbers[k];
  }

  static float BitsFloat(DWORD d) {
    float f;
    std::memcpy(&f, &d, sizeof f);
    return f;
  }

  void ApplyFixedFunction(const Assignment& a) {
    float n[16];
    auto colour = [&](pgpu::D3DCOLORVALUE* c) {
      Numbers(a.value, n, 4);
      *c = {n[0], n[1], n[2], n[3]};
    };
    auto vector = [&](pgpu::D3DVECTOR* v) {
      Numbers(a.value, n, 3);
      *v = {n[0], n[1], n[2]};
    };
    switch (a.info->kind) {
      case EffectStateKind::kLight: {
        pgpu::D3DLIGHT9 l = sink->GetLight(a.index);
        const float f = BitsFloat(Resolve(a.value, a.info->value));
        switch (a.info->state) {
          case kLightType: l.Type = static_cast<pgpu::D3DLIGHTTYPE>(Resolve(a.value, a.info->value)); break;
          case kLightDiffuse: colour(&l.Diffuse); break;
          case kLightSpecular: colour(&l.Specular); break;
          case kLightAmbient: colour(&l.Ambient); break;
          case kLightPosition: vector(&l.Position); break;
          case kLightDirection: vector(&l.Direction); break;
          case kLightRange: l.Range = f; break;
          case kLightFalloff: l.Falloff = f; break;
          case kLightAttenuation0: l.Attenuation0 = f; break;
          case kLightAttenuation1: l.Attenuation1 = f; break;
          case kLightAttenuation2: l.Attenuation2 = f; break;
          case kLightTheta: l.Theta = f; break;
          case kLightPhi: l.Phi = f; break;
          default: break;
        }
        sink->SetLight(a.index, l);
        break;
      }
      case EffectStateKind::kLightEnable: sink->SetLightEnable(a.index, Resolve(a.value, a.info->value) != 0); break;
      case EffectStateKind::kMaterial: {
        pgpu::D3DMATERIAL9 m = sink->GetMaterial();
        switch (a.info->state) {
          case kMaterialDiffuse: colour(&m.Diffuse); break;
          case kMaterialAmbient: colour(&m.Ambient); break;
          case kMaterialSpecular: colour(&m.Specular); break;
          case kMaterialEmissive: colour(&m.Emissive); break;
          case kMaterialPower: m.Power = BitsFloat(Resolve(a.value, a.info->value)); break;
          default: break;
        }
        sink->SetMaterial(m);
        break;
      }
      case EffectStateKind::kTransform: {
        Numbers(a.value, n, 16);
        pgpu::D3DMATRIX m;
        std::memcpy(m.m, n, sizeof m.m);
        sink->SetTransform(static_cast<pgpu::D3DTRANSFORMSTATETYPE>(TransformOf(a)), m);
        break;
      }
      default: break;
    }
  }

  DWORD Resolve(const StateValue& v, EffectValueKind kind) const {
    if (!v.parameter) return v.literal;
    const float* x = values.data() + v.parameter->offset;
    if (kind == EffectValueKind::kFloat) return FloatBits(x[0]);
    if (kind == EffectValueKind::kColor && v.parameter->scalars >= 4) {
      auto byte = [](float c) {
        const float clamped = c < 0 ? 0 : c > 1 ? 1 : c;
        return static_cast<DWORD>(clamped * 255.0f + 0.5f);
      };
      return byte(x[3]) << 24 | byte(x[0]) << 16 | byte(x[1]) << 8 | byte(x[2]);
    }
    return static_cast<DWORD>(static_cast<std::int64_t>(x[0]));
  }

  void ApplySampler(DWORD unit, int index) {
    const Sampler& s = samplers[index];
    for (const Assignment& a : s.states)
      sink->SetSamplerState(unit, static_cast<pgpu::D3DSAMPLERSTATETYPE>(a.info->state),
                            Resolve(a.value, a.info->value));
    if (s.texture >= 0) sink->SetTexture(unit, textures[s.texture]);
  }

  void Upload(ShaderUse& use, bool vertex) {
    if (!use.shader) return;
    const ConstantTable& table = use.shader->constants();
    RegisterFile file{reinterpret_cast<float(*)[4]>(use.registers.data()),
                      static_cast<int>(use.registers.size())};
    for (const ConstantLink& link : use.constants) {
      if (link.parameter)
        table.SetFloatArray(file, link.handle, values.data() + link.parameter->offset,
                            link.parameter->scalars);
      else
        table.SetFloatArray(file, link.handle, link.literal.data(),
                            static_cast<int>(link.literal.size()));
    }
    if (file.count == 0) return;
    if (vertex)
      sink->SetVertexShaderConstantF(0, file.registers, file.count);
    else
      sink->SetPixelShaderConstantF(0, file.registers, file.count);
  }

  void Commit(Pass& pass) {
    for (ShaderUse* use : {&pass.vertex, &pass.pixel})
      for (const SamplerLink& s : use->samplers) ApplySampler(s.unit, s.sampler);
    Upload(pass.vertex, true);
    Upload(pass.pixel, false);
  }

  void Apply(Pass& pass) {
    sink->SetShaders(pass.vertex.shader.get(), pass.pixel.shader.get());
    for (const Assignment& a : pass.states) {
      switch (a.info->kind) {
        case EffectStateKind::kRender:
          sink->SetRenderState(static_cast<pgpu::D3DRENDERSTATETYPE>(a.info->state),
                               Resolve(a.value, a.info->value));
          break;
        case EffectStateKind::kSampler:
          sink->SetSamplerState(a.index, static_cast<pgpu::D3DSAMPLERSTATETYPE>(a.info->state),
                                Resolve(a.value, a.info->value));
          break;
        case EffectStateKind::kStage:
          sink->SetTextureStageState(a.index,
                                     static_cast<pgpu::D3DTEXTURESTAGESTATETYPE>(a.info->state),
                                     Resolve(a.value, a.info->value));
          break;
        case EffectStateKind::kTexture: sink->SetTexture(a.index, textures[a.object]); break;
        case EffectStateKind::kSamplerBind: ApplySampler(a.index, a.object); break;
        case EffectStateKind::kLight:
        case EffectStateKind::kLightEnable:
        case EffectStateKind::kMaterial:
        case EffectStateKind::kTransform: ApplyFixedFunction(a); break;
        default: break;
      }
    }
    Commit(pass);
  }

  Parameter* Find(EffectHandle h) const {
    if (!h || !handles.count(h)) return nullptr;
    return static_cast<Parameter*>(const_cast<void*>(h));
  }

  HRESULT StoreFloats(EffectHandle h, const float* v, int n) {
    Parameter* p = Find(h);
    if (!p || !p->desc.type.IsNumeric() || !v || n < 0) return D3DERR_INVALIDCALL;
    const int count = n < p->scalars ? n : p->scalars;
    // Struct members keep their own types; everything else converts by the parameter's type.
    for (int k = 0; k < count; ++k) values[p->offset + k] = ConvertTo(p->desc.type.type, v[k]);
    return D3D_OK;
  }
};

Effect::Effect(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Effect::~Effect() = default;

std::unique_ptr<Effect> Effect::CreateFromFile(const char* path, std::string* messages) {
  auto impl = std::make_unique<Impl>();
  if (!PrepareSourceFile(path, &impl->source, messages)) return nullptr;
  if (!impl->LoadParameters() || !impl->LoadTechniques()) {
    *messages = impl->error;
    return nullptr;
  }
  return std::unique_ptr<Effect>(new Effect(std::move(impl)));
}

std::unique_ptr<Effect> Effect::CreateFromText(std::string_view text, std::string_view name,
                                               std::string* messages) {
  auto impl = std::make_unique<Impl>();
  if (!PrepareSourceText(text, name, &impl->source, messages)) return nullptr;
  if (!impl->LoadParameters() || !impl->LoadTechniques()) {
    *messages = impl->error;
    return nullptr;
  }
  return std::unique_ptr<Effect>(new Effect(std::move(impl)));
}

EffectHandle Effect::GetParameterByName(EffectHandle parent, std::string_view name) const {
  const std::vector<std::unique_ptr<Parameter>>* scope = &impl_->parameters;
  if (parent) {
    const Parameter* p = impl_->Find(parent);
    if (!p) return nullptr;
    scope = &p->members;
  }
  const Parameter* current = nullptr;
  std::size_t i = 0;
  while (i < name.size()) {
    if (name[i] == '[') {
      const std::size_t close = name.find(']', i);
      if (!current || close == std::string_view::npos || close == i + 1) return nullptr;
      int index = 0;
      for (std::size_t k = i + 1; k < close; ++k) {
        if (name[k] < '0' || name[k] > '9' || index > 65535) return nullptr;
        index = index * 10 + (name[k] - '0');
      }
      if (index >= static_cast<int>(current->elements.size())) return nullptr;
      current = current->elements[index].get();
      i = close + 1;
      continue;
    }
    if (name[i] == '.') {
      if (!current) return nullptr;
      scope = &current->members;
      ++i;
    }
    std::size_t end = i;
    while (end < name.size() && name[end] != '.' && name[end] != '[') ++end;
    const std::string_view part = name.substr(i, end - i);
    const Parameter* found = nullptr;
    for (const auto& p : *scope)
      if (p->desc.name == part) found = p.get();
    if (!found) return nullptr;
    current = found;
    i = end;
  }
  return current;
}

EffectHandle Effect::GetParameterBySemantic(EffectHandle parent, std::string_view semantic) const {
  const Parameter* p = parent ? impl_->Find(parent) : nullptr;
  if (parent && !p) return nullptr;
  for (const auto& c : p ? p->members : impl_->parameters)
    if (SameName(c->desc.semantic, semantic) && !semantic.empty()) return c.get();
  return nullptr;
}

EffectHandle Effect::GetParameter(EffectHandle parent, int index) const {
  const Parameter* p = parent ? impl_->Find(parent) : nullptr;
  if (parent && !p) return nullptr;
  const auto& scope = p ? p->members : impl_->parameters;
  if (index < 0 || index >= static_cast<int>(scope.size())) return nullptr;
  return scope[index].get();
}

const EffectParameterDesc* Effect::GetParameterDesc(EffectHandle h) const {
  const Parameter* p = impl_->Find(h);
  return p ? &p->desc : nullptr;
}

int Effect::parameter_count() const { return static_cast<int>(impl_->parameters.size()); }

EffectHandle Effect::GetTechniqueByName(std::string_view name) const {
  for (const auto& t : impl_->techniques)
    if (t->desc.name == name) return t.get();
  return nullptr;
}

EffectHandle Effect::GetTechnique(int index) const {
  if (index < 0 || index >= static_cast<int>(impl_->techniques.size())) return nullptr;
  return impl_->techniques[index].get();
}

static const Technique* FindTechnique(const std::vector<std::unique_ptr<Technique>>& list,
                                      EffectHandle h) {
  for (const auto& t : list)
    if (t.get() == h) return t.get();
  return nullptr;
}

const EffectTechniqueDesc* Effect::GetTechniqueDesc(EffectHandle h) const {
  const Technique* t = FindTechnique(impl_->techniques, h);
  return t ? &t->desc : nullptr;
}

EffectHandle Effect::GetPass(EffectHandle h, int index) const {
  const Technique* t = FindTechnique(impl_->techniques, h);
  if (!t || index < 0 || index >= static_cast<int>(t->passes.size())) return nullptr;
  return &t->passes[index];
}

HRESULT Effect::SetTechnique(EffectHandle h) {
  const Technique* t = FindTechnique(impl_->techniques, h);
  if (!t) return D3DERR_INVALIDCALL;
  impl_->current = t;
  return D3D_OK;
}

EffectHandle Effect::GetCurrentTechnique() const { return impl_->current; }

HRESULT Effect::ValidateTechnique(EffectHandle h, const EffectCaps& caps) const {
  const Technique* t = FindTechnique(impl_->techniques, h);
  if (!t) return D3DERR_INVALIDCALL;
  for (const Pass& p : t->passes) {
    if (p.vertex.shader && (p.vertex.shader->profile().Version() & 0xFFFF) >
                               (caps.vertex_shader_version & 0xFFFF))
      return E_FAIL;
    if (p.pixel.shader && (p.pixel.shader->profile().Version() & 0xFFFF) >
                              (caps.pixel_shader_version & 0xFFFF))
      return E_FAIL;
  }
  return D3D_OK;
}

HRESULT Effect::FindNextValidTechnique(EffectHandle after, const EffectCaps& caps,
                                       EffectHandle* next) const {
  if (!next) return D3DERR_INVALIDCALL;
  *next = nullptr;
  bool started = after == nullptr;
  for (const auto& t : impl_->techniques) {
    if (started && pgpu::Succeeded(ValidateTechnique(t.get(), caps))) {
      *next = t.get();
      return D3D_OK;
    }
    if (t.get() == after) started = true;
  }
  return after && !FindTechnique(impl_->techniques, after) ? D3DERR_INVALIDCALL : D3D_OK;
}

HRESULT Effect::SetFloatArray(EffectHandle h, const float* v, int n) { return impl_->StoreFloats(h, v, n); }
HRESULT Effect::SetFloat(EffectHandle h, float value) { return impl_->StoreFloats(h, &value, 1); }

HRESULT Effect::SetInt(EffectHandle h, int value) {
  const float f = static_cast<float>(value);
  return impl_->StoreFloats(h, &f, 1);
}

HRESULT Effect::SetBool(EffectHandle h, int value) {
  const float f = value != 0 ? 1.0f : 0.0f;
  return impl_->StoreFloats(h, &f, 1);
}

HRESULT Effect::SetVector(EffectHandle h, const float value[4]) {
  const Parameter* p = impl_->Find(h);
  if (!p || !p->desc.type.IsNumeric() || p->desc.type.cls == D3DXPC_STRUCT) return D3DERR_INVALIDCALL;
  // A float3 takes x, y, z; an array its first element; a matrix its first row.
  const int width = p->desc.type.columns < 4 ? p->desc.type.columns : 4;
  return impl_->StoreFloats(h, value, width);
}

static void MatrixValues(const TypeDesc& t, const pgpu::D3DMATRIX& m, bool transpose,
                         float* out, int* count) {
  const bool matrix = t.cls == D3DXPC_MATRIX_ROWS || t.cls == D3DXPC_MATRIX_COLUMNS;
  const int rows = matrix ? t.rows : 4, columns = matrix ? t.columns : 4;
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j) out[i * columns + j] = transpose ? m.m[j][i] : m.m[i][j];
  *count = rows * columns;
}

HRESULT Effect::SetMatrix(EffectHandle h, const pgpu::D3DMATRIX& m) { return SetMatrixArray(h, &m, 1); }

HRESULT Effect::SetMatrixTranspose(EffectHandle h, const pgpu::D3DMATRIX& m) {
  const Parameter* p = impl_->Find(h);
  if (!p || !p->desc.type.IsNumeric() || p->desc.type.cls == D3DXPC_STRUCT) return D3DERR_INVALIDCALL;
  const Parameter* target = p->elements.empty() ? p : p->elements[0].get();
  float v[16];
  int n = 0;
  MatrixValues(target->desc.type, m, true, v, &n);
  return impl_->StoreFloats(target, v, n);
}

HRESULT Effect::SetMatrixArray(EffectHandle h, const pgpu::D3DMATRIX* m, int count) {
  const Parameter* p = impl_->Find(h);
  if (!p || !m || count < 0 || !p->desc.type.IsNumeric() || p->desc.type.cls == D3DXPC_STRUCT)
    return D3DERR_INVALIDCALL;
  const int elements = p->elements.empty() ? 1 : static_cast<int>(p->elements.size());
  for (int k = 0; k < count && k < elements; ++k) {
    const Parameter* target = p->elements.empty() ? p : p->elements[k].get();
    float v[16];
    int n = 0;
    MatrixValues(target->desc.type, m[k], false, v, &n);
    impl_->StoreFloats(target, v, n);
  }
  return D3D_OK;
}

HRESULT Effect::SetTexture(EffectHandle h, EffectTexture texture) {
  const Parameter* p = impl_->Find(h);
  if (!p || p->texture < 0) return D3DERR_INVALIDCALL;
  impl_->textures[p->texture] = texture;
  return D3D_OK;
}

HRESULT Effect::SetValue(EffectHandle h, const void* data, unsigned bytes) {
  const Parameter* p = impl_->Find(h);
  if (!p || !data || !p->desc.type.IsNumeric()) return D3DERR_INVALIDCALL;
  const int n = static_cast<int>(bytes / 4) < p->scalars ? static_cast<int>(bytes / 4) : p->scalars;
  const bool floats = p->desc.type.type == D3DXPT_FLOAT || p->desc.type.cls == D3DXPC_STRUCT;
  for (int k = 0; k < n; ++k) {
    float f;
    if (floats) {
      std::memcpy(&f, static_cast<const char*>(data) + 4 * k, 4);
    } else {
      std::int32_t i;
      std::memcpy(&i, static_cast<const char*>(data) + 4 * k, 4);
      f = static_cast<float>(i);
    }
    impl_->values[p->offset + k] = ConvertTo(p->desc.type.type, f);
  }
  return D3D_OK;
}

HRESULT Effect::GetValue(EffectHandle h, void* data, unsigned bytes) const {
  const Parameter* p = impl_->Find(h);
  if (!p || !data) return D3DERR_INVALIDCALL;
  if (p->texture >= 0) {
    if (bytes < sizeof(void*)) return D3DERR_INVALIDCALL;
    std::memcpy(data, &impl_->textures[p->texture].texture, sizeof(void*));
    return D3D_OK;
  }
  if (!p->desc.type.IsNumeric() || bytes < static_cast<unsigned>(4 * p->scalars)) return D3DERR_INVALIDCALL;
  const bool floats = p->desc.type.type == D3DXPT_FLOAT || p->desc.type.cls == D3DXPC_STRUCT;
  for (int k = 0; k < p->scalars; ++k) {
    const float f = impl_->values[p->offset + k];
    if (floats) {
      std::memcpy(static_cast<char*>(data) + 4 * k, &f, 4);
    } else {
      const auto i = static_cast<std::int32_t>(f);
      std::memcpy(static_cast<char*>(data) + 4 * k, &i, 4);
    }
  }
  return D3D_OK;
}

HRESULT Effect::GetFloat(EffectHandle h, float* value) const {
  const Parameter* p = impl_->Find(h);
  if (!p || !value || p->scalars < 1) return D3DERR_INVALIDCALL;
  *value = impl_->values[p->offset];
  return D3D_OK;
}

HRESULT Effect::GetVector(EffectHandle h, float value[4]) const {
  const Parameter* p = impl_->Find(h);
  if (!p || !value || p->scalars < 1) return D3DERR_INVALIDCALL;
  for (int k = 0; k < 4; ++k) value[k] = k < p->scalars ? impl_->values[p->offset + k] : 0.0f;
  return D3D_OK;
}

HRESULT Effect::GetMatrix(EffectHandle h, pgpu::D3DMATRIX* m) const {
  const Parameter* p = impl_->Find(h);
  if (!p || !m || p->scalars < 1) return D3DERR_INVALIDCALL;
  const TypeDesc& t = p->desc.type;
  const bool matrix = t.cls == D3DXPC_MATRIX_ROWS || t.cls == D3DXPC_MATRIX_COLUMNS;
  const int rows = matrix ? t.rows : 1, columns = matrix ? t.columns : t.columns;
  *m = pgpu::D3DMATRIX{};
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns && i * columns + j < p->scalars; ++j)
      m->m[i][j] = impl_->values[p->offset + i * columns + j];
  return D3D_OK;
}

HRESULT Effect::GetTexture(EffectHandle h, EffectTexture* texture) const {
  const Parameter* p = impl_->Find(h);
  if (!p || !texture || p->texture < 0) return D3DERR_INVALIDCALL;
  *texture = impl_->textures[p->texture];
  return D3D_OK;
}

HRESULT Effect::Begin(unsigned* passes, DWORD flags, EffectStateSink* sink) {
  Impl& s = *impl_;
  if (!s.current || !sink || s.running) return D3DERR_INVALIDCALL;
  s.sink = sink;
  s.running = s.current;
  s.flags = flags;
  s.current_pass = -1;
  const Technique& t = *s.running;
  if (!(flags & D3DXFX_DONOTSAVESTATE)) {
    s.saved_render.clear();
    for (DWORD state : t.render_states)
      s.saved_render.push_back(sink->GetRenderState(static_cast<pgpu::D3DRENDERSTATETYPE>(state)));
    s.saved_stage.clear();
    for (const auto& [stage, state] : t.stage_states)
      s.saved_stage.push_back(
          sink->GetTextureStageState(stage, static_cast<pgpu::D3DTEXTURESTAGESTATETYPE>(state)));
    s.saved_sampler.clear();
    s.saved_textures.clear();
    if (!(flags & D3DXFX_DONOTSAVESAMPLERSTATE)) {
      for (const auto& [unit, state] : t.sampler_states)
        s.saved_sampler.push_back(
            sink->GetSamplerState(unit, static_cast<pgpu::D3DSAMPLERSTATETYPE>(state)));
      for (DWORD unit : t.texture_units) s.saved_textures.push_back(sink->GetTexture(unit));
    }
    if (!(flags & D3DXFX_DONOTSAVESHADERSTATE)) s.saved_shaders = sink->GetShaders();
    s.saved_lights.clear();
    for (DWORD index : t.lights) s.saved_lights.emplace_back(sink->GetLight(index), sink->GetLightEnable(index));
    s.saved_transforms.clear();
    for (DWORD state : t.transforms)
      s.saved_transforms.push_back(sink->GetTransform(static_cast<pgpu::D3DTRANSFORMSTATETYPE>(state)));
    if (t.material) s.saved_material = sink->GetMaterial();
  }
  if (passes) *passes = static_cast<unsigned>(t.passes.size());
  return D3D_OK;
}

HRESULT Effect::BeginPass(unsigned pass) {
  Impl& s = *impl_;
  if (!s.running || s.current_pass >= 0 || pass >= s.running->passes.size()) return D3DERR_INVALIDCALL;
  s.current_pass = static_cast<int>(pass);
  s.Apply(const_cast<Pass&>(s.running->passes[pass]));
  return D3D_OK;
}

HRESULT Effect::CommitChanges() {
  Impl& s = *impl_;
  if (!s.running || s.current_pass < 0) return D3DERR_INVALIDCALL;
  s.Commit(const_cast<Pass&>(s.running->passes[s.current_pass]));
  return D3D_OK;
}

HRESULT Effect::EndPass() {
  Impl& s = *impl_;
  if (!s.running || s.current_pass < 0) return D3DERR_INVALIDCALL;
  s.current_pass = -1;
  return D3D_OK;
}

HRESULT Effect::End() {
  Impl& s = *impl_;
  if (!s.running) return D3DERR_INVALIDCALL;
  const Technique& t = *s.running;
  EffectStateSink* sink = s.sink;
  if (!(s.flags & D3DXFX_DONOTSAVESTATE)) {
    for (std::size_t k = 0; k < t.render_states.size(); ++k)
      sink->SetRenderState(static_cast<pgpu::D3DRENDERSTATETYPE>(t.render_states[k]), s.saved_render[k]);
    for (std::size_t k = 0; k < t.stage_states.size(); ++k)
      sink->SetTextureStageState(t.stage_states[k].first,
                                 static_cast<pgpu::D3DTEXTURESTAGESTATETYPE>(t.stage_states[k].second),
                                 s.saved_stage[k]);
    if (!(s.flags & D3DXFX_DONOTSAVESAMPLERSTATE)) {
      for (std::size_t k = 0; k < t.sampler_states.size(); ++k)
        sink->SetSamplerState(t.sampler_states[k].first,
                              static_cast<pgpu::D3DSAMPLERSTATETYPE>(t.sampler_states[k].second),
                              s.saved_sampler[k]);
      for (std::size_t k = 0; k < t.texture_units.size(); ++k)
        sink->SetTexture(t.texture_units[k], s.saved_textures[k]);
    }
    if (!(s.flags & D3DXFX_DONOTSAVESHADERSTATE)) sink->RestoreShaders(s.saved_shaders);
    for (std::size_t k = 0; k < t.lights.size(); ++k) {
      sink->SetLight(t.lights[k], s.saved_lights[k].first);
      sink->SetLightEnable(t.lights[k], s.saved_lights[k].second);
    }
    for (std::size_t k = 0; k < t.transforms.size(); ++k)
      sink->SetTransform(static_cast<pgpu::D3DTRANSFORMSTATETYPE>(t.transforms[k]), s.saved_transforms[k]);
    if (t.material) sink->SetMaterial(s.saved_material);
  }
  s.running = nullptr;
  s.current_pass = -1;
  s.sink = nullptr;
  return D3D_OK;
}

}  // namespace pgpukit
