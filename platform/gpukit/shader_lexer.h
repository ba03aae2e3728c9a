// Tokens of HLSL and effect source, for the parts of the language this layer reads itself
// (global declarations, initial values, effect-only syntax); the compiler proper reads the
// rest. Every token keeps its line, so a message can name it, and its byte offset, so that a
// span of source can be blanked or rewritten without disturbing the lines around it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pgpukit {

enum class TokenKind { kEnd, kIdentifier, kNumber, kString, kPunct };

struct Token {
  TokenKind kind = TokenKind::kEnd;
  std::string_view text;
  int line = 0;
  std::size_t offset = 0;  // byte offset of the token in the source
};

// Splits text into tokens. Comments vanish; a `#line N` directive (the preprocessor's output
// carries them) sets the line of the next line; other directives are skipped. The last token
// is always kEnd. False with *error set for an unterminated comment or string.
bool Tokenize(std::string_view text, std::vector<Token>* tokens, std::string* error);

// Case-insensitive equality of ASCII names (effect states and values ignore case).
bool SameName(std::string_view a, std::string_view b);

}  // namespace pgpukit
