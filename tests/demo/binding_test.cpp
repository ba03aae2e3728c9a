// The binding against the real libPelm3D.so: what it binds, what stays unbound and when that
// shows, and the forwarders that add behaviour of their own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "demo/binding/binding.h"

namespace {

using demo::Engine;
using demo::PHandle;

// The signature of each entry as text, the way the public header writes it.
// The signature's types only: parameter names are the writer's choice.
std::string Squeeze(std::string s) {
  s = std::regex_replace(s, std::regex("\\s+"), " ");
  s = std::regex_replace(s, std::regex(" ?([(),*]) ?"), "$1");
  s = std::regex_replace(s, std::regex("([ *])\\w+([,)])"), "$1$2");
  return std::regex_replace(s, std::regex(" ([,)])"), "$1");
}

struct Declared {
  std::string signature;
  int bytes;
};

// Every export of the public header: plain name -> signature, argument bytes.
std::map<std::string, Declared> HeaderExports() {
  std::map<std::string, Declared> exports;
  std::ifstream in(PELM_PUBLIC_HEADER);
  std::regex line("^PELM_API (.*[ *])(\\w+)\\((.*)\\);.*");
  for (std::string text; std::getline(in, text);) {
    std::smatch m;
    if (!std::regex_match(text, m, line)) continue;
    std::string args = m[3] == "void" ? "" : std::string(m[3]);
    int bytes = args.empty() ? 0 : 4 * int(1 + std::count(args.begin(), args.end(), ','));
    exports[m[2]] = {Squeeze(std::string(m[1]) + "(" + args + ")"), bytes};
  }
  return exports;
}

class Binding : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(demo::InitEngineBinding(), 0); }
};

TEST_F(Binding, EveryEntryTheLibraryExportsIsBoundWithTheHeadersSignature) {
  const std::map<std::string, Declared> exports = HeaderExports();
  ASSERT_GT(exports.size(), 300u);
  std::size_t index = 0, bound = 0;
#define CHECK_ENTRY(result, name, arg_bytes, params)                                              \
  {                                                                                             \
    auto found = exports.find(#name);                                                          \
    bool exported = found != exports.end() && found->second.bytes == arg_bytes;                    \
    EXPECT_EQ(demo::IsEntryBound(index), exported) << #name;                                    \
    if (exported) {                                                                             \
      EXPECT_EQ(Squeeze(#result #params), found->second.signature) << #name;                   \
    }                                                                                           \
    bound += exported;                                                                           \
    ++index;                                                                                     \
  }
  PELM_ENGINE_ENTRIES(CHECK_ENTRY)
#undef CHECK_ENTRY
  EXPECT_EQ(index, 405u);
  EXPECT_GT(bound, 300u);
}

TEST_F(Binding, MisspeltAndRetiredNamesStayUnbound) {
  const std::set<std::string> unbound = {
      "_pLoadDXmesh@12", "_pCreateDXCube@4", "_pCreateDXSprite@4", "_pDXSpritePosition@16",
      "_pDXSpriteRotate@16", "_pDXSpriteScale@12", "_pDXSpriteAlpha@8", "_pGetSurfaceBrush@4",
      "_pGraphicsBuffer@4", "_pAlignToVector@24"};
  for (std::size_t i = 0; i < demo::kEngineEntryCount; ++i)
    if (unbound.count(demo::kEngineEntryNames[i])) {
      EXPECT_FALSE(demo::IsEntryBound(i)) << demo::kEngineEntryNames[i];
    }
  EXPECT_STREQ(demo::kEngineEntryNames[0], "_pGraphics3D@20");
  EXPECT_STREQ(demo::kEngineEntryNames[404], "_pUpdateIM@0");
}

TEST_F(Binding, AnUnboundEntryFailsAtTheCallNotAtStartUp) {
  EXPECT_EXIT(
      {
        demo::InitEngineBinding();
        std::fputs("bound\n", stderr);
        demo::pLoadDXmesh("tank.x", PHandle{0}, 0);
      },
      testing::ExitedWithCode(255), "^bound\nAttempt to call uninitialized function pointer$");
  EXPECT_EXIT(demo::pAlignToVector(PHandle{1}, 0.0f, 1.0f, 0.0f, 2, 1.0f), testing::ExitedWithCode(255),
              "^Attempt to call uninitialized function pointer$");
}

// A stand-in for the engine's button state.
int ButtonDown[8];
int FakeMouseDown(int button) { return button >= 0 && button < 8 ? ButtonDown[button] : 0; }

TEST_F(Binding, MouseUpAnswersOnceAfterTheRelease) {
  auto real = Engine.pMouseDown;
  Engine.pMouseDown = &FakeMouseDown;
  ButtonDown[1] = 1;
  EXPECT_EQ(demo::pMouseUp(1), 0);  // held
  EXPECT_EQ(demo::pMouseUp(1), 0);
  ButtonDown[1] = 0;
  EXPECT_EQ(demo::pMouseUp(1), 1);  // first call after the release
  EXPECT_EQ(demo::pMouseUp(1), 0);
  EXPECT_EQ(demo::pMouseUp(2), 0);  // never seen down
  Engine.pMouseDown = real;
}

TEST_F(Binding, MouseUpOutsideTheEightButtonsAnswersZero) {
  auto real = Engine.pMouseDown;
  Engine.pMouseDown = [](int) { return 1; };
  for (int button : {-1, 8, 1000, -2147483647 - 1}) EXPECT_EQ(demo::pMouseUp(button), 0) << button;
  Engine.pMouseDown = [](int) { return 0; };
  for (int button : {-1, 8, 1000}) EXPECT_EQ(demo::pMouseUp(button), 0) << button;
  Engine.pMouseDown = real;
}

TEST_F(Binding, ASecondBindingChangesNothing) {
  auto real = Engine.pMouseDown;
  Engine.pMouseDown = &FakeMouseDown;
  ButtonDown[3] = 1;
  EXPECT_EQ(demo::pMouseUp(3), 0);
  EXPECT_EQ(demo::InitEngineBinding(), 0);
  EXPECT_EQ(Engine.pMouseDown, &FakeMouseDown);  // the table was not looked up again
  ButtonDown[3] = 0;
  EXPECT_EQ(demo::pMouseUp(3), 1);  // nor the button state made anew
  Engine.pMouseDown = real;
}

int ShaderCode;
int FakeShaderVersion() { return ShaderCode; }

TEST_F(Binding, ShaderVersionCodesBecomeTexts) {
  auto real_pixel = Engine.pGetMaxPixelShaderVersion;
  auto real_vertex = Engine.pGetMaxVertexShaderVersion;
  Engine.pGetMaxPixelShaderVersion = &FakeShaderVersion;
  Engine.pGetMaxVertexShaderVersion = &FakeShaderVersion;
  const char* pixel[] = {"1.1", "1.2", "1.3", "1.4", "2.0", "3.0", "0", "0", "0", "0"};
  const char* vertex[] = {"1.1", "2.0", "3.0", "0", "0", "0", "0", "0", "0", "0"};
  for (ShaderCode = -1; ShaderCode <= 9; ++ShaderCode) {
    EXPECT_EQ(demo::pGetMaxPixelShaderVersion(), ShaderCode < 0 ? "0" : pixel[ShaderCode]) << ShaderCode;
    EXPECT_EQ(demo::pGetMaxVertexShaderVersion(), ShaderCode < 0 ? "0" : vertex[ShaderCode]) << ShaderCode;
  }
  Engine.pGetMaxPixelShaderVersion = real_pixel;
  Engine.pGetMaxVertexShaderVersion = real_vertex;
}

// The program copied into a folder without the library, run as a user would.
TEST(BindingStartUp, AMissingLibraryEndsStartUpWithItsName) {
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "shadowdemo_alone";
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(std::filesystem::path(std::getenv("PELM_BIN_DIR")) / "shadowdemo1", dir / "shadowdemo1",
                             std::filesystem::copy_options::overwrite_existing);
  const std::string err = (dir / "stderr.txt").string();
  const std::string command = "cd '" + dir.string() + "' && env -u LD_LIBRARY_PATH ASAN_OPTIONS=detect_leaks=0 ./shadowdemo1 2>'" + err + "'";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 255);
  std::ifstream in(err);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "Invalid libPelm3D.so");
  std::filesystem::remove_all(dir);
}

}  // namespace
