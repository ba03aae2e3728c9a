#!/usr/bin/env bash
# Installs the built tree into a temporary prefix and builds three C hosts against it: one with
# pkg-config, one with find_package(Pelm3D), one that opens the library by file name and binds
# by decorated name. Builds the example programs against it with pkg-config and runs each
# headless for a few frames. Then packs a Debian package and checks what it holds.
# Usage: install_test.sh <build dir> <source dir of this test> <extra C flags> <examples folder>
set -euo pipefail
build=$1 here=$2 cflags=${3:-} examples=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
# The hosts carry no leak suppressions for the system libraries the engine starts.
export ASAN_OPTIONS=detect_leaks=0

cmake --install "$build" --prefix "$prefix" > "$work/install.log"
libdir=$(dirname "$(find "$prefix" -name 'libPelm3D.so' -print -quit)")
test -f "$prefix/include/pelm3d.h"
test -L "$libdir/libPelm3D.so"
soname=$(readelf -d "$libdir/libPelm3D.so" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
[[ "$soname" == libPelm3D.so.0 ]] || { echo "soname is '$soname'"; exit 1; }
test -e "$libdir/$soname"
test -x "$libdir/pelm3d/pelm3d_hlslc"  # the HLSL front end, where the library looks for it

echo "-- pkg-config host"
export PKG_CONFIG_PATH=$libdir/pkgconfig
# shellcheck disable=SC2046,SC2086
cc $cflags -Wall -Werror "$here/host_link.c" -o "$work/pc_host" $(pkg-config --cflags --libs pelm3d)
LD_LIBRARY_PATH=$libdir "$work/pc_host" | tee "$work/pc.out"
grep -qx "Pelm3D engine loaded!" "$work/pc.out"
grep -qx "1" "$work/pc.out"
grep -qx "linked host done" "$work/pc.out"

echo "-- CMake package host"
cmake -S "$here/cmake_host" -B "$work/cmake_host" -DCMAKE_PREFIX_PATH="$prefix" \
  -DHOST_SOURCE="$here/host_link.c" -DCMAKE_C_FLAGS="$cflags" > "$work/cmake_host.log"
cmake --build "$work/cmake_host" > "$work/cmake_host_build.log"
LD_LIBRARY_PATH=$libdir "$work/cmake_host/cmake_host" | tee "$work/cmake.out"
grep -qx "linked host done" "$work/cmake.out"

echo "-- host binding by decorated name"
# shellcheck disable=SC2086
cc $cflags "$here/host_dlopen.c" -o "$work/dl_host" -ldl
LD_LIBRARY_PATH=$libdir "$work/dl_host" libPelm3D.so | tee "$work/dl.out"
grep -qx "loaded host done" "$work/dl.out"

if [[ -n "$examples" ]]; then
  echo "-- examples against the installed library"
  mkdir -p "$work/examples"
  cp -r "$build/examples/media" "$work/examples/"
  for source in "$examples"/[0-9]*.c; do
    name=$(basename "$source" .c)
    extra=()
    grep -q "#include <SDL.h>" "$source" && read -ra extra <<< "$(pkg-config --cflags --libs sdl2)"
    # shellcheck disable=SC2046,SC2086
    cc $cflags -Wall -Wextra -Werror "$source" -o "$work/examples/$name" \
      $(pkg-config --cflags --libs pelm3d) "${extra[@]}"
    # Headless, from the folder that holds media/, as the README runs them.
    (cd "$work/examples" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null \
      LIBGL_ALWAYS_SOFTWARE=1 LD_LIBRARY_PATH=$libdir "./$name" --frames 3 > "$name.out" 2> "$name.err") \
      || { cat "$work/examples/$name.err"; echo "$name failed"; exit 1; }
    if grep -q "ENGINE::ERROR" "$work/examples/$name.err"; then cat "$work/examples/$name.err"; exit 1; fi
    echo "$name ran"
  done
fi

echo "-- Debian package"
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" > "$work/cpack.log") \
  || { cat "$work/cpack.log"; exit 1; }
deb=$(find "$work/deb" -maxdepth 1 -name '*.deb' -print -quit)
contents=$(dpkg-deb -c "$deb")
for f in ./usr/include/pelm3d.h "libPelm3D.so.0 " pelm3d/pelm3d_hlslc pkgconfig/pelm3d.pc \
    cmake/Pelm3D/Pelm3DConfig.cmake; do
  grep -qF -- "$f" <<< "$contents" || { echo "package lacks $f"; echo "$contents"; exit 1; }
done
dpkg-deb -f "$deb" Package Version Depends
echo "install test passed"
