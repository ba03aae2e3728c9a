// The main of every test program: tests run headless, whatever the calling shell has set up.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

extern "C" {
// Present only in builds with the leak checker.
void __lsan_disable() __attribute__((weak));

// Sanitizer settings, read before main runs.
const char* __asan_default_options() { return "detect_leaks=1"; }
// Scanning thread-local storage can crash this leak checker once the software rasteriser and
// the sound thread are loaded (a bogus dynamic TLS entry); nothing of the engine lives there.
const char* __lsan_default_options() { return "use_tls=0"; }
// Thread builds (the tsan preset): the first report ends the test.
const char* __tsan_default_options() { return "halt_on_error=1:second_deadlock_stack=1"; }
const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
// Leaks inside the system libraries the engine uses, not in Pelm3D.
const char* __lsan_default_suppressions() {
  return "leak:libGLX\nleak:libEGL\nleak:libgallium\nleak:swrast_dri\nleak:libLLVM\n"
         "leak:libfontconfig\nleak:libSDL2\nleak:libdbus\nleak:libX11\nleak:libopenal\n"
         "leak:libglapi\nleak:libdrm\nleak:libepoxy\nleak:libfreetype\n"
         // The dynamic linker's own records of the libraries the GL and sound drivers open
         // and close while starting (link maps, search lists, TLS blocks). Matched by the
         // loader's module name, which is known even where the C library's debug symbols are
         // not installed and no function name in it can be resolved. Only stacks that
         // allocate inside the loader match: the engine never calls malloc from there.
         "leak:ld-linux-x86-64.so\nleak:ld-linux-aarch64.so\n";
}
}

namespace {

// Every test process writes its files into a folder of its own: CTest runs tests side by side
// (other runs of the suite may too), and two tests writing "quadrants.bmp" into one shared
// /tmp would read each other's pictures. GoogleTest's TempDir() and std::filesystem's
// temp_directory_path() both answer with it. A death test's child, and any program a test
// starts, inherits the folder of the process that made it.
class ScratchFolder {
 public:
  ScratchFolder() {
    if (const char* inherited = std::getenv("PELM_TEST_SCRATCH"); inherited != nullptr) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "pelm-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    owned_ = pattern;
    setenv("PELM_TEST_SCRATCH", owned_.c_str(), 1);
    setenv("TEST_TMPDIR", owned_.c_str(), 1);
    setenv("TMPDIR", owned_.c_str(), 1);
  }
  ~ScratchFolder() {
    if (owned_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(owned_, ignored);
  }

 private:
  std::string owned_;
};

// A test passes only when it runs to its end. One that ends the process while it runs (an
// engine report outside a death test, or any other exit) would otherwise leave with whatever
// code it was given, 0 included, and CTest would count it passed: the guard names the test and
// makes the process fail. A death test's child ends on purpose and has no guard.
std::atomic<const testing::TestInfo*> running_test{nullptr};

class EndGuard : public testing::EmptyTestEventListener {
 public:
  void OnTestStart(const testing::TestInfo& test) override { running_test = &test; }
  void OnTestEnd(const testing::TestInfo&) override { running_test = nullptr; }
};

void FailTestThatEndedTheProcess() {
  const testing::TestInfo* test = running_test.load();
  if (test == nullptr) return;
  std::fflush(stdout);
  std::fprintf(stderr, "\n[  FAILED  ] %s.%s ended the process before its end (exit called while it ran)\n",
               test->test_suite_name(), test->name());
  std::fflush(stderr);
  _exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  const ScratchFolder scratch;
  // A death test's child ends through exit() on purpose, with the engine's objects still
  // alive by design; what it leaves behind is not a leak.
  for (int i = 1; i < argc; ++i)
    if (std::strstr(argv[i], "gtest_internal_run_death_test") != nullptr && __lsan_disable != nullptr)
      __lsan_disable();
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  // Small frames draw fastest on one thread, and fewer threads keep the leak checker's scan
  // of them reliable.
  setenv("LP_NUM_THREADS", "0", 0);
  setenv("PELM_TEST_DATA", PELM_TEST_DATA, 0);
  setenv("PELM_BIN_DIR", PELM_BIN_DIR, 0);
  testing::InitGoogleTest(&argc, argv);
  // A death test's child runs the test again from the start rather than forking a process
  // that holds an OpenGL context and its threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  if (GTEST_FLAG_GET(internal_run_death_test).empty()) {
    testing::UnitTest::GetInstance()->listeners().Append(new EndGuard);
    std::atexit(FailTestThatEndedTheProcess);
  }
  return RUN_ALL_TESTS();
}
