// The messages between the library and its HLSL front-end process (hlslc/): a request is a
// u32 operation, a u32 stage and three strings (entry, file name, text); a reply is a u32
// success flag and two strings (the compiler's log, then the preprocessed text or the SPIR-V
// words). Strings are a u32 byte count and the bytes. Both ends run on the same machine, so
// integers travel in native byte order.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

namespace pgpukit::wire {

enum Operation : std::uint32_t { kPreprocess = 1, kCompile = 2 };
enum Stage : std::uint32_t { kVertexStage = 0, kPixelStage = 1 };

// Larger messages are refused: no shader source comes near this.
inline constexpr std::uint32_t kMaxString = 256u << 20;

struct Request {
  std::uint32_t operation = 0, stage = 0;
  std::string entry, name, text;
};

struct Reply {
  std::uint32_t ok = 0;
  std::string log, output;
};

// Whole transfers; false when the other end has gone. send() with MSG_NOSIGNAL: a helper that
// died must not take the host down with SIGPIPE.
inline bool WriteAll(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n, size -= static_cast<std::size_t>(n);
  }
  return true;
}

inline bool ReadAll(int fd, void* data, std::size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n, size -= static_cast<std::size_t>(n);
  }
  return true;
}

inline void PutU32(std::string* out, std::uint32_t v) { out->append(reinterpret_cast<const char*>(&v), 4); }
inline void PutString(std::string* out, const std::string& s) {
  PutU32(out, static_cast<std::uint32_t>(s.size()));
  out->append(s);
}

inline bool GetU32(int fd, std::uint32_t* v) { return ReadAll(fd, v, 4); }
inline bool GetString(int fd, std::string* s) {
  std::uint32_t size;
  if (!GetU32(fd, &size) || size > kMaxString) return false;
  s->resize(size);
  return size == 0 || ReadAll(fd, s->data(), size);
}

inline std::string Encode(const Request& r) {
  std::string out;
  PutU32(&out, r.operation);
  PutU32(&out, r.stage);
  PutString(&out, r.entry);
  PutString(&out, r.name);
  PutString(&out, r.text);
  return out;
}
inline std::string Encode(const Reply& r) {
  std::string out;
  PutU32(&out, r.ok);
  PutString(&out, r.log);
  PutString(&out, r.output);
  return out;
}

inline bool Receive(int fd, Request* r) {
  return GetU32(fd, &r->operation) && GetU32(fd, &r->stage) && GetString(fd, &r->entry) &&
         GetString(fd, &r->name) && GetString(fd, &r->text);
}
inline bool Receive(int fd, Reply* r) {
  return GetU32(fd, &r->ok) && GetString(fd, &r->log) && GetString(fd, &r->output);
}

}  // namespace pgpukit::wire
