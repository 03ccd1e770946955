# Cross-compiles for 64-bit Arm Linux with Debian's cross compiler: Tavrel and
# its tests, and, installed with Tavrel's CMake package, hosts and plug-ins
# built against it. CTest runs the test programs under qemu's user-mode
# emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Headers and libraries of arm64 packages (libcurl4-openssl-dev:arm64) live in
# the machine's own multiarch folders; programs are the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# pkg-config would otherwise answer with the build machine's x86 libraries.
set(ENV{PKG_CONFIG_LIBDIR}
    /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# The programs run under qemu's user-mode emulator. Their loader and C library
# must come from one place: Debian's arm64 packages (libc6:arm64) when they are
# installed, which also hold every other arm64 library (libcurl), else the
# cross compiler's folder. The loader of one with the C library of the other
# hangs the first thread or fork, and the emulator's -L would pair them so, as
# the loader's cache names the arm64 packages' C library.
find_program(TAVREL_QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64)
if(TAVREL_QEMU_AARCH64)
  if(EXISTS /lib/ld-linux-aarch64.so.1)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TAVREL_QEMU_AARCH64})
  else()
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TAVREL_QEMU_AARCH64} -L
                                      /usr/aarch64-linux-gnu)
  endif()
endif()
