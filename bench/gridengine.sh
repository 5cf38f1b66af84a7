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
slots=$(nproc)

. "$root/bench/site.sh"
. "$root/bench/cluster.sh"
scheduler=gridengine
cluster_site gridengine-
cell="$dir/gridengine-cell"
stop_on_exit 'sh "$root/tests/gridengine/cell.sh" stop "$cell"'
# all.q and the cell's small.q of one: a slot per processor.
sh "$root/tests/gridengine/cell.sh" start "$cell" "$((slots > 1 ? slots - 1 : 1))" >/dev/null
. "$cell/env"

idle() { while [ -n "$(qstat)" ]; do sleep 0.2; done; }
plain_script() {  # dir, total
  {
    echo "#!/bin/sh"
    echo "cd $1/f0"
    echo "exec $korva c\$((SGE_TASK_ID - 1)) /batch"
  } > "$1/plain.sh"
}
run_plain() {  # total
  qsub -terse -t "1-$1" -o /dev/null -e /dev/null -V plain.sh > /dev/null
  idle
}

echo "== ksweep submit with its defaults against a plain qsub -t array of one task per case ($slots slots)"
compare_noop "$noop" 10
compare_long "$long" "$long_s" 1.1
