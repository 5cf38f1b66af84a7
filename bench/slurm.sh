#!/bin/sh
# Measures ksweep submit on a one-node test cluster (tests/slurm/cluster.sh,
# with as many CPUs as this machine; needs root). Each study runs as
#   ksweep     ksweep submit /wait with its defaults (the tasks chosen from
#              the partition's CPUs, each claiming its cases as it goes)
#   plain      a job script as a user would write it, one korva line per
#              array task, submitted with sbatch --array
# side by side, from the submission to the last case's end (the newest
# record, or the newest status file for the plain script), once each:
#   no-op      10 000 cases of the no-op engine      (target: plain / ksweep >= 20)
#   long       60 cases of 5 s                       (target: ksweep / plain <= 1.1)
#   mixed      600 cases of 0.1 s and 6 of 10 s      (target: ksweep <= 1.2 x
#              (the work / the CPUs + the longest case))
# and then what a large study costs: ksweep submit of 1 000 000 cases (held,
# then cancelled: the time to write its share files and the tasks it packs
# them into), and the files per case and the most entries of one folder that
# the no-op study left in its sweep folder, and how often status of a sweep
# of two held submissions runs squeue. "bench/slurm.sh --quick" runs tiny
# sizes (the CI check).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
noop=10000 long=60 long_s=5 short=600 short_s=0.1 slow=6 slow_s=10 huge=1000000
if [ "${1:-}" = "--quick" ]; then
  noop=20 long=4 long_s=1 short=20 short_s=0.1 slow=2 slow_s=1 huge=2000
fi
cpus=$(nproc)

. "$root/bench/site.sh"
. "$root/bench/cluster.sh"
scheduler=slurm
cluster_site slurm-
cluster="$dir/slurm-cluster"
stop_on_exit 'sh "$root/tests/slurm/cluster.sh" stop "$cluster"'
# Room for a plain array of every case of the largest study.
max_array=$((noop > short + slow ? noop + 1 : short + slow + 1))
eval "$(sh "$root/tests/slurm/cluster.sh" start "$cluster" "$max_array" "$cpus")"

idle() { while [ -n "$(squeue -h)" ]; do sleep 0.2; done; }
plain_script() {  # dir, total
  {
    echo "#!/bin/bash"
    echo "#SBATCH --array=0-$(($2 - 1))"
    echo "#SBATCH --output=/dev/null"
    echo "cd $1/f0"
    echo "exec $korva c\$SLURM_ARRAY_TASK_ID /batch"
  } > "$1/plain.sh"
}
run_plain() {
  job=$(sbatch --parsable plain.sh)
  while [ -n "$(squeue -h -j "$job" 2>/dev/null)" ]; do sleep 0.2; done
}

echo "== ksweep submit with its defaults against a plain array of one task per case ($cpus CPUs)"
compare_noop "$noop" 20
compare_long "$long" "$long_s" 1.1

# The slow cases come last, where they hold up the end most.
add_cases mixed "$short" "$short_s"
add_cases mixed "$slow" "$slow_s"
measure mixed
bound=$(calc "($short * $short_s + $slow * $slow_s) / $cpus + $slow_s")
printf '%-26s ksweep %8.2f s (%s tasks)   plain %8.2f s   ksweep / (work / CPUs + longest %s s) %s   (target <= 1.2)\n' \
  "$short of $short_s s, $slow of $slow_s s" "$k" "$tasks" "$p" "$bound" "$(calc "$k / $bound")"

echo "== The sweep folder of the $noop no-op cases"
cd "$work/noop"
files=$(find study.txt.sweep -type f ! -path '*/jobs/*' | wc -l)
most=$(find study.txt.sweep -type d | while read -r d; do ls -A "$d" | wc -l; done | sort -n | tail -1)
echo "files per case $(calc "$files / $noop") (jobs/ aside; target <= 1 plus a few per task)   most entries in one folder $most"

echo "== ksweep submit of $huge cases (held, then cancelled)"
mkdir -p "$work/huge/f0"
awk -v n="$huge" 'BEGIN { print "cd f0"; for (i = 0; i < n; i++) print "korva c" i }' > "$work/huge/study.txt"
cd "$work/huge"
start=$(now)
"$ksweep" submit study.txt /scheduler=slurm -- --hold > submit.out
end=$(now)
job=$(sed -n 's/^Submitted job \([0-9]*\):.*/\1/p' submit.out)
scancel "$job"
echo "$(cat submit.out) in $(calc "$end - $start") s (MaxArraySize $max_array)"

echo "== ksweep status of $noop cases in two held submissions"
mkdir -p "$work/held/f0" "$work/held/tools"
awk -v n="$noop" 'BEGIN { print "cd f0"; for (i = 0; i < n; i++) print "korva c" i " /batch" }' > "$work/held/study.txt"
# squeue as ksweep finds it on the PATH, each call counted.
real_squeue=$(command -v squeue)
printf '#!/bin/sh\necho >> "%s"\nexec "%s" "$@"\n' "$work/held/squeue.calls" "$real_squeue" > "$work/held/tools/squeue"
chmod +x "$work/held/tools/squeue"
cd "$work/held"
"$ksweep" submit study.txt /scheduler=slurm -- --hold > /dev/null
"$ksweep" submit study.txt /scheduler=slurm /all -- --hold > /dev/null
: > squeue.calls
start=$(now)
PATH="$work/held/tools:$PATH" "$ksweep" status study.txt | tail -1
end=$(now)
echo "status $(calc "$end - $start") s, squeue run $(wc -l < squeue.calls) time(s) for $(ls study.txt.sweep/jobs/*.job | wc -l) jobs"
"$ksweep" cancel study.txt > /dev/null
