# Sourced by the scripts that start the tests' daemons in a folder of their
# own (tests/slurm/cluster.sh, tests/gridengine/cell.sh), after they set
#   script   their name, for messages
#   usage    their command line, for the message of a wrong one
# and define start and stop; they then call daemon_script "$@", which
# reads ACTION DIR (sets $dir, absolute) and runs the action, start with
# the words after DIR. A start that fails stops what it had started.

fail() { echo "$script: $*" >&2; exit 1; }

daemon_script() {
  action=${1:-} dir=${2:-}
  [ -n "$dir" ] || fail "usage: $usage"
  case $dir in /*) ;; *) dir=$(pwd)/$dir ;; esac
  case $action in
    start)
      [ "$(id -u)" = 0 ] || fail "starting the daemons needs root"
      trap 'status=$?; [ $status = 0 ] || stop; exit $status' EXIT
      shift 2
      start "$@"
      trap - EXIT ;;
    stop) if [ -d "$dir" ]; then stop; fi ;;
    *) fail "usage: $usage" ;;
  esac
}

# Fails unless each program is there (a name on PATH or a path), naming the
# packages that scripts/setup.sh installs: a test run that lacks them fails
# rather than skipping its tests.
need_programs() {  # packages, programs...
  packages=$1
  shift
  for prog; do
    command -v "$prog" >/dev/null || fail "$prog is missing: scripts/setup.sh posix installs the packages $packages"
  done
}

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

# Ends the daemons of these pid files, then whatever is left in $dir.
stop_daemons() {  # pid files...
  for pidfile; do
    if [ -s "$pidfile" ]; then end_process "$(cat "$pidfile")"; fi
  done
  for pid in $(leftovers); do
    [ "$pid" = $$ ] || end_process "$pid"
  done
  return 0
}

# A listening TCP port, from the kernel's tables (state 0A is LISTEN).
port_in_use() {
  hex=$(printf '%04X' "$1")
  cat /proc/net/tcp /proc/net/tcp6 2>/dev/null |
    awk -v p=":$hex" '$2 ~ p"$" && $4 == "0A" { found = 1 } END { exit !found }'
}

# The first of a free pair of ports among the 50 pairs from FIRST on. The
# search starts at a pair of this process's own, so that daemons started at
# the same moment by other test runs (which see the same ports free) seldom
# take the same pair.
free_port_pair() {  # first
  n=0 pair=$(($$ % 50))
  while [ $n -lt 50 ]; do
    port=$(($1 + 2 * pair))
    if ! port_in_use $port && ! port_in_use $((port + 1)); then
      echo $port
      return 0
    fi
    n=$((n + 1)) pair=$(((pair + 1) % 50))
  done
  fail "no free pair of ports from $1 on"
}

# Runs the command every 0.1 s until it succeeds; fails with the message
# after the seconds.
wait_until() {  # seconds, message, command...
  limit=$(($1 * 10)) message=$2
  shift 2
  i=0
  until "$@"; do
    [ $i -lt $limit ] || fail "$message"
    sleep 0.1
    i=$((i + 1))
  done
}
