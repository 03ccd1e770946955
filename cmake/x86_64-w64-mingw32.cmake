# Cross-compiles for 64-bit Windows with MinGW-w64: Tavrel.dll and its tests,
# and, installed with Tavrel's CMake package, hosts and plug-ins built against
# it. CTest runs the test programs under Wine.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TAVREL_MINGW_PREFIX x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/TavrelMinGW.cmake)

# 64-bit programs start under wine64 itself: the wine launcher that hands
# them over fails on long program paths (Wine 8). Debian keeps it out of PATH.
find_program(TAVREL_WINE64 wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(TAVREL_WINE64 wine64)
if(TAVREL_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDEBUG=-all ${TAVREL_WINE64})
endif()
