# The study part of scripts/demo.sh, sourced by it once the sample run has
# shown korva alone: $root, $top and $demo are set, and KORVA_REGISTRY names
# the demo installation.
study="$demo/study"
ksweep="$top/xeq/ksweep"
mkdir -p "$study/coolers" "$study/heaters"

# Twelve inputs from the one sample; the stand-in engine obeys the lines
# that begin with "standin: ", so two of them are made to fail: e103's
# engine reports completion code 16, h204's engine crashes.
for n in 1 2 3 4 5 6; do
  cp "$root/demo/sample.inp" "$study/coolers/e10$n.inp"
  cp "$root/demo/sample.inp" "$study/heaters/h20$n.inp"
done
printf 'standin: cod KORCOD=16\\nKORRTYP=2\\n\n' >>"$study/coolers/e103.inp"
sed 's/^standin: demo$/standin: crash/' "$root/demo/sample.inp" >"$study/heaters/h204.inp"
cp "$root/demo/sample.inp" "$study/heaters/night shift.inp"

step() {  # what is shown, then the command as typed in $study
  echo
  echo "== $1"
  shift
  echo "   \$ $*"
}
in_study() { (cd "$study" && "$@"); }

step "A case file for the inputs of both folders" \
  ksweep list "'coolers/*.inp'" "'heaters/h*.inp'" /batch "> study.txt"
in_study "$ksweep" list 'coolers/*.inp' 'heaters/h*.inp' /batch >"$study/study.txt"
echo 'korva "night shift" /batch' >>"$study/study.txt"
echo "   ... and one line added by hand, for an input whose name holds a blank:"
sed 's/^/  | /' "$study/study.txt"
cat <<'TEXT'
   Each korva line is one case, its words split as a command window splits
   them; a cd line sets the folder of the lines after it.
TEXT

step "Running the study, 4 cases at once (two fail on purpose)" ksweep run study.txt /jobs=4
first=0
in_study "$ksweep" run study.txt /jobs=4 </dev/null || first=$?
echo "   ksweep ended with exit status $first (1: not every case is done)"

step "Which cases are not done, and why" ksweep status study.txt /failed
in_study "$ksweep" status study.txt /failed || true

step "Mending h204.inp, then running again: only the cases not done run" ksweep run study.txt /jobs=4
cp "$root/demo/sample.inp" "$study/heaters/h204.inp"
second=0
in_study "$ksweep" run study.txt /jobs=4 </dev/null || second=$?

step "The records of the study" "find study.txt.sweep -type f"
(cd "$study" && find study.txt.sweep -type f -name '*.*' ! -name 'report.*' | sort | head -n 6 | sed 's/^/  /' &&
  echo "  ... ($(find study.txt.sweep -type f -name '*.rec' | wc -l) records)")
cat <<'TEXT'
   study.txt.sweep/ holds a record of each case (<key>.rec: its folder,
   runid, words, every attempt's outcome and start, exit status,
   completion code, wall time, host and why), and what korva printed
   (<key>.out, <key>.err) when it printed anything; they are spread over
   subfolders by the key, so that no folder grows past a few thousand
   entries. A second run reads them and starts only the cases that are not
   done; the run's own files (.sta, .cod, .rep, .log) stay in the case's
   folder, as for a single run. "ksweep show study.txt e103" prints one
   case whole.
TEXT

step "The study as one web page, to open in a browser" ksweep report study.txt
in_study "$ksweep" report study.txt || true
cat <<TEXT
   The page, whose path report printed, shows the outcomes, a timeline of
   the cases, their wall times, the cases not done with links to their
   output, and a sortable table of every case (report.csv beside it).
   "ksweep run study.txt /report" keeps it up to date while a study runs.
TEXT

# The study worked as shown: the first run left both failures, the second
# mended h204 and left only e103; the page shows e103 among the cases not
# done.
left=$(in_study "$ksweep" status study.txt /tsv /failed | tail -n +2 | cut -f3)
page=$(cat "$study/study.txt.sweep/report.html" 2>/dev/null || true)
[ "$first" -eq 1 ] && [ "$second" -eq 1 ] && [ "$left" = e103 ] &&
  case $page in *'<tr class="nd"><td class="num">'*'<td>e103'*) true ;; *) false ;; esac || {
  echo "demo.sh: the study did not end as shown (exit statuses $first and $second; not done: $left)" >&2
  exit 1
}

# A parametric study: the sample as a template, its feed temperature and
# pressure as placeholders; the stand-in's "product" line makes each report
# end with a line "duty= T*P", the answer the table reads.
grid="$study/grid"
mkdir -p "$grid"
sed -e 's/T=80C/T={T}K/' -e 's/P=2bar/P={P}bar/' "$root/demo/sample.inp" >"$grid/cooler.inp"
echo 'standin: product duty= {T} {P}' >>"$grid/cooler.inp"
in_grid() { (cd "$grid" && "$@"); }

step "A parametric study from one template: its placeholders" grep "'{'" cooler.inp
grep '{' "$grid/cooler.inp" | sed 's/^/  | /'
step "Five temperatures and three pressures, fifteen cases" \
  ksweep grid cooler.inp T=300:400:25 P=1,2,5 /batch "> study.txt"
in_grid "$ksweep" grid cooler.inp T=300:400:25 P=1,2,5 /batch >"$grid/study.txt"
head -n 4 "$grid/study.txt" | sed 's/^/  | /'
echo "  | ..."
echo 'value duty rep duty= /last' >>"$grid/study.txt"
echo "   ... and a value line added by hand: what the table reads from each report:"
tail -n 1 "$grid/study.txt" | sed 's/^/  | /'

step "Running it" ksweep run study.txt /jobs=4
in_grid "$ksweep" run study.txt /jobs=4 </dev/null | tail -n 1
step "One table of the answers, for a spreadsheet" ksweep table study.txt "> answers.csv"
in_grid "$ksweep" table study.txt >"$grid/answers.csv"
head -n 4 "$grid/answers.csv" | sed 's/^/  | /'
echo "  | ..."

# Every case done, and each duty the product of its row's T and P.
bad=$(tr -d '\r' <"$grid/answers.csv" | awk -F, 'NR > 1 && ($6 != "done" || $12 + 0 != $4 * $5) { n++ } END { print n + 0 }')
rows=$(tail -n +2 "$grid/answers.csv" | wc -l)
[ "$rows" -eq 15 ] && [ "$bad" -eq 0 ] || {
  echo "demo.sh: the parametric study did not end as shown ($rows rows, $bad wrong)" >&2
  exit 1
}
