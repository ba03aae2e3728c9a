// glslang's HLSL front end, run in a helper process (pelm3d_hlslc, beside the library) so that
// a crash or a hang inside Debian's glslang is a failed compile with a message, never the end
// of the host. The process starts at the first request, serves the next ones, and is started
// again after it has died. Replies are remembered (a bounded set), so loading the same shader
// twice asks once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pgpukit {

// glslang's preprocessor (#include relative to `name`'s folder, #define, #if) with #line
// marks. False with the compiler's log, or a message naming `name`, in *log.
bool PreprocessHlsl(std::string_view text, const std::string& name, std::string* out,
                    std::string* log);

// Parses, links and generates SPIR-V for one entry point of a vertex (`pixel` false) or pixel
// program. `where` ("file(line)") starts the message when the front end fails without one.
bool CompileHlslToSpirv(bool pixel, const std::string& entry, const std::string& name,
                        const std::string& text, const std::string& where,
                        std::vector<std::uint32_t>* spirv, std::string* log);

}  // namespace pgpukit
