#!/bin/sh
# Measures ksweep submit on a one-node test cluster (tests/slurm/cluster.sh;
# needs root), with the no-op engine: 200 cases as one job array by
#   ksweep     ksweep submit /wait, one task per case
#   plain      a job script as a user would write it, one korva line per
#              array task, submitted with sbatch --array
# side by side, each from its submission to its last case's end (the newest
# record, or the newest status file for the plain script). Also printed:
# when ksweep submit /wait returned. "bench/slurm.sh --quick" runs 20 cases
# once.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cases=200 runs=3
if [ "${1:-}" = "--quick" ]; then cases=20 runs=1; fi
command -v cc >/dev/null || { echo "bench: cc is needed" >&2; exit 1; }

. "$root/bench/site.sh"
bench_site slurm- korva ksweep
cluster="$dir/slurm-cluster"
# The daemons stop however this ends.
trap 'sh "$root/tests/slurm/cluster.sh" stop "$cluster"' EXIT
trap 'exit 1' INT TERM HUP
eval "$(sh "$root/tests/slurm/cluster.sh" start "$cluster" 1000)"

work="$dir/slurm-work"
rm -rf "$work"
mkdir -p "$work/f0"

cd "$work"
echo "cd f0" > study.txt
{
  echo "#!/bin/bash"
  echo "#SBATCH --array=0-$((cases - 1))"
  echo "#SBATCH --output=$work/plain-%a.out"
  echo "cd $work/f0"
  echo 'case $SLURM_ARRAY_TASK_ID in'
} > plain.sh
i=0
while [ $i -lt "$cases" ]; do
  : > "f0/c$i.inp"
  echo "korva c$i" >> study.txt
  echo "  $i) exec $korva c$i ;;" >> plain.sh
  i=$((i + 1))
done
echo "esac" >> plain.sh

now() { date +%s.%N; }
newest() { find "$1" -name "$2" -printf '%T@\n' | sort -n | tail -1; }
count() { find "$1" -name "$2" | wc -l; }
idle() { while [ -n "$(squeue -h)" ]; do sleep 0.2; done; }
sum() { awk -v a="$1" -v b="$2" -v c="$3" 'BEGIN { printf "%.3f", a + b - c }'; }

echo "== $cases korva runs as one job array on the test cluster ($runs runs each, means)"
k=0 w=0 p=0 run=0
while [ $run -lt "$runs" ]; do
  idle
  rm -rf study.txt.sweep f0/*.sta f0/*.cod f0/*.lck
  start=$(now)
  "$ksweep" submit study.txt /wait >/dev/null || true
  returned=$(now)
  [ "$(count study.txt.sweep "*.rec")" = "$cases" ] || { echo "bench: ksweep left cases without a record" >&2; exit 1; }
  k=$(sum "$k" "$(newest study.txt.sweep "*.rec")" "$start")
  w=$(sum "$w" "$returned" "$start")

  idle
  rm -f f0/*.sta f0/*.cod f0/*.lck plain-*.out
  start=$(now)
  job=$(sbatch --parsable plain.sh)
  while [ -n "$(squeue -h -j "$job" 2>/dev/null)" ]; do sleep 0.2; done
  [ "$(count f0 "*.sta")" = "$cases" ] || { echo "bench: the plain script left cases without a status" >&2; exit 1; }
  p=$(sum "$p" "$(newest f0 "*.sta")" "$start")
  run=$((run + 1))
done
mean() { awk -v t="$1" -v n="$runs" 'BEGIN { printf "%6.2f", t / n }'; }
echo "ksweep submit  $(mean "$k") s to the last record   ksweep / plain $(awk -v a="$k" -v b="$p" 'BEGIN { printf "%.2f", a / b }')   (target <= 1.1)"
echo "plain sbatch   $(mean "$p") s to the last status file"
echo "submit /wait   $(mean "$w") s until it returned (it looks every second)"
