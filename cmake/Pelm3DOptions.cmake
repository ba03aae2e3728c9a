# Warnings shared by every target of the project; pelm_options adds the sanitizers.
add_library(pelm_warnings INTERFACE)
target_compile_options(pelm_warnings INTERFACE
  -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wcast-align -Wunused -Woverloaded-virtual
  -Wformat=2 -Wimplicit-fallthrough
  # Source file names in reports are relative to the project root.
  -fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)
# CI builds turn them into errors; the project's own code is kept free of them.
if(PELM_WARNINGS_AS_ERRORS)
  target_compile_options(pelm_warnings INTERFACE -Werror)
endif()
add_library(pelm_options INTERFACE)
target_link_libraries(pelm_options INTERFACE pelm_warnings)
if(PELM_SANITIZE)
  # float-cast-overflow is not part of GCC's undefined set: a float too large for its
  # integer is as much a fault as a signed overflow.
  target_compile_options(pelm_options INTERFACE
    -fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined,float-cast-overflow)
  target_link_options(pelm_options INTERFACE -fsanitize=address,undefined,float-cast-overflow)
endif()
if(PELM_TSAN)
  # Thread checks: the loads made on other threads than the host's, and whatever else a host
  # calls from its own threads.
  if(PELM_SANITIZE)
    message(FATAL_ERROR "PELM_TSAN and PELM_SANITIZE cannot be combined")
  endif()
  target_compile_options(pelm_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(pelm_options INTERFACE -fsanitize=thread)
endif()
if(PELM_FUZZ)
  # Fuzz builds: everything the targets link is instrumented for libFuzzer's coverage and
  # checked by the sanitizers; the targets add the fuzzer's own main.
  target_compile_options(pelm_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
    -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(pelm_options INTERFACE -fsanitize=address,undefined)
endif()
