#!/bin/sh
# A one-node Slurm cluster for the tests, every file of it under one folder:
#   cluster.sh start DIR [MAX_ARRAY_SIZE [CPUS]]
#                                           from a clean DIR to an idle node
#                                           of CPUS CPUs (default 64) that has
#                                           run a batch job; prints the
#                                           SLURM_CONF line to export
#   cluster.sh stop DIR                     ends the daemons and what they left
# The daemons are started by hand and stopped by their pid files. Needs root
# (slurmd starts the jobs as their users) and the Slurm and munge packages,
# which scripts/setup.sh installs; without them it fails.
set -eu
script=cluster.sh
usage="cluster.sh start|stop DIR [MAX_ARRAY_SIZE [CPUS]]"
packages="slurmctld slurmd slurm-client munge"
. "$(dirname "$0")/../daemons.sh"

stop() { stop_daemons "$dir/run/slurmctld.pid" "$dir/run/slurmd.pid" "$dir/run/munged.pid"; }

start() {
  max_array=${1:-8} cpus=${2:-64}
  mkdir -p "$(dirname "$dir")"
  command -v slurmctld >/dev/null || PATH=$PATH:/usr/sbin:/sbin
  need_programs "$packages" munged slurmctld slurmd sbatch squeue scontrol scancel sinfo

  # From a clean state every time: a restart on an old state folder may hang.
  [ -d "$dir" ] && stop
  rm -rf "$dir"
  mkdir -p "$dir/munge" "$dir/munge-socket" "$dir/state" "$dir/spool" "$dir/log" "$dir/run"
  # munged refuses a key folder others can read and a socket folder others
  # can write; the socket's parents must be traversable by every user.
  chmod 755 "$dir" "$dir/munge-socket" "$dir/log"
  chmod 700 "$dir/munge"
  d=$dir
  while [ "$d" != / ]; do
    perm=$(stat -c %A "$d")
    case $perm in *x|*t) ;; *) fail "$d must be traversable by all users for munge's socket" ;; esac
    d=$(dirname "$d")
  done

  dd if=/dev/urandom of="$dir/munge/munge.key" bs=1024 count=1 2>/dev/null
  chmod 400 "$dir/munge/munge.key"
  socket=$dir/munge-socket/munge.socket
  [ ${#socket} -lt 108 ] || fail "$socket is too long for a socket name; use a shorter DIR"
  munged --socket="$socket" --key-file="$dir/munge/munge.key" --pid-file="$dir/run/munged.pid" \
    --log-file="$dir/log/munged.log" --seed-file="$dir/munge/munged.seed" \
    </dev/null >>"$dir/log/munged.log" 2>&1 || fail "munged did not start, see $dir/log/munged.log"

  ctl_port=$(free_port_pair 6817)
  host=$(hostname -s)
  conf=$dir/slurm.conf
  cat >"$conf" <<EOF
ClusterName=korvatest
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$ctl_port
SlurmdPort=$((ctl_port + 1))
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$socket
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/run/slurmctld.pid
SlurmdPidFile=$dir/run/slurmd.pid
SlurmctldLogFile=$dir/log/slurmctld.log
SlurmdLogFile=$dir/log/slurmd.log
JobCompType=jobcomp/filetxt
JobCompLoc=$dir/log/jobcomp.txt
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
MpiDefault=none
ReturnToService=2
MinJobAge=3600
KillWait=2
MaxArraySize=$max_array
# Ended jobs count until MinJobAge: room for a few arrays of the largest size.
MaxJobCount=$((3 * max_array + 10000))
SchedulerParameters=batch_sched_delay=0,sched_min_interval=100000
SlurmdParameters=config_overrides
NodeName=$host NodeAddr=127.0.0.1 CPUs=$cpus RealMemory=1000 State=UNKNOWN
PartitionName=test Nodes=$host Default=YES MaxTime=INFINITE State=UP
PartitionName=small Nodes=$host MaxCPUsPerNode=6 MaxTime=INFINITE State=UP
EOF
  export SLURM_CONF=$conf

  slurmctld -f "$conf" </dev/null >>"$dir/log/slurmctld.out" 2>&1 ||
    fail "slurmctld did not start, see $dir/log/slurmctld.log"
  slurmd -f "$conf" -N "$host" </dev/null >>"$dir/log/slurmd.out" 2>&1 ||
    fail "slurmd did not start, see $dir/log/slurmd.log"

  # Up to 30 s for an idle node, then for a trivial job to run through.
  wait_until 30 "the node did not become idle, see $dir/log" node_idle
  job=$(sbatch --parsable -o "$dir/log/first-job.out" --wrap "echo ran" 2>&1) ||
    fail "sbatch failed: $job"
  wait_until 30 "the first batch job did not run, see $dir/log" first_job_ran
  echo "export SLURM_CONF=$conf"
}

node_idle() { [ "$(sinfo -h -n "$host" -o %t 2>/dev/null)" = idle ]; }
first_job_ran() {
  [ "$(cat "$dir/log/first-job.out" 2>/dev/null)" = ran ] && [ -z "$(squeue -h -j "$job" 2>/dev/null)" ]
}

daemon_script "$@"
