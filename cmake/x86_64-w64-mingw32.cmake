# Cross-compiles for 64-bit Windows with MinGW-w64: Tavrel.dll and its tests,
# and, installed with Tavrel's CMake package, hosts and plug-ins built against
# it. CTest runs the test programs under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TAVREL_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TAVREL_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAVREL_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TAVREL_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TAVREL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Packages also outside the MinGW root, so that CMAKE_PREFIX_PATH finds an
# installed Tavrel; a package for another architecture is refused by its
# version file (it records the pointer size).
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# The GCC runtime, libstdc++ and winpthread go inside every binary, so that a
# DLL copied alone beside a host is enough.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -static)

# 64-bit programs start under wine64 itself: the wine launcher that hands
# them over fails on long program paths (Wine 8). Debian keeps it out of PATH.
find_program(TAVREL_WINE64 wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(TAVREL_WINE64 wine64)
if(TAVREL_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDEBUG=-all ${TAVREL_WINE64})
endif()
