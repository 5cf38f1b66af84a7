#!/bin/sh
# Builds korva and runs every test: the native posix build, the Windows build
# (MinGW-w64) under Wine, the posix build under AddressSanitizer and
# UndefinedBehaviorSanitizer (without the Slurm tests), each fuzz target on
# its seed corpus, and a quick run of the benchmark. "scripts/test.sh posix"
# (or windows, asan, fuzz, bench) runs one stage. What the stages need is set up first
# (scripts/setup.sh). KORVA_WERROR=ON makes warnings in korva's own code
# errors, as CI does.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
which=${1:-all}
. "$root/scripts/build-folder.sh"
"$root/scripts/setup.sh" "$which"

run_build() {  # name, extra cmake arguments...
  name=$1; shift
  dir="$root/build-$name"
  forget_moved_build "$root" "$dir"
  cmake -S "$root" -B "$dir" -G Ninja -DKORVA_WERROR="${KORVA_WERROR:-OFF}" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure)
}

case $which in
  posix|all) run_build posix ;;
esac
case $which in
  windows|all)
    run_build windows -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" ;;
esac
# The Slurm tests (their time-limit case alone takes over a minute) run in
# the posix stage only; the asan build leaves them out.
case $which in
  asan|all) run_build asan -DKORVA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DKORVA_SLURM_TESTS=OFF -DKORVA_GRIDENGINE_TESTS=OFF \
              -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang ;;
esac
case $which in
  fuzz|all) "$root/scripts/fuzz.sh" replay ;;
esac
case $which in
  bench|all) "$root/bench/run.sh" --quick && "$root/bench/sweep.sh" --quick &&
               "$root/bench/slurm.sh" --quick && "$root/bench/gridengine.sh" --quick ;;
esac
