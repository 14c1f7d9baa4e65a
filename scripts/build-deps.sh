#!/usr/bin/env bash
# Cross-builds the media libraries (libpng, libjpeg-turbo, libogg, libvorbis,
# libFLAC) as static libraries for i686-w64-mingw32 from Debian's source
# packages, into a cache outside the repository. zlib is Debian's own
# libz-mingw-w64-dev. Each library is built once: a stamp marks it installed.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/sumquest
prefix=${SQ_DEPS:-$cache/deps-i686}
work=$(dirname "$prefix")/deps-src
libs=(libogg libpng1.6 libjpeg-turbo libvorbis flac)
# What each package must leave in $prefix/lib.
declare -A products=([libogg]="libogg.a" [libpng1.6]="libpng16.a"
  [libjpeg-turbo]="libjpeg.a" [libvorbis]="libvorbis.a libvorbisfile.a libvorbisenc.a"
  [flac]="libFLAC.a")

# Fast path: everything is there already.
all_done=1
for pkg in "${libs[@]}"; do
  [ -f "$prefix/.stamp-$pkg" ] || { all_done=0; break; }
done
[ $all_done -eq 1 ] && exit 0

mkdir -p "$prefix/include" "$prefix/lib" "$work"
cd "$work"
# One build at a time per cache, should two set-ups run together.
exec 9>"$work/.lock"
flock 9

jobs=$(nproc)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

# The project's toolchain, less the Wine emulator (nothing is run while the
# libraries build) and with the cache as a second root, so that packages
# find what was installed before them.
toolchain=$work/toolchain.cmake
cat >"$toolchain" <<EOF
include("$root/cmake/mingw-i686.cmake")
unset(CMAKE_CROSSCOMPILING_EMULATOR)
list(APPEND CMAKE_FIND_ROOT_PATH "$prefix")
EOF
# Only the cache's own pkg-config files, never the host's.
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig
export PKG_CONFIG_PATH=

log=
fail() {
  echo "build-deps: $1" >&2
  if [ -n "$log" ] && [ -f "$log" ]; then
    echo "--- last lines of $log:" >&2
    tail -n 40 "$log" >&2
  fi
  exit 1
}

# Prints the source versions apt knows for a package, newest first.
versions() {
  local pkg=$1 v sorted=() i
  while read -r v; do
    i=${#sorted[@]}
    sorted+=("$v")
    while [ "$i" -gt 0 ] && dpkg --compare-versions "${sorted[i-1]}" lt "$v"; do
      sorted[i]=${sorted[i-1]}
      sorted[i-1]=$v
      i=$((i - 1))
    done
  done < <(apt-cache showsrc "$pkg" 2>/dev/null |
           awk -v p="$pkg" '/^Package:/{ok=($2==p)} ok && /^Version:/{print $2}')
  printf '%s\n' "${sorted[@]}"
}

# Downloads and unpacks the newest version of a source package that the
# mirror serves into $work/$pkg; sets srcdir and version.
fetch() {
  local pkg=$1 v
  local dir=$work/$pkg
  for v in $(versions "$pkg"); do
    rm -rf "$dir"
    mkdir -p "$dir"
    if (cd "$dir" && apt-get source -q=2 "$pkg=$v") >>"$log" 2>&1; then
      srcdir=$(find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1)
      [ -n "$srcdir" ] || fail "$pkg $v: nothing unpacked"
      version=$v
      return 0
    fi
    echo "$pkg $v: not available, trying an older version" >>"$log"
  done
  rm -rf "$dir"
  fail "$pkg: no source version could be downloaded (is deb-src configured and apt-get update run?)"
}

# Configures, builds and installs a CMake project into the cache.
cmake_install() {
  local pkg=$1
  shift
  local build=$work/$pkg/build
  cmake -S "$srcdir" -B "$build" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$prefix" \
      -DCMAKE_INSTALL_LIBDIR:PATH=lib \
      -DCMAKE_PREFIX_PATH="$prefix" \
      -DBUILD_SHARED_LIBS=OFF \
      "${launcher[@]}" "$@" >>"$log" 2>&1 || fail "$pkg: configure failed"
  cmake --build "$build" -j "$jobs" >>"$log" 2>&1 || fail "$pkg: build failed"
  cmake --install "$build" >>"$log" 2>&1 || fail "$pkg: install failed"
}

build_libogg() {
  cmake_install libogg -DINSTALL_DOCS=OFF
}

build_libpng1.6() {
  cmake_install libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_EXECUTABLES=ON \
    -DZLIB_INCLUDE_DIR=/usr/i686-w64-mingw32/include \
    -DZLIB_LIBRARY=/usr/i686-w64-mingw32/lib/libz.a
}

build_libjpeg-turbo() {
  cmake_install libjpeg-turbo -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF
}

build_libvorbis() {
  cmake_install libvorbis
}

build_flac() {
  cmake_install flac -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF \
    -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF \
    -DINSTALL_MANPAGES=OFF -DWITH_OGG=ON \
    -DWITH_STACK_PROTECTOR=OFF -DWITH_FORTIFY_SOURCE=OFF
}

for pkg in "${libs[@]}"; do
  stamp=$prefix/.stamp-$pkg
  [ -f "$stamp" ] && continue
  log=$work/$pkg.log
  : >"$log"
  start=$SECONDS
  echo "build-deps: $pkg ..."
  fetch "$pkg"
  "build_$pkg"
  for a in ${products[$pkg]}; do
    [ -f "$prefix/lib/$a" ] || fail "$pkg: $prefix/lib/$a was not installed"
  done
  echo "$version" >"$stamp"
  rm -rf "${work:?}/$pkg"
  echo "build-deps: $pkg $version installed ($((SECONDS - start)) s)"
done
