#pragma once

namespace fuzz {

// What the fuzz target's reporter throws: the report's message.
struct Reported {
  const char* message;
};

}  // namespace fuzz
