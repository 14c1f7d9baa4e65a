# The media libraries cross-built by scripts/build-deps.sh into a cache outside
# the repository, and Debian's MinGW zlib, as imported targets sq::png,
# sq::jpeg, sq::ogg, sq::vorbis, sq::flac, sq::zlib and sq::deps (all of them).

if(DEFINED ENV{SQ_DEPS} AND NOT "$ENV{SQ_DEPS}" STREQUAL "")
  set(_sq_deps_default "$ENV{SQ_DEPS}")
elseif(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(_sq_deps_default "$ENV{XDG_CACHE_HOME}/sumquest/deps-i686")
else()
  set(_sq_deps_default "$ENV{HOME}/.cache/sumquest/deps-i686")
endif()
set(SQ_DEPS_PREFIX "${_sq_deps_default}" CACHE PATH
  "Where scripts/build-deps.sh installed the cross-built libraries")

# Static zlib: the import library next to it would want zlib1.dll at run time.
find_library(SQ_ZLIB_LIBRARY NAMES libz.a)
if(NOT SQ_ZLIB_LIBRARY)
  message(FATAL_ERROR "SqDeps: the MinGW static zlib (libz.a) was not found; "
    "install Debian's libz-mingw-w64-dev (scripts/setup-packages.sh does).")
endif()

set(_sq_missing)
foreach(_lib png16 jpeg ogg vorbis vorbisfile vorbisenc FLAC)
  if(NOT EXISTS "${SQ_DEPS_PREFIX}/lib/lib${_lib}.a")
    list(APPEND _sq_missing lib${_lib}.a)
  endif()
endforeach()
if(_sq_missing)
  list(JOIN _sq_missing ", " _sq_missing)
  message(FATAL_ERROR "SqDeps: ${SQ_DEPS_PREFIX}/lib lacks ${_sq_missing}. "
    "Run scripts/build-deps.sh (with the same SQ_DEPS) to cross-build them, "
    "or point SQ_DEPS_PREFIX at where they were installed.")
endif()

# One imported static library with the cache's headers; ARGN: what it needs.
function(_sq_import target lib)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION "${SQ_DEPS_PREFIX}/lib/lib${lib}.a"
    INTERFACE_INCLUDE_DIRECTORIES "${SQ_DEPS_PREFIX}/include"
    INTERFACE_LINK_LIBRARIES "${ARGN}")
endfunction()

# zlib's header is in the compiler's own include path, so none is added.
add_library(sq::zlib STATIC IMPORTED GLOBAL)
set_target_properties(sq::zlib PROPERTIES IMPORTED_LOCATION "${SQ_ZLIB_LIBRARY}")

_sq_import(sq::png png16 sq::zlib)
_sq_import(sq::jpeg jpeg)
_sq_import(sq::ogg ogg)
_sq_import(sq::flac FLAC sq::ogg)
# A static libFLAC: without FLAC__NO_DLL its headers declare dllimports.
set_target_properties(sq::flac PROPERTIES INTERFACE_COMPILE_DEFINITIONS FLAC__NO_DLL)
_sq_import(sq_vorbis_codec vorbis sq::ogg)
_sq_import(sq_vorbis_file vorbisfile sq_vorbis_codec)
_sq_import(sq_vorbis_enc vorbisenc sq_vorbis_codec)
add_library(sq::vorbis INTERFACE IMPORTED GLOBAL)
set_target_properties(sq::vorbis PROPERTIES
  INTERFACE_LINK_LIBRARIES "sq_vorbis_file;sq_vorbis_enc;sq_vorbis_codec")

add_library(sq::deps INTERFACE IMPORTED GLOBAL)
set_target_properties(sq::deps PROPERTIES
  INTERFACE_LINK_LIBRARIES "sq::png;sq::jpeg;sq::vorbis;sq::flac;sq::ogg;sq::zlib")
