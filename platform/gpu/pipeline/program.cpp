#include "platform/gpu/pipeline/program.h"

#include <cctype>
#include <string_view>
#include <vector>

#include "platform/gpu/pipeline/fixed_block.h"
#include "platform/gpu/pipeline/fixed_keys.h"

namespace pgpu::pipeline {

namespace {

// The source without comments, so that declarations can be read token by token.
std::string StripComments(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '/') {
      while (i < s.size() && s[i] != '\n') ++i;
      out += '\n';
    } else if (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      i += 2;
      while (i + 1 < s.size() && !(s[i] == '*' && s[i + 1] == '/')) ++i;
      ++i;
      out += ' ';
    } else {
      out += s[i];
    }
  }
  return out;
}

// Statements at file scope (outside every brace), each split into tokens.
std::vector<std::vector<std::string>> GlobalStatements(const std::string& code) {
  std::vector<std::vector<std::string>> statements(1);
  int depth = 0;
  std::size_t i = 0;
  while (i < code.size()) {
    char c = code[i];
    if (c == '#') {  // preprocessor line
      while (i < code.size() && code[i] != '\n') ++i;
      continue;
    }
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
      std::size_t j = i;
      while (j < code.size() && (std::isalnum(static_cast<unsigned char>(code[j])) || code[j] == '_')) ++j;
      if (depth == 0) statements.back().emplace_back(code, i, j - i);
      i = j;
      continue;
    }
    if (c == '{') {
      if (depth == 0 && !statements.back().empty()) statements.emplace_back();
      ++depth;
    } else if (c == '}') {
      if (depth > 0) --depth;
    } else if (c == ';' && depth == 0) {
      statements.emplace_back();
    } else if (depth == 0 && !std::isspace(static_cast<unsigned char>(c))) {
      statements.back().emplace_back(1, c);
    }
    ++i;
  }
  return statements;
}

bool HasToken(const std::vector<std::string>& tokens, std::string_view t) {
  for (const auto& token : tokens)
    if (token == t) return true;
  return false;
}

bool Mentions(const std::string& code, std::string_view word) {
  std::size_t at = 0;
  while ((at = code.find(word, at)) != std::string::npos) {
    bool start = at == 0 || !(std::isalnum(static_cast<unsigned char>(code[at - 1])) || code[at - 1] == '_');
    std::size_t end = at + word.size();
    bool stop = end >= code.size() ||
                !(std::isalnum(static_cast<unsigned char>(code[end])) || code[end] == '_');
    if (start && stop) return true;
    at = end;
  }
  return false;
}

// Where the wrapping prefix goes: after #version and the #extension lines that follow it.
std::size_t PrefixPosition(const std::string& s) {
  std::size_t pos = 0, line = 0;
  while (line < s.size()) {
    std::size_t end = s.find('\n', line);
    if (end == std::string::npos) end = s.size();
    std::string_view text(s.data() + line, end - line);
    std::size_t first = text.find_first_not_of(" \t\r");
    if (first != std::string_view::npos) {
      std::string_view t = text.substr(first);
      if (t.starts_with("#version") || t.starts_with("#extension")) {
        pos = end < s.size() ? end + 1 : end;
      } else if (!t.starts_with("//")) {
        break;
      }
    }
    line = end + 1;
  }
  return pos;
}

}  // namespace

void ScanProgram(Program* program) {
  std::string code = StripComments(program->source);
  bool vertex = program->stage == ProgramStage::kVertex;
  const char* direction = vertex ? "out" : "in";
  std::string location_zero_output;
  for (const auto& tokens : GlobalStatements(code)) {
    if (HasToken(tokens, direction))
      for (int bit = 0; bit < 11; ++bit)
        if (HasToken(tokens, VaryingName(bit))) program->varyings |= 1u << bit;
    // A colour output: `... out vec4 name` (a function taking an `out vec4` ends in ')').
    std::size_t count = tokens.size();
    if (!vertex && count >= 3 && tokens[count - 2] == "vec4" && HasToken(tokens, "out") &&
        (std::isalpha(static_cast<unsigned char>(tokens.back()[0])) || tokens.back()[0] == '_')) {
      const std::string& name = tokens.back();
      bool location_zero = false;
      for (std::size_t t = 0; t + 2 < tokens.size(); ++t)
        if (tokens[t] == "location" && tokens[t + 1] == "=" && tokens[t + 2] == "0") location_zero = true;
      if (location_zero && location_zero_output.empty()) location_zero_output = name;
      if (program->color_output.empty()) program->color_output = name;
    }
  }
  if (!location_zero_output.empty()) program->color_output = location_zero_output;
  program->writes_point_size = Mentions(code, "gl_PointSize");
  program->writes_clip_distance = Mentions(code, "gl_ClipDistance");
  program->declares_pixel_offset = Mentions(code, "pelm_PixelOffset");
  program->redeclares_per_vertex = Mentions(code, "gl_PerVertex");
  program->reads_rows = !vertex && (Mentions(code, "gl_FragCoord") || Mentions(code, "dFdy"));
}

std::string WrappedSource(const Program& program, std::uint32_t added_outputs) {
  const std::string& s = program.source;
  std::size_t at = PrefixPosition(s);
  std::string out;
  out.reserve(s.size() + 4096);
  out.append(s, 0, at);
  if (at == 0) out += "#version 330 core\n";
  // Rows count from the top of the target: the window's GL rows run the other way, and
  // pelm_RowFlip (sign, offset) turns them over. A redeclaration of gl_FragCoord stays as
  // written: the name is taken over after it.
  const char* const kFragCoord =
      "#define gl_FragCoord vec4(gl_FragCoord.x, gl_FragCoord.y * pelm_RowFlip.x + pelm_RowFlip.y, "
      "gl_FragCoord.zw)\n";
  std::size_t redeclared = std::string::npos;
  if (program.reads_rows) {
    out += "uniform vec2 pelm_RowFlip;\n#define dFdy(p) (pelm_RowFlip.x * dFdy(p))\n";
    redeclared = s.find("in vec4 gl_FragCoord", at);
    if (redeclared != std::string::npos) redeclared = s.find('\n', redeclared);
    if (redeclared == std::string::npos) out += kFragCoord;
  }
  out += "#define main pelm_program_main\n";
  if (redeclared != std::string::npos) {
    out.append(s, at, redeclared + 1 - at);
    out += kFragCoord;
    at = redeclared + 1;
  }
  out.append(s, at, std::string::npos);
  out += "\n#undef main\n";
  out += program.stage == ProgramStage::kVertex ? kFixedBlockGlsl : kPixelBlockGlsl;
  if (program.stage == ProgramStage::kVertex) {
    for (int bit = 0; bit < 11; ++bit)
      if (added_outputs >> bit & 1u)
        out += std::string("out ") + VaryingType(bit) + " " + VaryingName(bit) + ";\n";
    out += "void main() {\n  pelm_program_main();\n";
    for (int bit = 0; bit < 11; ++bit)
      if (added_outputs >> bit & 1u)
        out += std::string("  ") + VaryingName(bit) + " = " + VaryingDefault(bit) + ";\n";
    if (!program.writes_point_size && !program.redeclares_per_vertex)
      out += "  gl_PointSize = clamp(pelm_ff.PointSize.x, pelm_ff.PointSize.y, pelm_ff.PointSize.z);\n";
    if (!program.writes_clip_distance && !program.redeclares_per_vertex) {
      // Under a vertex program the planes are clip-space planes of the unshifted position.
      out += "  vec4 pelm_clip = gl_Position;\n";
      if (program.declares_pixel_offset) out += "  pelm_clip.xy -= pelm_PixelOffset * pelm_clip.w;\n";
      for (int i = 0; i < 8; ++i)
        out += "  gl_ClipDistance[" + std::to_string(i) + "] = dot(pelm_ff.ClipPlane[" +
               std::to_string(i) + "], pelm_clip);\n";
    }
    out += "}\n";
  } else {
    out += "void main() {\n  pelm_program_main();\n";
    if (!program.color_output.empty())
      out += "  if (!pelm_AlphaPasses(" + program.color_output + ".a)) discard;\n";
    out += "}\n";
  }
  return out;
}

GLuint CompileShader(GLenum type, const std::string& source, std::string* log) {
  GLuint shader = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  if (log) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string text_log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, length, nullptr, text_log.data());
    text_log.resize(text_log.find('\0') == std::string::npos ? text_log.size() : text_log.find('\0'));
    *log = text_log;
  }
  glDeleteShader(shader);
  return 0;
}

}  // namespace pgpu::pipeline
