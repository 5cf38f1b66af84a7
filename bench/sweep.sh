#!/bin/sh
# Measures ksweep on the posix build (Release), with the no-op engine:
#   dispatch   2000 korva runs by ksweep (/jobs = processors) against
#              xargs -P N running the same korva commands (a plain dispatcher
#              that keeps no records) and GNU parallel -j N, side by side
#   large      studies of 100 000 and 1 000 000 cases (korva /batch): the
#              peak resident memory of ksweep run, the time and peak memory
#              of ksweep status on their records, the files per case in the
#              sweep folder and the most entries of one of its folders
#   report     the time ksweep report takes to write the page of the
#              100 000 cases, and its size
#   table      ksweep table on them, a value read from each run's report:
#              its time and peak memory
#   sensitivity ksweep sensitivity of 100 000 sampled cases of 10 parameters,
#              run by an engine that answers from its input and fails in a
#              region: its time and peak memory
#   sample     ksweep sample of 1 000 000 cases (sobol, six ranges of every
#              kind): its time and peak memory, writing the inputs and again
#              over them unchanged
# "bench/sweep.sh --quick" runs tiny sizes once (the CI check).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cases=2000 runs=5 many=100000 huge=1000000
if [ "${1:-}" = "--quick" ]; then cases=50 runs=1 many=500 huge=2000; fi
for tool in hyperfine /usr/bin/time cc xargs; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is needed" >&2; exit 1; }
done
jobs=${BENCH_JOBS:-$(nproc)}  # BENCH_JOBS=N leaves the rest of a shared machine alone

. "$root/bench/site.sh"
bench_site sweep- korva ksweep
work="$dir/sweep-work"
rm -rf "$work"
mkdir -p "$work"

# n cases in folders of 1000: the inputs and a case file, each korva line
# with the words given.
make_study() {  # folder, n, [words]
  mkdir -p "$1"
  awk -v n="$2" -v d="$1" -v words="${3:-}" 'BEGIN {
    out = d "/study.txt"
    for (i = 0; i < n; i++) {
      k = int(i / 1000); f = d "/f" k
      if (i % 1000 == 0) { system("mkdir -p \"" f "\""); print (k ? "cd ../f" k : "cd f0") > out }
      printf "" > (f "/c" i ".inp"); close(f "/c" i ".inp")
      print "korva c" i words > out
    }
  }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
mean() { awk -F, -v name="$2" '$1 == name { print $2 }' "$1"; }

make_study "$work/d" "$cases"
cd "$work/d"
ls f*/c*.inp | sed 's/\.inp$//' > plain.txt
# xargs and parallel run each korva in its case's folder, as ksweep does.
cat > one.sh <<'ONE'
cd "${1%/*}" && exec "$KORVA" "${1##*/}"
ONE
export KORVA="$korva"

echo "== Dispatch of $cases korva runs, $jobs at a time ($runs runs each, means)"
# The no-op engine leaves no completion code, so every case is "failed";
# what counts is that each one ran and has its record.
"$ksweep" run study.txt "/jobs=$jobs" >/dev/null || true
"$ksweep" status study.txt | tail -1 | grep -q "^$cases cases: $cases failed$" ||
  { echo "bench: ksweep did not run every case" >&2; exit 1; }
set -- -n ksweep "$ksweep run study.txt /jobs=$jobs" -n xargs "xargs -P $jobs -n 1 sh one.sh < plain.txt"
if command -v parallel >/dev/null; then set -- "$@" -n parallel "parallel -j $jobs sh one.sh < plain.txt"; fi
hyperfine -i --runs "$runs" --prepare "rm -rf study.txt.sweep" --export-csv "$dir/sweep.csv" "$@" >/dev/null 2>&1
s=$(mean "$dir/sweep.csv" ksweep) x=$(mean "$dir/sweep.csv" xargs)
echo "ksweep     $(printf '%6.2f' "$s") s   ksweep / xargs $(ratio "$s" "$x")   (target <= 1.2)"
echo "xargs -P   $(printf '%6.2f' "$x") s"
if command -v parallel >/dev/null; then
  p=$(mean "$dir/sweep.csv" parallel)
  echo "parallel   $(printf '%6.2f' "$p") s   parallel / xargs $(ratio "$p" "$x")"
fi

echo "== Large studies (korva /batch, /jobs=$jobs)"
for n in "$many" "$huge"; do
  make_study "$work/large$n" "$n" " /batch"
  cd "$work/large$n"
  kib=$(/usr/bin/time -f %M sh -c '"$0" "$@" >/dev/null || true' "$ksweep" run study.txt "/jobs=$jobs" 2>&1 | tail -1)
  hyperfine -i --runs 3 --warmup 1 --export-csv "$dir/status.csv" -N -n status "$ksweep status study.txt" >/dev/null 2>&1
  status_kib=$(/usr/bin/time -f %M sh -c '"$0" "$@" >/dev/null || true' "$ksweep" status study.txt 2>&1 | tail -1)
  files=$(find study.txt.sweep -type f | wc -l)
  most=$(find study.txt.sweep -type d | while read -r d; do ls -A "$d" | wc -l; done | sort -n | tail -1)
  printf '%8s cases  run peak %4d MiB   status %6.3f s, peak %4d MiB   files per case %s, most entries in one folder %s\n' \
    "$n" $((kib / 1024)) "$(mean "$dir/status.csv" status)" $((status_kib / 1024)) "$(ratio "$files" "$n")" "$most"
  if [ "$n" = "$many" ]; then
    hyperfine -i --runs 3 --warmup 1 --export-csv "$dir/report.csv" -N -n report "$ksweep report study.txt" >/dev/null 2>&1
    page=$(( $(wc -c < study.txt.sweep/report.html) / 1024 ))
    echo "ksweep report   $(printf '%6.3f' "$(mean "$dir/report.csv" report)") s   page $page KiB   (target < 4096 KiB)"
    echo "== $many cases: ksweep table, a value from each report"
    # The reports come after the run, which removes a run's old report.
    awk -v n="$many" 'BEGIN { for (i = 0; i < n; i++) { f = "f" int(i / 1000) "/c" i ".rep"
      print "Stand-in report\nHeat duty   -" i ".25E+03 kW" > f; close(f) } }'
    echo 'value duty rep "Heat duty"' >> study.txt
    kib=$(/usr/bin/time -v "$ksweep" table study.txt 2>&1 >/dev/null | awk -F: '/Maximum resident/ { print $2 + 0 }')
    hyperfine -i --runs 3 --warmup 1 --export-csv "$dir/table.csv" -N -n table "$ksweep table study.txt" >/dev/null 2>&1
    echo "ksweep table    $(printf '%6.3f' "$(mean "$dir/table.csv" table)") s   peak $kib KiB   (target < 5 s)"
    "$ksweep" table study.txt | awk -F, 'NR > 1 && $NF != "" { n++ } END { print n + 0 " values read" }'
  fi
  "$ksweep" status study.txt | tail -1
  cd "$work"
  rm -rf "$work/large$n"
done
echo "== ksweep sample of $huge cases (sobol, six ranges)"
mkdir -p "$work/sample"
cd "$work/sample"
printf 'x1={x1}\nx2={x2}\nx3={x3}\nx4={x4}\nx5={x5}\nx6={x6}\n' > t.inp
set -- sample t.inp x1=0:1 x2=-3.14159:3.14159 x3=1:100/log x4=1:10/int x5=water,oil,steam x6=0:1e-3 \
  /design=sobol "/n=$huge" /out=study.txt
for pass in new unchanged; do
  /usr/bin/time -f '%e %M' -o time.txt "$ksweep" "$@" || { echo "bench: ksweep sample failed" >&2; exit 1; }
  read -r seconds kib < time.txt
  printf 'ksweep sample  %8.2f s   peak %4d MiB   (inputs %s)\n' "$seconds" $((kib / 1024)) "$pass"
done
[ "$(grep -c '^korva ' study.txt)" = "$huge" ] || { echo "bench: ksweep sample wrote too few cases" >&2; exit 1; }
cd "$work"
rm -rf "$work/sample"
echo "== ksweep sensitivity of $many cases of 10 parameters (random)"
mkdir -p "$work/sens/top/xeq"
cd "$work/sens"
cc -O2 -DSUM_OF_INPUT -o top/xeq/ksmain.exe "$root/bench/noop_engine.c"
printf 'Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvalabs\\Korvasim\\38.0\\ksim]\n"kortop"="%s"\n' \
  "$work/sens/top" > registry.reg
printf 'x%s {x%s}\n' 1 1 2 2 3 3 4 4 5 5 6 6 7 7 8 8 9 9 10 10 > t.inp
echo 'value f rep f=' > study.txt
"$ksweep" sample t.inp x1=0:1 x2=0:1 x3=0:1 x4=0:1 x5=0:1 x6=0:1 x7=0:1 x8=0:1 x9=0:1 x10=0:1 \
  /design=random "/n=$many" /seed=1 /into=cases /batch /out=study.txt
KORVA_REGISTRY="$work/sens/registry.reg" "$ksweep" run study.txt "/jobs=$jobs" >/dev/null || true
KORVA_REGISTRY="$work/sens/registry.reg" "$ksweep" status study.txt | tail -1
/usr/bin/time -f '%e %M' -o time.txt "$ksweep" sensitivity study.txt > sensitivity.txt ||
  { echo "bench: ksweep sensitivity failed" >&2; exit 1; }
read -r seconds kib < time.txt
printf 'ksweep sensitivity  %6.2f s   peak %4d MiB   (target: a few seconds, under 256 MiB)\n' "$seconds" $((kib / 1024))
grep -A 2 '^outcome' sensitivity.txt | tail -1
cd "$work"
rm -rf "$work/sens"
echo "(targets for 1 000 000 cases: run, status and sample under 256 MiB, status under 2 s, sample a few seconds; at most one file per case and a few thousand entries in a folder)"
