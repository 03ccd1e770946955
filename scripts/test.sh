#!/usr/bin/env bash
# Builds Tavrel and runs every test: a formatting check, the Linux suite, the
# same suite under AddressSanitizer and UBSan, the threads test under
# ThreadSanitizer, a short fuzzing run of the route index, the 32-bit and
# 64-bit Windows suites under Wine, and the Linux suite cross-built for 64-bit
# Arm under qemu. Installs whatever is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/steps.sh

step "installing the build and test tools" scripts/install-deps.sh linux windows arm64

jobs=$(nproc)

echo "== formatting"
check_formatting() {
  git ls-files '*.c' '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
}
step "the formatting check" check_formatting

# run_suite PRESET: configures, builds and tests build/PRESET with the
# presets of that name (CMakePresets.json).
run_suite() {
  local name=$1
  echo "== $name"
  step "configuring the $name build" cmake --preset "$name"
  step "building the $name suite" cmake --build --preset "$name" -j"$jobs"
  shown_step "the $name suite" ctest --preset "$name"
}

run_suite linux
run_suite sanitize
run_suite tsan
run_suite fuzz
run_suite arm64

source scripts/wine-session.sh
run_suite win32
run_suite win64
echo "== all tests passed"
