# Cross toolchain: 32-bit Windows with MinGW-w64 (posix thread model).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(SQ_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER   ${SQ_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SQ_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${SQ_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${SQ_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs built here run under Wine through our wrapper.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-exec)
