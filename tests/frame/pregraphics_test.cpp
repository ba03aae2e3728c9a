// Every export of the public header called before graphics start, each in a process of its own
// (pregraphics_host): it works or it reports, and it never crashes or hangs. The exports are
// read from the header itself, so an export added later is walked as well.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "b3dwriter.h"

extern char** environ;

namespace {

struct Declaration {
  std::string name;
  // The text and handle arguments, in order: their names, and whether each is a handle.
  std::vector<std::string> parameters;
  std::vector<bool> handles;
};

// The header without its comments and preprocessor lines.
std::string Code(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, 2, "/*") == 0) {
      const std::size_t end = text.find("*/", i + 2);
      i = end == std::string::npos ? text.size() : end + 2;
      out += ' ';
    } else if (text.compare(i, 2, "//") == 0) {
      i = text.find('\n', i);
      if (i == std::string::npos) i = text.size();
    } else {
      out += text[i++];
    }
  }
  std::istringstream lines(out);
  std::string code, line;
  while (std::getline(lines, line))
    if (line.find_first_not_of(" \t") == std::string::npos || line[line.find_first_not_of(" \t")] != '#')
      code += line + '\n';
  return code;
}

// Every "PELM_API <result> <name>(<arguments>);" of the header, declared on one line or several.
std::vector<Declaration> ParseExports(const std::string& header) {
  const std::string code = Code(header);
  static const std::regex declaration(R"(PELM_API\s+[^;{}()]*?\b([A-Za-z_]\w*)\s*\(([^()]*)\)\s*;)");
  static const std::regex parameter(R"(^\s*(.*?)\s*\b([A-Za-z_]\w*)\s*$)");
  std::vector<Declaration> out;
  for (std::sregex_iterator it(code.begin(), code.end(), declaration), end; it != end; ++it) {
    Declaration d;
    d.name = (*it)[1];
    std::stringstream arguments((*it)[2]);
    for (std::string argument; std::getline(arguments, argument, ',');) {
      std::smatch m;
      if (!std::regex_match(argument, m, parameter)) continue;
      const std::string type = m[1];
      if (type.find("char") == std::string::npos && type != "PHandle") continue;
      d.parameters.push_back(m[2]);
      d.handles.push_back(type == "PHandle");
    }
    out.push_back(d);
  }
  return out;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

template <class T>
void Put(std::string& out, T value) {
  for (std::size_t i = 0; i < sizeof value; ++i)
    out += static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF);
}

// Files of each kind the loads take, written here: a model, a 2 x 2 bitmap, shaders, an effect
// and a short sound.
void WriteMedia(const std::filesystem::path& folder) {
  ASSERT_TRUE(b3dw::WriteFile(b3dw::CubeScene(), (folder / "model.b3d").string()));
  std::string bmp = "BM";
  Put<std::uint32_t>(bmp, 54 + 16);
  Put<std::uint32_t>(bmp, 0);
  Put<std::uint32_t>(bmp, 54);
  Put<std::uint32_t>(bmp, 40);
  Put<std::int32_t>(bmp, 2);
  Put<std::int32_t>(bmp, 2);
  Put<std::uint16_t>(bmp, 1);
  Put<std::uint16_t>(bmp, 24);
  for (int i = 0; i < 6; ++i) Put<std::uint32_t>(bmp, 0);
  for (int row = 0; row < 2; ++row) bmp += std::string("\x10\x80\xF0\x40\x20\x60\0\0", 8);
  WriteText(folder / "image.bmp", bmp);
  WriteText(folder / "vertex.hlsl", "float4 main(float4 p : POSITION) : POSITION { return p; }\n");
  WriteText(folder / "pixel.hlsl", "float4 main(float2 uv : TEXCOORD0) : COLOR { return float4(uv, 0, 1); }\n");
  WriteText(folder / "effect.fx",
            "float4 Colour = {1, 0, 0, 1};\n"
            "float4 Shade() : COLOR { return Colour; }\n"
            "technique Plain { pass P0 { PixelShader = compile ps_2_0 Shade(); } }\n");
  std::string wav = "RIFF";
  Put<std::uint32_t>(wav, 36 + 200);
  wav += "WAVEfmt ";
  Put<std::uint32_t>(wav, 16);
  Put<std::uint16_t>(wav, 1);
  Put<std::uint16_t>(wav, 1);
  Put<std::uint32_t>(wav, 8000);
  Put<std::uint32_t>(wav, 16000);
  Put<std::uint16_t>(wav, 2);
  Put<std::uint16_t>(wav, 16);
  wav += "data";
  Put<std::uint32_t>(wav, 200);
  for (int i = 0; i < 100; ++i) Put<std::int16_t>(wav, static_cast<std::int16_t>((i % 20 - 10) * 1000));
  WriteText(folder / "sound.wav", wav);
}

// The value of a text argument: a file of the kind the export reads (or a new file it writes),
// an entry function, a font, or a name.
std::string TextFor(const std::string& export_name, const std::string& parameter, const std::filesystem::path& folder) {
  auto has = [&](const char* part) { return export_name.find(part) != std::string::npos; };
  if (parameter == "file" || parameter == "file_name") {
    if (has("Save")) return (folder / "saved.bmp").string();
    if (has("Mesh") || has("AnimSeq")) return (folder / "model.b3d").string();
    if (has("Sound") || has("Music")) return (folder / "sound.wav").string();
    if (has("VertexShader")) return (folder / "vertex.hlsl").string();
    if (has("PixelShader") || has("PostEffect")) return (folder / "pixel.hlsl").string();
    if (has("FX")) return (folder / "effect.fx").string();
    return (folder / "image.bmp").string();
  }
  if (parameter == "entry") return "main";
  if (parameter == "face_name") return "Arial";
  return "Name";
}

struct HostRun {
  std::string label;
  std::vector<std::string> argv;
  std::string output_file;
  pid_t pid = -1;
  std::chrono::steady_clock::time_point started;
  int status = 0;
  bool timed_out = false;
};

void Start(HostRun& run) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, run.output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> args;
  for (std::string& a : run.argv) args.push_back(a.data());
  args.push_back(nullptr);
  ASSERT_EQ(posix_spawn(&run.pid, args[0], &actions, nullptr, args.data(), environ), 0) << run.label;
  posix_spawn_file_actions_destroy(&actions);
  run.started = std::chrono::steady_clock::now();
}

// Runs every run, a few at a time; a run that takes longer than `limit` is killed.
void RunAll(std::vector<HostRun>& runs, std::chrono::seconds limit) {
  const std::size_t parallel = std::max(2u, std::min(8u, std::thread::hardware_concurrency()));
  std::size_t next = 0;
  std::vector<HostRun*> active;
  while (next < runs.size() || !active.empty()) {
    while (next < runs.size() && active.size() < parallel) {
      Start(runs[next]);
      active.push_back(&runs[next++]);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (std::size_t i = 0; i < active.size();) {
      HostRun* run = active[i];
      const pid_t done = waitpid(run->pid, &run->status, WNOHANG);
      if (done == 0 && std::chrono::steady_clock::now() - run->started > limit) {
        kill(run->pid, SIGKILL);
        run->timed_out = true;
        continue;
      }
      if (done == 0) {
        ++i;
        continue;
      }
      active.erase(active.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

const char* const kReport = "Error has occured at ";
const char* const kReportEnd = "Application now will be terminated!";

TEST(ExportParse, CommentsAndPreprocessorLinesAreNotExports) {
  const std::string header =
      "#define PELM_API __attribute__((visibility(\"default\")))\n"
      "/* PELM_API int pInComment(int a); */\n"
      "/**\n * Positions an entity (see pMoveEntity(entity, x); for moves).\n */\n"
      "PELM_API void pPositionEntity(PHandle entity, float x, float y, float z, int global);\n"
      "// PELM_API void pLineComment(void);\n"
      "PELM_API PHandle pLoadVertexShader(const char* file, /* the entry */ const char* entry,\n"
      "                                   int version);\n"
      "PELM_API const char* pEntityName(PHandle entity); /* its name; (\"\" for none); */\n";
  const std::vector<Declaration> parsed = ParseExports(header);
  ASSERT_EQ(parsed.size(), 3u);
  EXPECT_EQ(parsed[0].name, "pPositionEntity");
  EXPECT_EQ(parsed[0].parameters, (std::vector<std::string>{"entity"}));
  EXPECT_EQ(parsed[0].handles, (std::vector<bool>{true}));
  EXPECT_EQ(parsed[1].name, "pLoadVertexShader");
  EXPECT_EQ(parsed[1].parameters, (std::vector<std::string>{"file", "entry"}));
  EXPECT_EQ(parsed[1].handles, (std::vector<bool>{false, false}));
  EXPECT_EQ(parsed[2].name, "pEntityName");
}

// The header read here and the export table the build made from it name the same exports.
TEST(ExportParse, HeaderAndBuildAgree) {
  std::set<std::string> built;
#define PELM_EXPORT(name, bytes) built.insert(#name);
#include "pelm3d_exports.inc"
#undef PELM_EXPORT
  std::set<std::string> parsed;
  for (const Declaration& d : ParseExports(ReadText(PELM_HEADER))) parsed.insert(d.name);
  EXPECT_EQ(parsed, built);
  EXPECT_GT(parsed.size(), 400u);
}

// The object a handle argument names in the run with objects: one of the kinds a host can make
// before graphics, by the argument's name.
std::string ObjectFor(const std::string& parameter) {
  for (const char* kind : {"surface", "brush", "camera"})
    if (parameter == kind) return kind;
  return "mesh";
}

// Each export runs three times: with every number 0 and every handle 0, with every number 1 and
// every handle 0, and with every number 1 and every handle naming an object made before
// graphics, so that an export taking an entity, a surface or a brush goes past its handle
// check.
TEST(BeforeGraphics, EveryExportWorksOrReports) {
  const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "pregraphics";
  std::filesystem::create_directories(folder);
  WriteMedia(folder);
  const std::string host = std::string(std::getenv("PELM_BIN_DIR")) + "/pregraphics_host";
  std::vector<HostRun> runs;
  for (const Declaration& d : ParseExports(ReadText(PELM_HEADER))) {
    for (int pass = 0; pass < 3; ++pass) {
      HostRun run;
      run.label = d.name + (pass == 0   ? " (numbers 0, handles 0)"
                            : pass == 1 ? " (numbers 1, handles 0)"
                                        : " (numbers 1, objects)");
      run.argv = {host, d.name, pass == 0 ? "0" : "1"};
      for (std::size_t i = 0; i < d.parameters.size(); ++i)
        run.argv.push_back(!d.handles[i] ? TextFor(d.name, d.parameters[i], folder)
                           : pass == 2   ? ObjectFor(d.parameters[i])
                                         : "0");
      run.output_file = (folder / (d.name + "." + std::to_string(pass) + ".txt")).string();
      runs.push_back(run);
    }
  }
  RunAll(runs, std::chrono::seconds(30));
  int worked = 0, reported = 0;
  for (const HostRun& run : runs) {
    const std::string output = ReadText(run.output_file);
    const bool exited = !run.timed_out && WIFEXITED(run.status);
    const int code = exited ? WEXITSTATUS(run.status) : -1;
    if (exited && code == 0 && output.find("returned from") != std::string::npos) {
      ++worked;
    } else if (exited && code == 1 && output.find(kReport) != std::string::npos &&
               output.find(kReportEnd) != std::string::npos) {
      ++reported;
    } else {
      ADD_FAILURE() << run.label << ": "
                    << (run.timed_out ? "hung"
                        : exited      ? "exit code " + std::to_string(code)
                                      : "signal " + std::to_string(WTERMSIG(run.status)))
                    << "\n"
                    << output.substr(0, 3000);
    }
  }
  EXPECT_GT(worked, 0);
  EXPECT_GT(reported, 0);
}

}  // namespace
