# Shared settings of the project's scripts: where caches and the Wine prefix live.
SQ_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
SQ_CACHE=${SQ_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/sumquest}
export SQ_DEPS=${SQ_DEPS:-$SQ_CACHE/deps-i686}
export SQ_BUILD=${SQ_BUILD:-$SQ_ROOT/build}
export WINEPREFIX=${SQ_WINEPREFIX:-$SQ_CACHE/wine32}
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}
