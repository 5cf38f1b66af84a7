# Sourced by the scripts that start the tests' daemons in a folder of their
# own (tests/slurm/cluster.sh, tests/gridengine/cell.sh), $dir that folder.

# A process counts as running until it is gone or a zombie: a stopped daemon
# lingers as a zombie until its parent reaps it, and kill -0 counts those.
running() {
  [ -r "/proc/$1/stat" ] || return 1
  state=$(sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null | cut -c1)
  [ -n "$state" ] && [ "$state" != Z ] && [ "$state" != X ]
}

# Sends TERM, waits up to 5 s, then KILL.
end_process() {
  running "$1" || return 0
  kill -TERM "$1" 2>/dev/null || return 0
  i=0
  while running "$1" && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
  if running "$1"; then kill -KILL "$1" 2>/dev/null || true; fi
}

# Processes whose working folder is inside $dir: what the daemons started
# for a job (their working folder is one of the daemons') and anything it
# left.
leftovers() {
  for p in /proc/[0-9]*; do
    cwd=$(readlink "$p/cwd" 2>/dev/null) || continue
    case $cwd in "$dir"|"$dir"/*) echo "${p#/proc/}" ;; esac
  done
}

# A listening TCP port, from the kernel's tables (state 0A is LISTEN).
port_in_use() {
  hex=$(printf '%04X' "$1")
  cat /proc/net/tcp /proc/net/tcp6 2>/dev/null |
    awk -v p=":$hex" '$2 ~ p"$" && $4 == "0A" { found = 1 } END { exit !found }'
}

