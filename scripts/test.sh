#!/bin/sh
# Builds korva and runs every test: the native posix build, the Windows build
# (MinGW-w64) under Wine, the posix build under AddressSanitizer and
# UndefinedBehaviorSanitizer, a short run of each fuzz target on its corpus,
# and a quick run of the benchmark. "scripts/test.sh posix" (or windows,
# asan, fuzz, bench) runs one stage. KORVA_WERROR=ON makes warnings in
# korva's own code errors, as CI does.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
which=${1:-all}

run_build() {  # name, extra cmake arguments...
  name=$1; shift
  dir="$root/build-$name"
  cmake -S "$root" -B "$dir" -G Ninja -DKORVA_WERROR="${KORVA_WERROR:-OFF}" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure)
}

case $which in
  posix|all) run_build posix ;;
esac
case $which in
  windows|all)
    command -v wine >/dev/null || { echo "test.sh: wine is needed for the Windows build's tests" >&2; exit 1; }
    run_build windows -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" ;;
esac
case $which in
  asan|all) run_build asan -DKORVA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
              -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang ;;
esac
case $which in
  fuzz|all) "$root/scripts/fuzz.sh" 30 ;;
esac
case $which in
  bench|all) "$root/bench/run.sh" --quick && "$root/bench/sweep.sh" --quick ;;
esac
