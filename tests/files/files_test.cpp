// Host paths on a folder tree made for each test.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>

#include "platform/files/files.h"

namespace {

class Files : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pelm-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    saved_cwd_ = pfiles::CurrentDirectory();
    for (const char* dir : {"/Media", "/Media/Shaders", "/Data"}) ASSERT_EQ(mkdir((root_ + dir).c_str(), 0755), 0);
    Write("/Media/Shaders/SMPoint.fx", "shader");
    Write("/Data/a.txt", "lower");
    Write("/Data/A.TXT", "upper");
  }
  void TearDown() override {
    ASSERT_EQ(chdir(saved_cwd_.c_str()), 0);
    std::string command = "rm -rf '" + root_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  void Write(const std::string& relative, const char* text) {
    std::FILE* f = std::fopen((root_ + relative).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(text, f);
    std::fclose(f);
  }
  // The whole contents of the file the host path opens, or "(none)".
  static std::string Read(const std::string& host_path) {
    std::FILE* f = pfiles::OpenFile(host_path.c_str(), "rb");
    if (f == nullptr) return "(none)";
    char buffer[64] = {};
    std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    return std::string(buffer, n);
  }

  std::string root_;
  std::string saved_cwd_;
};

TEST_F(Files, BothSeparatorsAndAnyCaseFindTheFile) {
  ASSERT_EQ(chdir(root_.c_str()), 0);
  struct Case { std::string path; const char* contents; };
  const Case cases[] = {
      {"Media\\Shaders\\SMPoint.fx", "shader"},
      {"Media/Shaders/SMPoint.fx", "shader"},
      {"Media/Shaders\\\\SMPoint.fx", "shader"},
      {"media\\SHADERS\\smpoint.FX", "shader"},
      {".\\MEDIA\\shaders\\..\\Shaders\\SmPoint.fx", "shader"},
      {root_ + "\\media\\shaders\\smpoint.fx", "shader"},
      {"Data\\a.txt", "lower"},   // an exact name always wins
      {"Data\\A.TXT", "upper"},
      {"data\\A.txt", "upper"},   // of two matches, the first in byte order
      {"Media\\Shaders\\Missing.fx", "(none)"},
      {"Missing\\Shaders\\SMPoint.fx", "(none)"},
      {"Media\\Shaders\\SMPoint.fx\\more", "(none)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(c.path), c.contents) << c.path;
  errno = 0;
  EXPECT_EQ(pfiles::OpenFile("Media\\nothing.bmp", "rb"), nullptr);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(pfiles::OpenFile(nullptr, "rb"), nullptr);
}

TEST_F(Files, WritingReplacesAMatchOrCreatesTheNameAsWritten) {
  ASSERT_EQ(chdir(root_.c_str()), 0);
  for (auto [host, text] : {std::pair{"MEDIA\\SHADERS\\SMPOINT.FX", "new shader"}, {"media\\New.bmp", "bitmap"}}) {
    std::FILE* f = pfiles::OpenFile(host, "wb");
    ASSERT_NE(f, nullptr) << host;
    std::fputs(text, f);
    std::fclose(f);
  }
  struct stat info;
  EXPECT_EQ(stat((root_ + "/Media/Shaders/SMPOINT.FX").c_str(), &info), -1) << "no second file";
  EXPECT_EQ(Read(root_ + "/Media/Shaders/SMPoint.fx"), "new shader");
  EXPECT_EQ(Read(root_ + "/Media/New.bmp"), "bitmap");
  EXPECT_EQ(pfiles::ResolvePath("media\\NEW.BMP"), "Media/New.bmp");
  EXPECT_EQ(pfiles::ResolvePath("nowhere\\Deep\\x.bmp"), "nowhere/Deep/x.bmp");
  EXPECT_EQ(pfiles::ResolvePath(""), "");
}

TEST_F(Files, CurrentDirectoryHasNoLengthLimit) {
  std::string deep = root_;
  while (deep.size() < 600) {
    deep += "/a-rather-long-folder-name-to-pass-the-old-limit";
    ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
  }
  ASSERT_EQ(chdir(deep.c_str()), 0);
  char real[PATH_MAX];
  ASSERT_NE(realpath(deep.c_str(), real), nullptr);
  EXPECT_EQ(pfiles::CurrentDirectory(), real);
}

TEST(PathParts, SplitOnTheLastSeparatorOfEitherKind) {
  struct Case { const char* path; const char* directory; const char* file; };
  const Case cases[] = {
      {"models\\Tank.b3d", "models\\", "Tank.b3d"}, {"a/b\\c/d.x", "a/b\\c/", "d.x"},
      {"a\\b/c\\d.x", "a\\b/c\\", "d.x"},           {"file.x", "", "file.x"},
      {"dir\\", "dir\\", ""},                         {"\\root.x", "\\", "root.x"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pfiles::DirectoryPart(c.path), c.directory) << c.path;
    EXPECT_EQ(pfiles::FileNamePart(c.path), c.file) << c.path;
  }
}

}  // namespace
