#!/bin/sh
# Measures ksweep submit on a one-host test cell (tests/gridengine/cell.sh,
# as many slots as this machine has processors; needs root). Each study
# runs as
#   ksweep     ksweep submit /wait with its defaults (the tasks chosen from
#              the queue's slots, each claiming its cases as it goes)
#   plain      a job script as a user would write it, one korva line per
#              array task, submitted with qsub -t
# side by side, from the submission to the last case's end (the newest
# record, or the newest status file for the plain script), once each:
#   no-op      2000 cases of the no-op engine      (target: plain / ksweep >= 10)
#   long       60 cases of 5 s                     (target: ksweep / plain <= 1.1)
# "bench/gridengine.sh --quick" runs tiny sizes.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
noop=2000 long=60 long_s=5
if [ "${1:-}" = "--quick" ]; then
  noop=20 long=4 long_s=1
fi
command -v cc >/dev/null || { echo "bench: cc is needed" >&2; exit 1; }
slots=$(nproc)

. "$root/bench/site.sh"
bench_site gridengine- korva ksweep
cc -O2 -DSLEEP_FROM_INPUT -o "$top/xeq/ksmain.exe" "$root/bench/noop_engine.c"
cell="$dir/gridengine-cell"
trap 'sh "$root/tests/gridengine/cell.sh" stop "$cell"' EXIT
trap 'exit 1' INT TERM HUP
sh "$root/tests/gridengine/cell.sh" start "$cell" "$slots" >/dev/null
. "$cell/env"

work="$dir/gridengine-work"
rm -rf "$work"
mkdir -p "$work"
idle() { while [ -n "$(qstat)" ]; do sleep 0.2; done; }

measure() {  # name, count, seconds: sets $k and $p, the seconds of each way
  bench_cases "$work/$1" "$2" "$3"
  cd "$work/$1"
  {
    echo "#!/bin/sh"
    echo "cd $work/$1/f0"
    echo "exec $korva c\$((SGE_TASK_ID - 1)) /batch"
  } > plain.sh
  idle
  start=$(now)
  "$ksweep" submit study.txt /scheduler=gridengine /wait > submit.out || true
  [ "$(count study.txt.sweep "*.rec")" = "$2" ] || { echo "bench: ksweep left cases without a record" >&2; exit 1; }
  k=$(calc "$(newest study.txt.sweep "*.rec") - $start")
  tasks=$(sed -n 's/^Submitted job [0-9]*: .* in \([0-9]*\) tasks$/\1/p' submit.out)

  idle
  start=$(now)
  qsub -terse -t "1-$2" -o /dev/null -e /dev/null -V plain.sh > /dev/null
  idle
  [ "$(count f0 "*.sta")" = "$2" ] || { echo "bench: the plain script left cases without a status" >&2; exit 1; }
  p=$(calc "$(newest f0 "*.sta") - $start")
}

echo "== ksweep submit with its defaults against a plain qsub -t array of one task per case ($slots slots)"
measure noop "$noop" 0
printf '%-26s ksweep %8.2f s (%s tasks)   plain %8.2f s   plain / ksweep %s   (target >= 10)\n' \
  "$noop no-op cases" "$k" "$tasks" "$p" "$(calc "$p / $k")"
measure long "$long" "$long_s"
printf '%-26s ksweep %8.2f s (%s tasks)   plain %8.2f s   ksweep / plain %s   (target <= 1.1)\n' \
  "$long cases of $long_s s" "$k" "$tasks" "$p" "$(calc "$k / $p")"
