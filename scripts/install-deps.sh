#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build and the tests need and
# the machine lacks. Usage: scripts/install-deps.sh [linux] [windows] [arm64]
set -euo pipefail

want_windows=false
want_arm64=false
for target in "$@"; do
  [[ $target == windows ]] && want_windows=true
  [[ $target == arm64 ]] && want_arm64=true
done

missing=()
native=$(dpkg --print-architecture)
command -v cmake >/dev/null || missing+=(cmake)
command -v g++ >/dev/null || missing+=(g++)
command -v make >/dev/null || missing+=(make)
command -v clang-format >/dev/null || missing+=(clang-format)
[[ -f /usr/src/googletest/googletest/CMakeLists.txt ]] || missing+=(googletest)
[[ -f /usr/share/publicsuffix/public_suffix_list.dat ]] || missing+=(publicsuffix)
command -v valgrind >/dev/null || missing+=(valgrind)
# the packages and the tests that build against them
command -v pkg-config >/dev/null || missing+=(pkg-config)
command -v dpkg-shlibdeps >/dev/null || missing+=(dpkg-dev)
command -v file >/dev/null || missing+=(file)
command -v unzip >/dev/null || missing+=(unzip)
command -v lintian >/dev/null || missing+=(lintian)
# Hyperscan (x86 only), which the routing benchmark compares itself with
if [[ $native == amd64 ]]; then
  dpkg -s libhyperscan-dev >/dev/null 2>&1 || missing+=(libhyperscan-dev)
fi
# Debian's interpreter, for the Python example host and the feed server
[[ -x /usr/bin/python3 ]] || missing+=(python3)
# the example feed plug-in's fetching and parsing on Linux
# (named with the machine's architecture: the arm64 ones may be there too)
for package in libcurl4-openssl-dev libexpat1-dev; do
  dpkg -s "$package:$native" >/dev/null 2>&1 || missing+=("$package:$native")
done
# clang with libFuzzer and ThreadSanitizer, for the fuzz and thread runs
command -v clang++-14 >/dev/null || missing+=(clang-14)
dpkg -s libclang-rt-14-dev >/dev/null 2>&1 || missing+=(libclang-rt-14-dev)

if $want_windows; then
  command -v i686-w64-mingw32-g++-posix >/dev/null || missing+=(g++-mingw-w64-i686)
  command -v x86_64-w64-mingw32-g++-posix >/dev/null ||
    missing+=(g++-mingw-w64-x86-64)
  command -v wine >/dev/null || missing+=(wine)
  dpkg -s wine32:i386 >/dev/null 2>&1 || missing+=(wine32:i386)
  [[ -x /usr/lib/wine/wine64 ]] || missing+=(wine64)
  # Tavrel.lib, and the MSVC-ABI host that links it
  command -v llvm-dlltool-14 >/dev/null || missing+=(llvm-14)
  command -v lld-link-14 >/dev/null || missing+=(lld-14)
  # the Japanese locale's source, for the code page 932 test
  [[ -f /usr/share/i18n/locales/ja_JP ]] || missing+=(locales)
fi

if $want_arm64; then
  command -v aarch64-linux-gnu-g++ >/dev/null || missing+=(g++-aarch64-linux-gnu)
  command -v qemu-aarch64-static >/dev/null || command -v qemu-aarch64 \
    >/dev/null || missing+=(qemu-user-static)
  # Debian's arm64 libraries, which the programs run with under the emulator
  # and the feed plug-in builds against
  for package in libc6 libstdc++6 libcurl4-openssl-dev libexpat1-dev; do
    dpkg -s "$package:arm64" >/dev/null 2>&1 || missing+=("$package:arm64")
  done
fi

[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
[[ $(id -u) -eq 0 ]] || sudo=sudo
add_architecture() {
  dpkg --print-foreign-architectures | grep -qx "$1" ||
    $sudo dpkg --add-architecture "$1"
}
if $want_windows; then add_architecture i386; fi
if $want_arm64; then add_architecture arm64; fi
echo "installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
