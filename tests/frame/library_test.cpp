// The library as a host sees it: loaded by file name, exports bound by decorated name.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/wait.h>

namespace {

// The host's output; its exit code goes to `exit_code` when given.
std::string RunHost(const std::string& arguments, int* exit_code = nullptr) {
  std::string bin = std::getenv("PELM_BIN_DIR");
  std::string command = "LD_LIBRARY_PATH=" + bin + " " + bin + "/library_host " + arguments + " 2>&1";
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "popen failed";
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  const int status = pclose(pipe);
  if (exit_code != nullptr) *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

TEST(Library, LoadWritesOnlyTheLoadLineThenOneLinePerIsItAPelm3D) {
  EXPECT_EQ(RunHost("libPelm3D.so"), "Pelm3D engine loaded!\n");
  EXPECT_EQ(RunHost("libPelm3D.so _IsItAPelm3D@0 _IsItAPelm3D@0"), "Pelm3D engine loaded!\n1\n1\n");
}

TEST(Library, DecoratedLookupCountsTheArgumentBytes) {
  EXPECT_EQ(RunHost("libPelm3D.so _pInitialize@0 _IsItAPelm3D@4 _pStartDebug@0 _pNoSuchExport@0"),
            "Pelm3D engine loaded!\nmissing _IsItAPelm3D@4\nmissing _pStartDebug@0\n"
            "missing _pNoSuchExport@0\n");
}

// A launcher or a script tells a reported error from a normal end by the exit code alone.
TEST(Library, AReportEndsTheHostWithCodeOneAndANormalEndWithZero) {
  int code = -1;
  RunHost("libPelm3D.so _IsItAPelm3D@0", &code);
  EXPECT_EQ(code, 0);
  // Flipping before graphics are started is reported.
  const std::string out = RunHost("libPelm3D.so _pFlip@0 _IsItAPelm3D@0", &code);
  EXPECT_EQ(code, 1);
  EXPECT_NE(out.find("Application now will be terminated!"), std::string::npos) << out;
  EXPECT_EQ(out.find("\n1\n"), std::string::npos) << "the host went on after the report:\n" << out;
}

TEST(Library, MissingLibraryIsReported) {
  EXPECT_EQ(RunHost("libNoSuchLibrary.so"), "Invalid libNoSuchLibrary.so\n");
}

}  // namespace
