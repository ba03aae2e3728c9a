#include "platform/gpukit/shader_lexer.h"

#include <cctype>
#include <cstdlib>

namespace pgpukit {
namespace {

bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

constexpr std::string_view kTwoCharPuncts[] = {"::", "<<", ">>", "<=", ">=", "==", "!=", "&&",
                                               "||", "++", "--", "+=", "-=", "*=", "/=", "->"};

}  // namespace

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

bool Tokenize(std::string_view text, std::vector<Token>* tokens, std::string* error) {
  tokens->clear();
  int line = 1;
  std::size_t i = 0;
  bool line_start = true;
  const std::size_t n = text.size();
  while (i < n) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      ++i;
      line_start = true;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      ++i;
      continue;
    }
    if (c == '#' && line_start) {
      std::size_t end = text.find('\n', i);
      if (end == std::string_view::npos) end = n;
      std::string_view directive = text.substr(i + 1, end - i - 1);
      std::size_t p = directive.find_first_not_of(" \t");
      if (p != std::string_view::npos && directive.substr(p, 4) == "line") {
        const std::string number(directive.substr(p + 4));
        char* stop = nullptr;
        const long value = std::strtol(number.c_str(), &stop, 10);
        if (stop != number.c_str() && end < n) {
          line = static_cast<int>(value);
          i = end + 1;
          continue;
        }
      }
      i = end;
      continue;
    }
    line_start = false;
    if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      while (i < n && text[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      const int start_line = line;
      i += 2;
      while (i + 1 < n && !(text[i] == '*' && text[i + 1] == '/')) {
        if (text[i] == '\n') ++line;
        ++i;
      }
      if (i + 1 >= n) {
        *error = "line " + std::to_string(start_line) + ": unterminated comment";
        return false;
      }
      i += 2;
      continue;
    }
    Token token;
    token.line = line;
    token.offset = i;
    const std::size_t start = i;
    if (IsIdentStart(c)) {
      while (i < n && IsIdentChar(text[i])) ++i;
      token.kind = TokenKind::kIdentifier;
    } else if (IsDigit(c) || (c == '.' && i + 1 < n && IsDigit(text[i + 1]))) {
      if (c == '0' && i + 1 < n && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        i += 2;
        while (i < n && std::isxdigit(static_cast<unsigned char>(text[i]))) ++i;
      } else {
        while (i < n && (IsDigit(text[i]) || text[i] == '.')) ++i;
        if (i < n && (text[i] == 'e' || text[i] == 'E')) {
          std::size_t j = i + 1;
          if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
          if (j < n && IsDigit(text[j])) {
            i = j;
            while (i < n && IsDigit(text[i])) ++i;
          }
        }
      }
      while (i < n && (text[i] == 'f' || text[i] == 'F' || text[i] == 'h' || text[i] == 'H' ||
                       text[i] == 'u' || text[i] == 'U' || text[i] == 'l' || text[i] == 'L'))
        ++i;
      token.kind = TokenKind::kNumber;
    } else if (c == '"') {
      ++i;
      while (i < n && text[i] != '"' && text[i] != '\n') {
        if (text[i] == '\\' && i + 1 < n) ++i;
        ++i;
      }
      if (i >= n || text[i] != '"') {
        *error = "line " + std::to_string(line) + ": unterminated string";
        return false;
      }
      ++i;
      token.kind = TokenKind::kString;
    } else {
      token.kind = TokenKind::kPunct;
      i += 1;
      for (std::string_view two : kTwoCharPuncts) {
        if (text.substr(start, 2) == two) {
          i = start + 2;
          break;
        }
      }
    }
    token.text = text.substr(start, i - start);
    tokens->push_back(token);
  }
  Token end;
  end.line = line;
  end.offset = n;
  tokens->push_back(end);
  return true;
}

}  // namespace pgpukit
