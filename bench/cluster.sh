# Sourced by the benchmarks of ksweep submit on a test cluster
# (bench/slurm.sh, bench/gridengine.sh), after bench/site.sh. They define
#   scheduler      the word of /scheduler=
#   idle           waits until the cluster runs and queues no job
#   plain_script   DIR TOTAL: writes DIR/plain.sh, the job script a user
#                  would write for the study in DIR: one korva line per
#                  array task
#   run_plain      TOTAL: submits plain.sh (in the study's folder) as an
#                  array of TOTAL tasks and waits for it to end
# and call these:

# The site of bench_site with the engine that runs as long as its input
# says, and an empty $work for the studies.
cluster_site() {  # prefix
  command -v cc >/dev/null || { echo "bench: cc is needed" >&2; exit 1; }
  bench_site "$1" korva ksweep
  cc -O2 -DSLEEP_FROM_INPUT -o "$top/xeq/ksmain.exe" "$root/bench/noop_engine.c"
  work="$dir/${1}work"
  rm -rf "$work"
  mkdir -p "$work"
}

# Runs the command (a line of shell, its words read when it runs) when the
# script ends, however it ends: it stops the cluster's daemons.
stop_on_exit() {  # command
  trap "$1" EXIT
  trap 'exit 1' INT TERM HUP
}

# Appends COUNT cases of SECONDS to the study in $work/NAME (bench_cases),
# and writes its plain script for every case so far.
add_cases() {  # name, count, seconds
  bench_cases "$work/$1" "$2" "$3"
  plain_script "$work/$1" "$(wc -l < "$work/$1/cases.txt")"
}

# Runs the study in $work/NAME both ways, from the submission to the last
# case's end (the newest record, or the newest status file for the plain
# script): sets $k and $p, the seconds of each, and $tasks, ksweep's.
measure() {  # name
  cd "$work/$1"
  total=$(wc -l < cases.txt)
  idle
  rm -rf study.txt.sweep
  start=$(now)
  "$ksweep" submit study.txt /scheduler="$scheduler" /wait > submit.out || true
  [ "$(count study.txt.sweep "*.rec")" = "$total" ] || { echo "bench: ksweep left cases without a record" >&2; exit 1; }
  k=$(calc "$(newest study.txt.sweep "*.rec") - $start")
  tasks=$(sed -n 's/^Submitted job [0-9]*: .* in \([0-9]*\) tasks$/\1/p' submit.out)

  idle
  rm -f f0/*.sta f0/*.cod f0/*.lck
  start=$(now)
  run_plain "$total"
  [ "$(count f0 "*.sta")" = "$total" ] || { echo "bench: the plain script left cases without a status" >&2; exit 1; }
  p=$(calc "$(newest f0 "*.sta") - $start")
}

# The no-op and the long study, each a line: how much sooner ksweep is
# done, against its target.
compare_noop() {  # count, target of plain / ksweep
  add_cases noop "$1" 0
  measure noop
  printf '%-26s ksweep %8.2f s (%s tasks)   plain %8.2f s   plain / ksweep %s   (target >= %s)\n' \
    "$1 no-op cases" "$k" "$tasks" "$p" "$(calc "$p / $k")" "$2"
}
compare_long() {  # count, seconds each, target of ksweep / plain
  add_cases long "$1" "$2"
  measure long
  printf '%-26s ksweep %8.2f s (%s tasks)   plain %8.2f s   ksweep / plain %s   (target <= %s)\n' \
    "$1 cases of $2 s" "$k" "$tasks" "$p" "$(calc "$k / $p")" "$3"
}
