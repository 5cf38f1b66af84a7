#!/bin/sh
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for SECONDS (default 30) on a working copy of its seed corpus
# in fuzz/corpus/. "scripts/fuzz.sh 600 registry_file" runs one target.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
only=${2:-}
dir="$root/build-fuzz"
cmake -S "$root" -B "$dir" -G Ninja -DKORVA_FUZZ=ON -DKORVA_TESTS=OFF \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang >/dev/null
cmake --build "$dir" -j "$(nproc 2>/dev/null || echo 2)"
for target in $(ls "$root/fuzz/corpus"); do
  [ -z "$only" ] || [ "$only" = "$target" ] || continue
  work="$dir/corpus/$target"
  mkdir -p "$work"
  cp "$root/fuzz/corpus/$target"/* "$work"/ 2>/dev/null || true
  echo "fuzz_$target: $seconds s"
  (cd "$dir" && "$dir/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -close_fd_mask=3 \
    -print_final_stats=1 "$work" 2>"$dir/fuzz_$target.log") || {
    tail -n 40 "$dir/fuzz_$target.log" >&2
    echo "fuzz_$target found a fault; see $dir/fuzz_$target.log" >&2
    exit 1
  }
  grep -E '^stat::number_of_executed_units' "$dir/fuzz_$target.log" || true
done
