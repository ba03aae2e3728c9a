// The error reporter as the fuzz target sees it: a report ends the read by throwing instead of
// ending the process, so that a reported failure counts as a clean result.
#include <string>

#include "engine/frame/report.h"
#include "fuzz_report.h"

namespace pelm {

std::string ModelDirectory;

void Fail(const char* message, const std::source_location&) { throw fuzz::Reported{message}; }

void FailAs(const char*, const char* message, const std::source_location&) {
  throw fuzz::Reported{message};
}

}  // namespace pelm
