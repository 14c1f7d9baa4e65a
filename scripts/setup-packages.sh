#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Quiet and quick
# when everything is already there. With "vm": the packages that build and
# run the emulated machine instead.
set -euo pipefail

if [ "${1:-}" = vm ]; then
  need=(qemu-system-x86 debootstrap e2fsprogs)
  missing=()
  for p in "${need[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && exit 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: missing packages (${missing[*]}) and not root; install them first" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null 2>&1 ||
    { apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; }
  exit 0
fi

need=(wine wine32:i386 g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix
      binutils-mingw-w64-i686 xvfb xauth libgl1-mesa-dri:i386 libglx-mesa0:i386
      libgl1:i386 libxcomposite1:i386 googletest ccache cmake ninja-build libz-mingw-w64-dev
      tzdata dpkg-dev make autoconf automake libtool pkg-config)

missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
has_src=0
grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && has_src=1
grep -qs '^deb-src' /etc/apt/sources.list && has_src=1

[ ${#missing[@]} -eq 0 ] && [ $has_src -eq 1 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "setup: missing packages (${missing[*]}) and not root; install them first" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
if [ $has_src -eq 0 ]; then
  # Source packages are needed to cross-build the media libraries.
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
      > /etc/apt/sources.list.d/sumquest-src.sources
  else
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list > /etc/apt/sources.list.d/sumquest-src.list
  fi
fi
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
