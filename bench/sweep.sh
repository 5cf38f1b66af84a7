#!/bin/sh
# Measures ksweep on the posix build (Release), with the no-op engine:
#   dispatch   20 000 korva runs by ksweep against xargs -P running the
#              same korva commands (a plain dispatcher that keeps no records)
#              and xargs -P of a C launcher at the floor, on all processors
#              and on two, side by side, and of that launcher making and
#              removing korva's run lock and time file as well (the floor
#              of korva's contract); GNU parallel -j N beside xargs
#   grid       ksweep grid of 1 000 000 cases: its time, peak memory and the
#              most entries of one of its folders, against bench/grid_floor.c
#              writing the same files into the same folders with as many
#              threads as grid takes
#   large      studies of 100 000 and 1 000 000 cases made by grid (korva
#              /batch): the time and peak resident memory of ksweep run, the
#              most entries of a case folder after it, the time and peak
#              memory of ksweep status on their records, the files per case
#              in the sweep folder and the most entries of one of its folders
#   report     the time and peak memory of ksweep report writing their page,
#              its size, and the time headless Chromium takes to show it
#   table      ksweep table on them, a value read from each run's report:
#              its time and peak memory
#   sensitivity ksweep sensitivity of 100 000 sampled cases of 10 parameters,
#              run by an engine that answers from its input and fails in a
#              region: its time and peak memory
#   sample     ksweep sample of 1 000 000 cases (sobol, six ranges of every
#              kind): its time and peak memory, writing the inputs and again
#              over them unchanged, against bench/grid_floor.c writing the
#              same files into the same folders with as many threads
# "bench/sweep.sh --quick" runs tiny sizes once (the CI check);
# "bench/sweep.sh --large" the grid, the large studies and sample alone;
# "bench/sweep.sh --dispatch" the dispatch alone.
# A run of 1 000 000 cases leaves some 7 million small files, about 40 GB
# on ext4; a study whose files would not fit in the free space of the disk
# (with a tenth of it to spare) is passed over, saying so.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cases=20000 runs=${BENCH_ROUNDS:-5} many=100000 huge=1000000 dispatch=yes large=yes
if [ "${1:-}" = "--quick" ]; then cases=50 runs=1 many=500 huge=2000; fi
if [ "${1:-}" = "--large" ]; then dispatch=; fi
if [ "${1:-}" = "--dispatch" ]; then large=; fi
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
# The most entries of a folder below $1, itself too.
most_entries() { find "$1" -type d | while read -r d; do ls -A "$d" | wc -l; done | sort -n | tail -1; }
# Seconds and peak KiB of a command ("S KIB"), its output dropped.
timed() { /usr/bin/time -f '%e %M' sh -c '"$0" "$@" >/dev/null 2>&1 || true' "$@" 2>&1 | tail -1; }
mib() { echo $(($1 / 1024)); }
# True when KIB more fit on the disk of the work folder, a tenth of it to spare.
fits() { free=$(df -Pk "$work" | awk 'NR == 2 { print $4 }'); [ $(($1 + free / 10)) -le "$free" ]; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
mean() { awk -F, -v name="$2" '$1 == name { print $2 }' "$1"; }

# The floor: a C launcher that writes korva's four files and starts the
# same engine, changing into the case's folder itself and writing over the
# files in place as korva does (bench/floor.c -i).
cc -O2 -o "$dir/floor" "$root/bench/floor.c"
engine="$top/xeq/ksmain.exe"

if [ -n "$dispatch" ]; then
make_study "$work/d" "$cases"
cd "$work/d"
ls f*/c*.inp | sed 's/\.inp$//' > plain.txt
# xargs and parallel run each korva in its case's folder, as ksweep does.
cat > one.sh <<'ONE'
cd "${1%/*}" && exec "$KORVA" "${1##*/}"
ONE
export KORVA="$korva"

# Of a row of hyperfine's table: the median wall time, and the processor
# time (user and system, of every process it started) of a case.
median() { awk -F, -v name="$2" '$1 == name { print $4 }' "$1"; }
cpu_case() { awk -F, -v name="$2" -v n="$cases" '$1 == name { printf "%.2f", ($5 + $6) / n * 1000 }' "$1"; }
load() { cut -d' ' -f1 /proc/loadavg; }

# The no-op engine leaves no completion code, so every case is "failed";
# what counts is that each one ran and has its record.
"$ksweep" run study.txt "/jobs=$jobs" >/dev/null || true
"$ksweep" status study.txt | tail -1 | grep -q "^$cases cases: $cases failed$" ||
  { echo "bench: ksweep did not run every case" >&2; exit 1; }
# The same cases on all processors, N at a time, and on two, two at a time,
# every contender bound to the same processors: ksweep, xargs -P of the same
# korva lines (a plain dispatcher that keeps no records; a shell per case
# changes into the case's folder) and xargs -P of the floor (no shell).
# Medians of rounds; the processor time of a case is the one figure that
# others on the machine change little, and the load before each set says
# how much of it they used.
two=${BENCH_TWO:-0,1}  # the two processors of the second set
echo "== Dispatch of $cases no-op cases ($runs rounds each; wall: median; cpu: ms of processor time a case, mean)"
echo "   (contract: xargs of the floor that also makes and removes korva's run lock and time file)"
printf '%-17s %15s %15s %15s %15s   %-16s %-16s %-16s %s\n' "" "ksweep" "xargs korva" "xargs floor" "xargs contract" \
  "ksweep / floor" "ksweep / xargs" "ksweep / contr." "load before"
printf '%-17s %15s %15s %15s %15s   %-16s %-16s %-16s\n' "" "wall   cpu" "wall   cpu" "wall   cpu" "wall   cpu" \
  "wall  cpu" "wall  cpu" "wall  cpu"
for set in all two; do
  if [ "$set" = all ]; then p=$jobs bind="" name="all, $jobs at a time"; else p=2 bind="taskset -c $two" name="$two, 2 at a time"; fi
  before=$(load)
  set -- -n ksweep "$ksweep run study.txt /jobs=$p" -n xargs "xargs -P $p -n 1 sh one.sh < plain.txt" \
    -n floor "xargs -P $p -n 1 $dir/floor -i $engine < plain.txt" \
    -n contract "xargs -P $p -n 1 $dir/floor -i -k $engine < plain.txt"
  csv="$dir/dispatch-$set.csv"
  # The records of a round are moved aside, not removed, until the end: on a
  # file system without a journal the 40 000 files removed would slow the
  # making of the next round's for half a minute (measured: 1.8 x its wall
  # time), which no other contender pays for.
  $bind hyperfine -i --runs "$runs" --prepare "mkdir -p gone && mv study.txt.sweep gone/\$(date +%s%N) 2>/dev/null; true" \
    --export-csv "$csv" "$@" >/dev/null 2>&1
  s=$(median "$csv" ksweep) x=$(median "$csv" xargs) f=$(median "$csv" floor) k=$(median "$csv" contract)
  sc=$(cpu_case "$csv" ksweep) xc=$(cpu_case "$csv" xargs) fc=$(cpu_case "$csv" floor) kc=$(cpu_case "$csv" contract)
  printf '%-17s %7.2fs %6s %7.2fs %6s %7.2fs %6s %7.2fs %6s   %5s %5s      %5s %5s      %5s %5s      %s\n' "$name" \
    "$s" "$sc" "$x" "$xc" "$f" "$fc" "$k" "$kc" "$(ratio "$s" "$f")" "$(ratio "$sc" "$fc")" \
    "$(ratio "$s" "$x")" "$(ratio "$sc" "$xc")" "$(ratio "$s" "$k")" "$(ratio "$sc" "$kc")" "$before"
done
echo "(goals: ksweep / floor at most 1.15, ksweep / xargs at most 1, in wall time on both sets)"
rm -rf gone
if command -v parallel >/dev/null; then
  hyperfine -i --runs "$runs" --export-csv "$dir/parallel.csv" -n parallel "parallel -j $jobs sh one.sh < plain.txt" >/dev/null 2>&1
  p=$(median "$dir/parallel.csv" parallel) x=$(median "$dir/dispatch-all.csv" xargs)
  echo "GNU parallel -j $jobs of the korva lines $(printf '%6.2f' "$p") s   parallel / xargs $(ratio "$p" "$x")"
fi

fi
[ -n "$large" ] || exit 0

# The page in headless Chromium, with no network (as tests/page/check_pages.sh
# opens pages), in a frame of a page that waits for it: the seconds until the
# browser hands back the document, the page laid out (its own start
# included), and when the page's first text was painted (its summaries,
# from the page's start); or "no chromium".
browser=$(command -v chromium || command -v chromium-browser || true)
if [ "$(id -u)" -eq 0 ]; then isolate="unshare --net"; else isolate="unshare --user --map-root-user --net"; fi
page_seconds() {  # page
  [ -n "$browser" ] || { echo "no chromium"; return; }
  rm -rf "$work/profile" && mkdir -p "$work/home"
  cat > "$work/show.html" <<SHOW
<!DOCTYPE html><html><body><pre id="n"></pre><iframe style="width:1200px;height:900px" src="file://$1"
 onload="var w=this.contentWindow,d=w.document,p=w.performance.getEntriesByName('first-contentful-paint')[0];
 d.body.getBoundingClientRect();document.getElementById('n').textContent=d.getElementById('counts')&amp;&amp;p?
 'painted '+(p.startTime/1000).toFixed(2):'none'"></iframe></body></html>
SHOW
  start=$(date +%s.%N)
  # shellcheck disable=SC2086
  HOME="$work/home" timeout 300 $isolate "$browser" --headless --disable-gpu --no-first-run --no-sandbox \
    --disable-background-networking --disable-component-update --disable-sync --user-data-dir="$work/profile" \
    --allow-file-access-from-files --dump-dom "file://$work/show.html" </dev/null >"$work/dom.html" 2>/dev/null || true
  end=$(date +%s.%N)
  painted=$(sed -n 's/.*<pre id="n">painted \([0-9.]*\)<.*/\1/p' "$work/dom.html")
  [ -n "$painted" ] || { echo "not shown"; return; }
  awk -v a="$start" -v b="$end" -v p="$painted" 'BEGIN { printf "%.2f s (its summaries painted at %.2f s)", b - a, p }'
}

# The cases of a study of n by grid: T of n / 1000 values, P of 1000 (of n
# when fewer), into cases/0000, cases/0001, ...
grid_words() {  # n
  p=$(($1 < 1000 ? $1 : 1000))
  echo "grid t.inp T=1:$(($1 / p)):1 P=1:$p:1 /into=cases /batch /out=study.txt"
}
threads=$(( $(nproc) < 16 ? $(nproc) : 16 ))  # grid writes on a thread per processor, at most 16
cc -O2 -pthread -o "$dir/grid_floor" "$root/bench/grid_floor.c" -lm

echo "== grid of $huge cases ($threads threads), against a C program writing the same files into the same folders"
fits $((huge * 8)) || { echo "bench: the grid's files would fill the disk" >&2; exit 1; }
mkdir -p "$work/grid" && cd "$work/grid"
printf 'TITLE cooler T={T} P={P}\n' > t.inp
# Each starts with the disk written back: the one after another would pay
# for the writing back of a million files before it.
sync
# shellcheck disable=SC2046
set -- $(timed "$ksweep" $(grid_words "$huge"))
g_s=$1 g_kib=$2
most=$(most_entries cases)
sync
set -- $(timed "$dir/grid_floor" grid floor "$huge" "$threads")
f_s=$1
printf 'ksweep grid   %6.2f s, peak %4d MiB, most entries in a folder %s   grid / floor %s   (target <= 1.5, < 256 MiB)\n' \
  "$g_s" "$(mib "$g_kib")" "$most" "$(ratio "$g_s" "$f_s")"
printf 'floor         %6.2f s\n' "$f_s"
cd "$work" && rm -rf "$work/grid"

echo "== Large studies made by grid (korva /batch, /jobs=$jobs)"
for n in "$many" "$huge"; do
  fits $((n * 40)) || { echo "$n cases: passed over, as their files would fill the disk"; continue; }
  mkdir -p "$work/large$n" && cd "$work/large$n"
  printf 'TITLE cooler T={T} P={P}\n' > t.inp
  # shellcheck disable=SC2046
  "$ksweep" $(grid_words "$n") >/dev/null
  set -- $(timed "$ksweep" run study.txt "/jobs=$jobs")
  run_s=$1 run_kib=$2
  cases_most=$(most_entries cases)
  # The same cases by xargs -P of the floor, which keeps no record.
  find cases -name '*.inp' | sed 's/\.inp$//' | sort > plain.txt
  set -- $(timed xargs -P "$jobs" -n 1 "$dir/floor" -i "$engine" < plain.txt)
  floor_s=$1
  hyperfine -i --runs 3 --warmup 1 --export-csv "$dir/status.csv" -N -n status "$ksweep status study.txt" >/dev/null 2>&1
  set -- $(timed "$ksweep" status study.txt)
  status_kib=$2
  files=$(find study.txt.sweep -type f | wc -l)
  printf '%8s cases  run %7.1f s, peak %4d MiB, most entries in a case folder %s   xargs -P %s of the floor %7.1f s   run / floor %s\n' \
    "$n" "$run_s" "$(mib "$run_kib")" "$cases_most" "$jobs" "$floor_s" "$(ratio "$run_s" "$floor_s")"
  printf '%8s        status %6.3f s, peak %4d MiB   files per case %s, most entries in a sweep folder %s\n' \
    "" "$(mean "$dir/status.csv" status)" "$(mib "$status_kib")" "$(ratio "$files" "$n")" "$(most_entries study.txt.sweep)"
  # The reports come after the run, which removes a run's old report.
  awk -v n="$n" -v w="${#n}" 'BEGIN { if (w < 3) w = 3
    for (i = 0; i < n; i++) { f = sprintf("cases/%04d/t_%0" w "d.rep", int(i / 1000), i + 1)
      if (n <= 1000) f = sprintf("cases/t_%0" w "d.rep", i + 1)
      print "Stand-in report\nHeat duty   -" i ".25E+03 kW" > f; close(f) } }'
  echo 'value duty rep "Heat duty"' >> study.txt
  set -- $(timed "$ksweep" table study.txt)
  table_s=$1 table_kib=$2
  "$ksweep" table study.txt | awk -F, 'NR > 1 && $NF != "" { n++ } END { if (n != '"$n"') print "bench: table read " n + 0 " values" }'
  set -- $(timed "$ksweep" report study.txt)
  report_s=$1 report_kib=$2
  page=$(( $(wc -c < study.txt.sweep/report.html) / 1024 ))
  printf '%8s        table  %6.2f s, peak %4d MiB   report %6.2f s, peak %4d MiB, page %d KiB, Chromium shows it in %s\n' \
    "" "$table_s" "$(mib "$table_kib")" "$report_s" "$(mib "$report_kib")" "$page" "$(page_seconds "$PWD/study.txt.sweep/report.html")"
  "$ksweep" status study.txt | tail -1
  cd "$work"
  rm -rf "$work/large$n"
done
echo "== ksweep sample of $huge cases (sobol, six ranges; $threads threads), against a C program writing the same files into the same folders"
fits $((huge * 8)) || { echo "bench: the sample's files would fill the disk" >&2; exit 1; }
mkdir -p "$work/sample"
cd "$work/sample"
printf 'x1={x1}\nx2={x2}\nx3={x3}\nx4={x4}\nx5={x5}\nx6={x6}\n' > t.inp
set -- sample t.inp x1=0:1 x2=-3.14159:3.14159 x3=1:100/log x4=1:10/int x5=water,oil,steam x6=0:1e-3 \
  /design=sobol "/n=$huge" /out=study.txt
for pass in new unchanged; do
  sync
  /usr/bin/time -f '%e %M' -o time.txt "$ksweep" "$@" || { echo "bench: ksweep sample failed" >&2; exit 1; }
  read -r seconds kib < time.txt
  [ "$pass" = new ] && s_s=$seconds
  printf 'ksweep sample  %6.2f s, peak %4d MiB (inputs %s)\n' "$seconds" $((kib / 1024)) "$pass"
done
[ "$(grep -c '^korva ' study.txt)" = "$huge" ] || { echo "bench: ksweep sample wrote too few cases" >&2; exit 1; }
most=$(most_entries .)
cd "$work"
rm -rf "$work/sample"
mkdir -p "$work/sample"
sync
set -- $(timed "$dir/grid_floor" sample "$work/sample" "$huge" "$threads")
f_s=$1
printf 'most entries in a folder %s   sample / floor %s   (target <= 1.5, < 256 MiB)\n' "$most" "$(ratio "$s_s" "$f_s")"
printf 'floor          %6.2f s\n' "$f_s"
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
echo "(targets for 1 000 000 cases: every step under 256 MiB, status under 2 s, the page shown within a few seconds;"
echo " at most about 8000 entries in a case folder, one file per case and a few thousand entries in a sweep folder)"
