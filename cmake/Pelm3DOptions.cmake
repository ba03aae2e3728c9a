# Warnings and sanitizers shared by every target of the project.
add_library(pelm_options INTERFACE)
target_compile_options(pelm_options INTERFACE
  -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wcast-align -Wunused -Woverloaded-virtual
  -Wformat=2 -Wimplicit-fallthrough
  # Source file names in reports are relative to the project root.
  -fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)
if(PELM_SANITIZE)
  target_compile_options(pelm_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(pelm_options INTERFACE -fsanitize=address,undefined)
endif()
