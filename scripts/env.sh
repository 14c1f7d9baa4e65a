# Shared settings of the project's scripts: where caches and the Wine prefix live.
SQ_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
SQ_CACHE=${SQ_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/sumquest}
export SQ_DEPS=${SQ_DEPS:-$SQ_CACHE/deps-i686}
export SQ_BUILD=${SQ_BUILD:-$SQ_ROOT/build}
export WINEPREFIX=${SQ_WINEPREFIX:-$SQ_CACHE/wine32}
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}
# The emulated machine that runs the tests where this kernel runs no 32-bit
# programs: its disk, spool and state.
export SQ_VM_DIR=${SQ_VM_DIR:-$SQ_CACHE/vm}

# Whether this kernel runs 32-bit programs: Wine's 32-bit loader must start.
# Sets SQ_NO32_WHY to the reason when it does not.
sq_runs_32bit() {
  local loader=/usr/lib/wine/wine out rc
  [ -x "$loader" ] || loader=$(command -v wine) || { SQ_NO32_WHY="Wine is not installed"; return 1; }
  out=$("$loader" --version 2>&1)
  rc=$?
  [ $rc -eq 0 ] && return 0
  case $out in
    *"Exec format error"*) SQ_NO32_WHY="Exec format error" ;;
    *) SQ_NO32_WHY="Wine's 32-bit loader ended with exit code $rc: ${out##*: }" ;;
  esac
  return 1
}

# Whether programs run in the emulated machine: SQ_VM=1 forces it, SQ_VM=0
# forbids it, otherwise only where this kernel runs no 32-bit programs.
sq_use_vm() {
  case ${SQ_VM:-} in
    1) return 0 ;;
    0) return 1 ;;
    *) ! sq_runs_32bit ;;
  esac
}
