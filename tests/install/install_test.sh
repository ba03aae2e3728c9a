#!/usr/bin/env bash
# Installs the built tree into a temporary prefix and builds three C hosts against it: one with
# pkg-config, one with find_package(Pelm3D), one that opens the library by file name and binds
# by decorated name. Then packs a Debian package and checks what it holds.
# Usage: install_test.sh <build dir> <source dir of this test> <extra C flags>
set -euo pipefail
build=$1 here=$2 cflags=${3:-}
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
