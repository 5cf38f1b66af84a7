#!/bin/sh
# Measures what korva costs beside the engine, on the posix build (Release):
#   run overhead  korva (unlogged, logged) against a minimal launcher in C that
#                 writes the same four files byte for byte, starts the same
#                 engine and reads the completion code, and against the engine
#                 started directly; medians of hundreds of runs (hyperfine -N);
#                 korva's instructions for one run under callgrind (the engine,
#                 a child, is not traced)
#   report join   two report parts joined by korva against cat a b > c
#   memory        peak resident memory of korva, the floor and the engine
# "bench/run.sh --quick" runs a tiny size a few times (the CI check).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
runs=300 join_mib=256 join_runs=10
if [ "${1:-}" = "--quick" ]; then runs=5 join_mib=1 join_runs=2; fi
for tool in hyperfine valgrind /usr/bin/time cc cmp; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is needed" >&2; exit 1; }
done

. "$root/bench/site.sh"
bench_site "" korva
work="$dir/work" check="$dir/check"
rm -rf "$work" "$check"
mkdir -p "$work" "$check"
cc -O2 -o "$dir/floor" "$root/bench/floor.c"
engine="$top/xeq/ksmain.exe" floor="$dir/floor"

# The floor must leave what korva leaves, or the comparison says nothing.
cd "$check"
: > case1.inp
"$korva" case1 >/dev/null
for suffix in cmd def cod sta; do mv "case1.$suffix" "korva.$suffix"; done
for mode in "" -i "-i -k"; do
  # shellcheck disable=SC2086
  "$floor" $mode "$engine" case1
  for suffix in cmd def cod sta; do
    cmp -s "korva.$suffix" "case1.$suffix" ||
      { echo "bench: the floor's case1.$suffix ($mode) differs from korva's" >&2; exit 1; }
  done
  for suffix in lck fil; do
    [ ! -e "case1.$suffix" ] || { echo "bench: the floor ($mode) left case1.$suffix" >&2; exit 1; }
  done
done

cd "$work"
: > case1.inp
: > join1.inp

median() {  # csv file, row name
  awk -F, -v name="$2" '$1 == name { print $4 }' "$1"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
ms() { awk -v s="$1" 'BEGIN { printf "%7.3f ms", s * 1000 }'; }
peak_kib() { /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F: '/Maximum resident/ { print $2 + 0 }'; }

echo "== Run overhead ($runs runs each, medians)"
hyperfine -N --warmup 20 --runs "$runs" --export-csv "$dir/overhead.csv" \
  -n korva "$korva case1" -n korva-log "$korva case1 /log" \
  -n floor "$floor $engine case1" -n floor-i "$floor -i $engine case1" \
  -n engine "$engine case1" >/dev/null 2>&1
k=$(median "$dir/overhead.csv" korva) kl=$(median "$dir/overhead.csv" korva-log)
f=$(median "$dir/overhead.csv" floor) fi=$(median "$dir/overhead.csv" floor-i)
e=$(median "$dir/overhead.csv" engine)
echo "korva unlogged   $(ms "$k")   korva / floor $(ratio "$k" "$f")   (target <= 1.2)   korva / floor -i $(ratio "$k" "$fi")"
echo "korva logged     $(ms "$kl")   korva / floor $(ratio "$kl" "$f")   korva / floor -i $(ratio "$kl" "$fi")"
echo "floor launcher   $(ms "$f")   floor / engine $(ratio "$f" "$e")   (files emptied and rewritten, fopen w)"
echo "floor -i         $(ms "$fi")   floor -i / engine $(ratio "$fi" "$e")   (files rewritten in place, as korva)"
echo "engine directly  $(ms "$e")"
cg() { valgrind --tool=callgrind --trace-children=no --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
  awk '/Collected/ { print $4 }'; }
ki=$(cg "$korva" case1) fli=$(cg "$floor" "$engine" case1)
echo "instructions for one run (callgrind, engine excluded): korva $ki, floor $fli, korva / floor $(ratio "$ki" "$fli")"
echo "korva binary $(wc -c < "$korva") bytes; needs: $(ldd "$korva" 2>/dev/null | awk '/=>/ { printf "%s ", $1 }')"

# From here the engine stamps the parts as written by this run: korva joins
# only the parts that its run's engine wrote.
cc -O2 -DTOUCH_PARTS -o "$engine" "$root/bench/noop_engine.c"
echo "== Report join (2 x $join_mib MiB, $join_runs runs each, medians)"
head -c $((join_mib * 1048576)) /dev/urandom > join1.rp1
head -c $((join_mib * 1048576)) /dev/urandom > join1.rp2
# Each run starts with no output, so that neither pays for freeing the last
# one; cat's shell is subtracted by hyperfine.
hyperfine -N --warmup 1 --runs "$join_runs" --export-csv "$dir/join.csv" --prepare "rm -f join1.rep" \
  -n korva "$korva join1" >/dev/null 2>&1
hyperfine --warmup 1 --runs "$join_runs" --export-csv "$dir/cat.csv" --prepare "rm -f cat.out" \
  -n cat "cat join1.rp1 join1.rp2 > cat.out" >/dev/null 2>&1
cmp -s join1.rep cat.out || { echo "bench: korva's report differs from cat's" >&2; exit 1; }
j=$(median "$dir/join.csv" korva) c=$(median "$dir/cat.csv" cat)
mib=$((2 * join_mib))
echo "korva join (whole run)  $(awk -v m=$mib -v s="$j" 'BEGIN { printf "%6.0f MiB/s", m / s }')"
echo "cat a b > c             $(awk -v m=$mib -v s="$c" 'BEGIN { printf "%6.0f MiB/s", m / s }')"
echo "throughput korva / cat $(ratio "$c" "$j")   (target >= 1)"
rm -f join1.rp1 join1.rp2 join1.rep cat.out

echo "== Memory (peak resident set)"
kmem=$(peak_kib "$korva" case1) fmem=$(peak_kib "$floor" "$engine" case1) emem=$(peak_kib "$engine" case1)
echo "korva   $kmem KiB   (target < 4096)"
echo "floor   $fmem KiB"
echo "engine  $emem KiB   korva / engine $(ratio "$kmem" "$emem")"
