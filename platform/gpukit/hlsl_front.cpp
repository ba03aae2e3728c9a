#include "platform/gpukit/hlsl_front.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <mutex>

#include "platform/gpukit/hlsl_wire.h"

extern char** environ;

namespace pgpukit {
namespace {

constexpr const char kHelperName[] = "pelm3d_hlslc";
// No shader takes the front end this long; past it the process is taken as hung.
constexpr int kReplySeconds = 60;
// Remembered replies, dropped all at once past either bound.
constexpr std::size_t kCacheEntries = 512;
constexpr std::size_t kCacheBytes = 64u << 20;

bool IsExecutable(const std::string& path) {
  struct stat s;
  return stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Beside the library (or the program it is linked into) as the build leaves it, or in the
// pelm3d folder beside it as it is installed; programs of the build tree that are not in bin/
// find it there.
std::string HelperPath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&HelperPath), &info) && info.dli_fname) {
    std::string folder = info.dli_fname;
    const std::size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
    for (const std::string& path : {folder + "/" + kHelperName, folder + "/pelm3d/" + kHelperName})
      if (IsExecutable(path)) return path;
  }
#ifdef PELM_HLSLC_BUILD_DIR
  const std::string built = std::string(PELM_HLSLC_BUILD_DIR) + "/" + kHelperName;
  if (IsExecutable(built)) return built;
#endif
  return {};
}

class FrontEndProcess {
 public:
  ~FrontEndProcess() { Stop(false); }

  // The reply, or false with a message saying why the process gave none.
  bool Ask(const wire::Request& request, wire::Reply* reply, std::string* why) {
    if (fd_ < 0 && !Start(why)) return false;
    const std::string bytes = wire::Encode(request);
    if (wire::WriteAll(fd_, bytes.data(), bytes.size()) && wire::Receive(fd_, reply)) return true;
    const bool timed_out = errno == EAGAIN || errno == EWOULDBLOCK;
    const int status = Stop(timed_out);
    if (timed_out)
      *why = "the HLSL compiler did not finish";
    else if (WIFSIGNALED(status))
      *why = "the HLSL compiler failed on this source (signal " + std::to_string(WTERMSIG(status)) + ")";
    else
      *why = "the HLSL compiler failed on this source";
    return false;
  }

 private:
  bool Start(std::string* why) {
    const std::string path = HelperPath();
    if (path.empty()) {
      *why = std::string("cannot find the HLSL compiler ") + kHelperName;
      return false;
    }
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
      *why = "cannot start the HLSL compiler";
      return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 0);  // dup2 clears close-on-exec
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(kHelperName), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (spawned != 0) {
      close(ends[0]);
      *why = "cannot start the HLSL compiler " + path;
      return false;
    }
    timeval timeout{kReplySeconds, 0};
    setsockopt(ends[0], SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    fd_ = ends[0];
    pid_ = pid;
    return true;
  }

  // Ends the process (killing it first when asked) and returns its wait status.
  int Stop(bool kill_first) {
    int status = 0;
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (pid_ > 0) {
      if (kill_first) kill(pid_, SIGKILL);
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
    }
    pid_ = -1;
    return status;
  }

  int fd_ = -1;
  pid_t pid_ = -1;
};

struct Front {
  std::mutex mutex;
  FrontEndProcess process;
  std::map<std::string, wire::Reply> cache;
  std::size_t cache_bytes = 0;
};

Front& TheFront() {
  static Front* front = new Front;  // lives as long as the process: hosts may compile from exit handlers
  return *front;
}

// The reply to a request; false when the process failed (message in *why).
bool Run(const wire::Request& request, wire::Reply* reply, std::string* why) {
  Front& f = TheFront();
  std::string key = wire::Encode(request);
  std::lock_guard<std::mutex> lock(f.mutex);
  if (auto it = f.cache.find(key); it != f.cache.end()) {
    *reply = it->second;
    return true;
  }
  if (!f.process.Ask(request, reply, why)) return false;
  const std::size_t bytes = key.size() + reply->log.size() + reply->output.size();
  if (f.cache.size() >= kCacheEntries || f.cache_bytes + bytes > kCacheBytes) {
    f.cache.clear();
    f.cache_bytes = 0;
  }
  if (bytes <= kCacheBytes) {
    f.cache_bytes += bytes;
    f.cache.emplace(std::move(key), *reply);
  }
  return true;
}

}  // namespace

bool PreprocessHlsl(std::string_view text, const std::string& name, std::string* out,
                    std::string* log) {
  wire::Request request;
  request.operation = wire::kPreprocess;
  request.name = name;
  request.text = std::string(text);
  wire::Reply reply;
  std::string why;
  if (request.text.size() > wire::kMaxString / 2) {
    *log = name + ": error: the file is too large\n";
    return false;
  }
  if (!Run(request, &reply, &why)) {
    *log = name + ": error: " + why + "\n";
    return false;
  }
  if (!reply.ok) {
    *log = reply.log.empty() ? name + ": error: the preprocessor failed\n" : reply.log;
    return false;
  }
  *out = std::move(reply.output);
  return true;
}

bool CompileHlslToSpirv(bool pixel, const std::string& entry, const std::string& name,
                        const std::string& text, const std::string& where,
                        std::vector<std::uint32_t>* spirv, std::string* log) {
  wire::Request request;
  request.operation = wire::kCompile;
  request.stage = pixel ? wire::kPixelStage : wire::kVertexStage;
  request.entry = entry;
  request.name = name;
  request.text = text;
  wire::Reply reply;
  std::string why;
  if (request.text.size() > wire::kMaxString / 2) {
    *log = where + ": error: the file is too large\n";
    return false;
  }
  if (!Run(request, &reply, &why)) {
    *log = where + ": error: " + why + "\n";
    return false;
  }
  if (!reply.ok) {
    // glslang fails some sources (an entry name it cannot resolve) without a word.
    *log = reply.log.find_first_not_of(" \t\r\n") == std::string::npos
               ? where + ": error: the HLSL compiler rejected entry point '" + entry + "'\n"
               : reply.log;
    return false;
  }
  if (reply.output.size() % 4 != 0) {
    *log = where + ": error: the HLSL compiler gave no program\n";
    return false;
  }
  spirv->resize(reply.output.size() / 4);
  if (!spirv->empty()) std::memcpy(spirv->data(), reply.output.data(), reply.output.size());
  return true;
}

}  // namespace pgpukit
