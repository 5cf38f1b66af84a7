#!/bin/sh
# Builds korva and runs every test: the native posix build, then the Windows
# build (MinGW-w64) under Wine. "scripts/test.sh posix" or "windows" runs one.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
which=${1:-all}

run_build() {  # name, extra cmake arguments...
  name=$1; shift
  dir="$root/build-$name"
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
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
