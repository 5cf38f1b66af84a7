#!/bin/sh
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for SECONDS (default 30) on a working copy of its seed corpus
# in fuzz/corpus/. "scripts/fuzz.sh 600 registry_file" runs one target.
# "scripts/fuzz.sh replay" runs each target once on every input of its corpus
# and explores nothing: the regression check of the test command.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
only=${2:-}
dir="$root/build-fuzz"
. "$root/scripts/build-folder.sh"
forget_moved_build "$root" "$dir"
cmake -S "$root" -B "$dir" -G Ninja -DKORVA_FUZZ=ON -DKORVA_TESTS=OFF \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang >/dev/null
cmake --build "$dir" -j "$(nproc 2>/dev/null || echo 2)"
for target in $(ls "$root/fuzz/corpus"); do
  [ -z "$only" ] || [ "$only" = "$target" ] || continue
  log="$dir/fuzz_$target.log"
  if [ "$seconds" = replay ]; then
    # Given files rather than a folder, libFuzzer runs each of them once.
    echo "fuzz_$target: replaying $(ls "$root/fuzz/corpus/$target" | wc -l) inputs"
    set -- "$root/fuzz/corpus/$target"/*
    options="-timeout=10 -close_fd_mask=3"
  else
    work="$dir/corpus/$target"
    mkdir -p "$work"
    cp "$root/fuzz/corpus/$target"/* "$work"/ 2>/dev/null || true
    echo "fuzz_$target: $seconds s"
    set -- "$work"
    options="-max_total_time=$seconds -timeout=10 -close_fd_mask=3 -print_final_stats=1"
  fi
  (cd "$dir" && "$dir/fuzz/fuzz_$target" $options "$@" 2>"$log") || {
    tail -n 40 "$log" >&2
    echo "fuzz_$target found a fault; see $log" >&2
    exit 1
  }
  grep -E '^stat::number_of_executed_units' "$log" || true
done
