# Sourced by scripts/test, scripts/run and scripts/bench: packages,
# cross-built libraries, then either the Wine prefix and a display here, or,
# where this kernel runs no 32-bit programs, the emulated machine that runs
# the programs instead. Whatever it starts, sq_teardown stops.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

SQ_STARTED_XVFB=
SQ_STARTED_WINESERVER=
SQ_VM_STARTING=
SQ_VM_START_LOG=
SQ_VM_BOOTED=

sq_fail() {
  echo "setup: $1" >&2
  exit 1
}

sq_teardown() {
  if [ -n "$SQ_STARTED_WINESERVER" ]; then wineserver -k 2>/dev/null || true; fi
  if [ -n "$SQ_STARTED_XVFB" ]; then kill "$SQ_STARTED_XVFB" 2>/dev/null || true; fi
  # A start half done is left to finish: killing it could leave a machine or
  # a disk build without its owner.
  if [ -n "$SQ_VM_STARTING" ]; then
    wait "$SQ_VM_STARTING" 2>/dev/null || true
    grep -qs '^vm: booted' "$SQ_VM_START_LOG" && SQ_VM_BOOTED=1
    rm -f "$SQ_VM_START_LOG"
  fi
  if [ "${SQ_VM:-}" = 1 ]; then
    # Our hold on the shared machine ends; it stops now unless another run
    # holds it or SQ_VM_KEEP=1 asks to keep it for the next run.
    exec 7>&- 2>/dev/null || true
    if [ -n "$SQ_VM_BOOTED" ] && [ "${SQ_VM_KEEP:-0}" != 1 ]; then
      bash "$SQ_ROOT/scripts/vm.sh" release || true
    fi
  fi
}

sq_setup() {
  bash "$SQ_ROOT/scripts/setup-packages.sh" || sq_fail "installing the packages failed"
  bash "$SQ_ROOT/scripts/build-deps.sh" || sq_fail "cross-building the libraries failed"
  trap sq_teardown EXIT

  case ${SQ_VM:-} in
    1) echo "setup: SQ_VM=1: tests run inside an emulated x86-64 machine" ;;
    0) echo "setup: SQ_VM=0: tests run under Wine on this machine" ;;
    *)
      if sq_runs_32bit; then
        export SQ_VM=0
        echo "setup: this kernel runs 32-bit programs; tests run under Wine on this machine"
      else
        export SQ_VM=1
        echo "setup: this kernel cannot run 32-bit programs ($SQ_NO32_WHY); tests run inside an emulated x86-64 machine"
      fi ;;
  esac
  export SQ_VM
  if [ "$SQ_VM" = 1 ]; then sq_setup_vm; else sq_setup_wine; fi
}

sq_setup_vm() {
  bash "$SQ_ROOT/scripts/setup-packages.sh" vm || sq_fail "installing the emulator's packages failed"
}

# Where programs run in the emulated machine, it boots in the background
# (while the build runs); sq_vm_wait joins it.
sq_vm_start() {
  [ "$SQ_VM" = 1 ] || return 0
  mkdir -p "$SQ_VM_DIR"
  # Held (shared) for as long as this run uses the machine, so that no other
  # run's exit stops it under us.
  exec 7>"$SQ_VM_DIR/users.lock"
  SQ_VM_START_LOG=$(mktemp)
  SQ_VM_USER_FD=7 bash "$SQ_ROOT/scripts/vm.sh" start >"$SQ_VM_START_LOG" 2>&1 &
  SQ_VM_STARTING=$!
  echo "setup: the emulated machine starts in the background (building its disk first if need be: a few minutes, once)"
}

sq_vm_wait() {
  [ -n "$SQ_VM_STARTING" ] || return 0
  local rc=0
  wait "$SQ_VM_STARTING" || rc=$?
  SQ_VM_STARTING=
  sed 's/^/setup: /' "$SQ_VM_START_LOG"
  grep -q '^vm: booted' "$SQ_VM_START_LOG" && SQ_VM_BOOTED=1
  rm -f "$SQ_VM_START_LOG"
  [ $rc -eq 0 ] || sq_fail "the emulated machine did not start"
}

sq_setup_wine() {
  if [ -z "${DISPLAY:-}" ]; then
    local n=99
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    SQ_STARTED_XVFB=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    [ -e "/tmp/.X11-unix/X$n" ] || sq_fail "Xvfb did not start on display :$n"
  fi

  mkdir -p "$(dirname "$WINEPREFIX")"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "setup: preparing the Wine prefix $WINEPREFIX"
    local log rc=0
    log=$(mktemp)
    wineboot -i >"$log" 2>&1 </dev/null || rc=$?
    wineserver -w || true
    if [ $rc -ne 0 ] || [ ! -f "$WINEPREFIX/system.reg" ]; then
      tail -n 20 "$log" >&2
      rm -f "$log"
      sq_fail "wineboot could not prepare the Wine prefix (exit code $rc)"
    fi
    rm -f "$log"
  fi
  # One server for the whole run keeps each test start quick. Wine's own
  # background services start now, detached from our output: started by the
  # first test they would inherit its pipes and keep ctest waiting.
  wineserver -p >/dev/null 2>&1 && SQ_STARTED_WINESERVER=1
  wineboot >/dev/null 2>&1 </dev/null || sq_fail "Wine does not start (wineboot ended with exit code $?)"
}

# sq_build [FOLDER TYPE [TARGET]]: the Debug build by default.
sq_build() {
  local dir=${1:-$SQ_BUILD} type=${2:-Debug} target=${3:-all}
  # Emulated, every instruction costs many; the tests get five times longer.
  local timeout=600
  [ "${SQ_VM:-0}" = 1 ] && timeout=3000
  cmake -S "$SQ_ROOT" -B "$dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$SQ_ROOT/cmake/mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE="$type" -DSQ_TEST_TIMEOUT=$timeout >/dev/null || sq_fail "configuring the build in $dir failed"
  cmake --build "$dir" -j "$(nproc)" --target "$target" || sq_fail "the build in $dir failed"
}
