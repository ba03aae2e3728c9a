#include "engine/frame/report.h"

#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/window/messagebox.h"

namespace pelm {

namespace {

// The thread that started graphics; 0 before.
std::atomic<pid_t> host_thread{0};

// Set while HoldReports runs work on this thread.
thread_local HeldReport* holding = nullptr;

// Unwinds from a held report to HoldReports.
struct ReportHeld {};

}  // namespace

void MarkGraphicsStarted() { host_thread.store(gettid(), std::memory_order_release); }

bool GraphicsStarted() { return host_thread.load(std::memory_order_acquire) != 0; }

bool OnHostThread() { return host_thread.load(std::memory_order_acquire) == gettid(); }

bool HoldReports(void (*work)(void*), void* context, HeldReport* held) {
  HeldReport* outer = holding;
  holding = held;
  bool done = true;
  try {
    work(context);
  } catch (const ReportHeld&) {
    done = false;
  }
  holding = outer;
  return done;
}

void Report(const HeldReport& held) {
  ReportError(held.message.c_str(), held.function.c_str(), held.file.c_str(), held.line);
}

void ReportError(const char* message, const char* function, const char* file, int line) {
  if (holding != nullptr) {
    *holding = HeldReport{message ? message : "", function ? function : "", file ? file : "", line};
    throw ReportHeld{};
  }
  char time_text[16] = "00:00:00";
  char date_text[16] = "00/00/00";
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) != nullptr) {
    std::strftime(time_text, sizeof time_text, "%H:%M:%S", &local);
    // The report shows the year in two digits.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-y2k"
    std::strftime(date_text, sizeof date_text, "%m/%d/%y", &local);
#pragma GCC diagnostic pop
  }
  char line_text[16];
  if (line == -1)
    std::snprintf(line_text, sizeof line_text, "Unknow");
  else
    std::snprintf(line_text, sizeof line_text, "%i", line);

  std::string text;
  text.reserve(256);
  text += "Error has occured at ";
  text += time_text;
  text += ' ';
  text += date_text;
  text += "\nFile name: ";
  text += file ? file : "";
  text += "\nLine:          ";
  text += line_text;
  text += "\nFunction:   ";
  text += function ? function : "";
  text += "\nError message:\n";
  text += message ? message : "";
  text += "\n\nSee log file for more information.";
  text += "\nApplication now will be terminated!";

  pwindow::ShowMessageBox(text.c_str(), "ENGINE::ERROR", pwindow::kIconHand);
  std::exit(1);
}

const char* FunctionText(const std::source_location& at, char* out, std::size_t size) {
  // The compiler's function name is a signature such as "void pEntityX(PHandle, int)" or
  // "int pelm::Texture::Lock(int)": keep the qualified name before the argument list and
  // drop the engine's namespace.
  std::string name = at.function_name();
  for (const char* noise : {"(anonymous namespace)::", "pelm::"}) {
    for (std::size_t p; (p = name.find(noise)) != std::string::npos;)
      name.erase(p, std::strlen(noise));
  }
  std::size_t paren = name.find('(');
  if (paren != std::string::npos) name.resize(paren);
  std::size_t space = name.rfind(' ');
  if (space != std::string::npos) name.erase(0, space + 1);
  std::snprintf(out, size, "%s()", name.c_str());
  return out;
}

void Fail(const char* message, const std::source_location& at) {
  char function[256];
  ReportError(message, FunctionText(at, function, sizeof function), at.file_name(),
              static_cast<int>(at.line()));
}

void FailAs(const char* function, const char* message, const std::source_location& at) {
  char text[256];
  std::snprintf(text, sizeof text, "%s()", function);
  ReportError(message, text, at.file_name(), static_cast<int>(at.line()));
}

}  // namespace pelm
