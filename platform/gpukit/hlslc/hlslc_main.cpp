// The HLSL front-end process: glslang's HLSL parser, preprocessor and SPIR-V generator, on
// requests read from standard input (a socket the library made) and answered on it. glslang
// can dereference null on some malformed sources; here that ends only this process, which the
// library reports as a failed compile and starts again for the next one.
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>

#include "platform/files/files.h"
#include "platform/gpukit/hlsl_wire.h"

namespace {

using namespace pgpukit;

bool ReadWholeFile(const std::string& path, std::string* text) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(pfiles::OpenFile(path.c_str(), "rb"), std::fclose);
  if (!f) return false;
  text->clear();
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) {
    if (text->size() + n > wire::kMaxString / 2) return false;
    text->append(buffer, n);
  }
  return !std::ferror(f.get());
}

// #include "x" is relative to the including file; both separators, any case.
class RelativeIncluder : public glslang::TShader::Includer {
 public:
  IncludeResult* includeLocal(const char* header, const char* includer, size_t) override {
    std::string path = header;
    for (char& c : path)
      if (c == '\\') c = '/';
    if (path.empty() || path[0] != '/') path = std::string(pfiles::DirectoryPart(includer)) + path;
    auto* text = new std::string;
    if (!ReadWholeFile(path, text)) {
      delete text;
      return nullptr;
    }
    return new IncludeResult(path, text->data(), text->size(), text);
  }
  IncludeResult* includeSystem(const char* header, const char* includer, size_t depth) override {
    return includeLocal(header, includer, depth);
  }
  void releaseInclude(IncludeResult* result) override {
    if (!result) return;
    delete static_cast<std::string*>(result->userData);
    delete result;
  }
};

constexpr EShMessages kMessages =
    static_cast<EShMessages>(EShMsgReadHlsl | EShMsgHlslDX9Compatible | EShMsgSpvRules);

void SetEnvironment(glslang::TShader* shader, EShLanguage stage) {
  shader->setEnvInput(glslang::EShSourceHlsl, stage, glslang::EShClientVulkan, 100);
  shader->setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
  shader->setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
  shader->setEnvTargetHlslFunctionality1();
  shader->setAutoMapBindings(true);
  shader->setAutoMapLocations(true);
  shader->setHlslIoMapping(true);
}

wire::Reply Preprocess(const wire::Request& r) {
  wire::Reply reply;
  glslang::TShader shader(EShLangVertex);
  const char* strings[] = {r.text.c_str()};
  const int lengths[] = {static_cast<int>(r.text.size())};
  const char* names[] = {r.name.c_str()};
  shader.setStringsWithLengthsAndNames(strings, lengths, names, 1);
  SetEnvironment(&shader, EShLangVertex);
  RelativeIncluder includer;
  reply.ok = shader.preprocess(GetDefaultResources(), 100, ENoProfile, false, false, kMessages,
                               &reply.output, includer);
  if (!reply.ok) reply.log = shader.getInfoLog();
  return reply;
}

wire::Reply Compile(const wire::Request& r) {
  wire::Reply reply;
  const EShLanguage stage = r.stage == wire::kVertexStage ? EShLangVertex : EShLangFragment;
  glslang::TShader shader(stage);
  const char* strings[] = {r.text.c_str()};
  const int lengths[] = {static_cast<int>(r.text.size())};
  const char* names[] = {r.name.c_str()};
  shader.setStringsWithLengthsAndNames(strings, lengths, names, 1);
  shader.setEntryPoint(r.entry.c_str());
  shader.setSourceEntryPoint(r.entry.c_str());
  SetEnvironment(&shader, stage);
  glslang::TShader::ForbidIncluder no_includes;
  if (!shader.parse(GetDefaultResources(), 100, false, kMessages, no_includes)) {
    reply.log = shader.getInfoLog();
    return reply;
  }
  glslang::TProgram program;
  program.addShader(&shader);
  if (!program.link(kMessages) || !program.mapIO()) {
    reply.log = program.getInfoLog();
    return reply;
  }
  std::vector<unsigned> spirv;
  glslang::GlslangToSpv(*program.getIntermediate(stage), spirv);
  reply.output.assign(reinterpret_cast<const char*>(spirv.data()), spirv.size() * sizeof(unsigned));
  reply.ok = 1;
  return reply;
}

}  // namespace

int main() {
  glslang::InitializeProcess();
  wire::Request request;
  while (wire::Receive(0, &request)) {
    if (request.text.size() > static_cast<std::size_t>(INT32_MAX)) return 1;
    const wire::Reply reply =
        request.operation == wire::kPreprocess ? Preprocess(request) : Compile(request);
    const std::string bytes = wire::Encode(reply);
    if (!wire::WriteAll(0, bytes.data(), bytes.size())) return 0;
  }
  return 0;  // the library closed its end
}
