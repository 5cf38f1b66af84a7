#!/bin/sh
# A one-host Grid Engine cell for the tests, every file of it under one
# folder:
#   cell.sh start DIR [SLOTS [MAX_AJ_TASKS]]
#                          from a clean DIR to a cell whose queue all.q
#                          offers SLOTS slots (default 8), small.q one more,
#                          and that has run a job;
#                          writes DIR/env, the lines to source for its clients
#   cell.sh stop DIR       ends the daemons and what they left
# The cell is its own SGE_ROOT and SGE_CELL, with its own spool and ports;
# the daemons are started by hand and stopped by their pid files. Needs root
# and the Grid Engine packages, which scripts/setup.sh installs; without
# them it fails.
set -eu
script=cell.sh
usage="cell.sh start|stop DIR [SLOTS [MAX_AJ_TASKS]]"
packages="gridengine-master gridengine-exec gridengine-client"
lib=/usr/lib/gridengine
share=/usr/share/gridengine
cell=korva
. "$(dirname "$0")/../daemons.sh"

# The execd names its spool after the name its host resolves to, which may
# be localhost.
stop() { stop_daemons "$dir"/spool/execd/*/execd.pid "$dir/run/qmaster.pid"; }

# Runs a qconf that edits from a file, failing with its words.
qconf_from() {
  out=$(qconf "$@" 2>&1) || fail "qconf $*: $out"
}

start() {
  slots=${1:-8} max_tasks=${2:-75000}
  need_programs "$packages" $lib/sge_qmaster $lib/sge_execd $lib/spoolinit $lib/spooldefaults \
    qsub qstat qdel qconf qhost

  [ -d "$dir" ] && stop
  rm -rf "$dir"
  host=$(hostname)
  common=$dir/$cell/common
  mkdir -p "$common" "$dir/spool/qmaster/job_scripts" "$dir/spool/db" "$dir/spool/execd" "$dir/run"
  chmod 755 "$dir" "$dir/spool" "$dir/spool/execd"
  # The tools the daemons and clients look for under SGE_ROOT.
  ln -s $share/util "$dir/util"
  ln -s /var/lib/gridengine/bin "$dir/bin"
  ln -s /var/lib/gridengine/lib "$dir/lib"
  ln -s /var/lib/gridengine/utilbin "$dir/utilbin"

  master_port=$(free_port_pair 6444)
  export SGE_ROOT="$dir" SGE_CELL=$cell SGE_QMASTER_PORT=$master_port SGE_EXECD_PORT=$((master_port + 1))
  cat >"$dir/env" <<EOF
SGE_ROOT=$dir; export SGE_ROOT
SGE_CELL=$cell; export SGE_CELL
SGE_QMASTER_PORT=$master_port; export SGE_QMASTER_PORT
SGE_EXECD_PORT=$((master_port + 1)); export SGE_EXECD_PORT
EOF

  # The daemons run as root (no admin user to own the spool).
  cat >"$common/bootstrap" <<EOF
admin_user              none
default_domain          none
ignore_fqdn             true
spooling_method         berkeleydb
spooling_lib            libspoolb
spooling_params         $dir/spool/db
binary_path             /usr/sbin
qmaster_spool_dir       $dir/spool/qmaster
security_mode           none
listener_threads        2
worker_threads          2
scheduler_threads       1
EOF
  echo "$host" >"$common/act_qmaster"
  # /etc/hosts may name 127.0.0.1 localhost first: the master then takes a
  # client on this host for another host unless the names are one.
  echo "$host localhost" >"$common/host_aliases"

  # The global configuration: root may run jobs, the execd spools here and
  # reports every 2 s (a task shows as t until it does).
  sed -e "s|^execd_spool_dir .*|execd_spool_dir $dir/spool/execd|" \
      -e "s|^load_report_time .*|load_report_time 00:00:02|" \
      -e "s|^min_uid .*|min_uid 0|" -e "s|^min_gid .*|min_gid 0|" \
      -e "s|^max_aj_tasks .*|max_aj_tasks $max_tasks|" \
      -e "s|^reporting_params .*|reporting_params accounting=false reporting=false flush_time=00:00:15 joblog=false sharelog=00:00:00|" \
      $share/default-configuration >"$dir/run/global"
  log=$dir/run/setup.log
  {
    $lib/spoolinit berkeleydb libspoolb "$dir/spool/db" init &&
      $lib/spooldefaults configuration "$dir/run/global" &&
      $lib/spooldefaults complexes $share/util/resources/centry &&
      $lib/spooldefaults usersets $share/util/resources/usersets &&
      $lib/spooldefaults managers root
  } >"$log" 2>&1 || fail "the cell's spool could not be made, see $log"

  SGE_MASTER_PIDFILE=$dir/run/qmaster.pid $lib/sge_qmaster </dev/null >>"$dir/run/qmaster.out" 2>&1 ||
    fail "sge_qmaster did not start, see $dir/spool/qmaster/messages"
  wait_until 30 "sge_qmaster does not answer, see $dir/spool/qmaster/messages" master_answers

  qconf_from -as "$host"
  # A scheduler that looks every second rather than every 15.
  qconf -ssconf | sed -e 's|^schedule_interval .*|schedule_interval 0:0:1|' \
    -e 's|^flush_submit_sec .*|flush_submit_sec 1|' -e 's|^flush_finish_sec .*|flush_finish_sec 1|' \
    >"$dir/run/sched"
  qconf_from -Msconf "$dir/run/sched"
  # No load threshold: on a busy machine (a load average of 1.75 a
  # processor, the template's np_load_avg) the queues would take no job.
  qconf -sq | sed -e "s|^qname .*|qname all.q|" -e "s|^hostlist .*|hostlist $host|" \
    -e "s|^slots .*|slots $slots|" -e "s|^pe_list .*|pe_list NONE|" \
    -e "s|^load_thresholds .*|load_thresholds NONE|" >"$dir/run/all.q"
  qconf_from -Aq "$dir/run/all.q"
  sed -e "s|^qname .*|qname small.q|" -e "s|^slots .*|slots 1|" "$dir/run/all.q" >"$dir/run/small.q"
  qconf_from -Aq "$dir/run/small.q"

  $lib/sge_execd </dev/null >>"$dir/run/execd.out" 2>&1 ||
    fail "sge_execd did not start, see $dir/spool/execd"

  # Up to 30 s for a first job to run through.
  out=$dir/run/first-job.out
  job=$(qsub -terse -b y -o "$out" -j y -cwd echo ran 2>&1) || fail "qsub failed: $job"
  wait_until 30 "the first job did not run, see $dir/spool/qmaster/messages" first_job_ran
  cat "$dir/env"
}

master_answers() { qconf -sh >/dev/null 2>&1; }
first_job_ran() { [ "$(cat "$out" 2>/dev/null)" = ran ] && ! qstat -j "$job" >/dev/null 2>&1; }

daemon_script "$@"
