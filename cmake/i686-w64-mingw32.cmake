# Cross-compiles for 32-bit Windows with MinGW-w64: Tavrel.dll and its tests,
# and, installed with Tavrel's CMake package, hosts and plug-ins built against
# it. CTest runs the test programs under Wine.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TAVREL_MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/TavrelMinGW.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDEBUG=-all wine)
