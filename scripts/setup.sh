# Sourced by scripts/test and scripts/run: packages, cross-built libraries,
# the Wine prefix, and a display. Whatever it starts, sq_teardown stops.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

SQ_STARTED_XVFB=
SQ_STARTED_WINESERVER=

sq_teardown() {
  if [ -n "$SQ_STARTED_WINESERVER" ]; then wineserver -k 2>/dev/null || true; fi
  if [ -n "$SQ_STARTED_XVFB" ]; then kill "$SQ_STARTED_XVFB" 2>/dev/null || true; fi
}

sq_setup() {
  bash "$SQ_ROOT/scripts/setup-packages.sh"
  bash "$SQ_ROOT/scripts/build-deps.sh"

  if [ -z "${DISPLAY:-}" ]; then
    local n=99
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    SQ_STARTED_XVFB=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  fi

  mkdir -p "$(dirname "$WINEPREFIX")"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "setup: preparing the Wine prefix $WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    wineserver -w
  fi
  # One server for the whole run keeps each test start quick. Wine's own
  # background services start now, detached from our output: started by the
  # first test they would inherit its pipes and keep ctest waiting.
  wineserver -p >/dev/null 2>&1 && SQ_STARTED_WINESERVER=1
  wineboot >/dev/null 2>&1 </dev/null
  trap sq_teardown EXIT
}

sq_build() {
  cmake -S "$SQ_ROOT" -B "$SQ_BUILD" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$SQ_ROOT/cmake/mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Debug >/dev/null
  cmake --build "$SQ_BUILD" -j "$(nproc)"
}
