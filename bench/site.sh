# Sourced by the benchmarks. bench_site PREFIX TARGET... builds the targets
# (Release) in build-bench and makes a scratch installation whose engine is
# the no-op engine, registered in a registry file of its own:
#   $dir    the build folder          $top    the installation ($dir/PREFIXtop)
#   $korva, $ksweep                   KORVA_REGISTRY exported, the other
#                                     settings korva reads cleared
bench_site() {
  prefix=$1
  shift
  dir="$root/build-bench"
  . "$root/scripts/build-folder.sh"
  forget_moved_build "$root" "$dir"
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVA_TESTS=OFF >/dev/null
  cmake --build "$dir" --target "$@" >/dev/null
  top="$dir/${prefix}top"
  rm -rf "$top"
  mkdir -p "$top/xeq"
  cc -O2 -o "$top/xeq/ksmain.exe" "$root/bench/noop_engine.c"
  printf 'Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvalabs\\Korvasim\\38.0\\ksim]\n"kortop"="%s"\n' \
    "$top" > "$dir/${prefix}registry.reg"
  export KORVA_REGISTRY="$dir/${prefix}registry.reg"
  unset KSIM_TOPS xsdf uslb ksini 2>/dev/null || true
  korva="$dir/korva" ksweep="$dir/ksweep"
}

# COUNT cases of SECONDS each appended to the study in DIR (in a folder f0),
# with its case file study.txt and cases.txt, a line per case so far, for
# the plain array script of each benchmark.
bench_cases() {  # dir, count, seconds
  mkdir -p "$1/f0"
  awk -v d="$1" -v n="$2" -v s="$3" -v korva="$korva" 'BEGIN {
    study = d "/study.txt"; cases = d "/cases.txt"
    have = 0
    while ((getline line < cases) > 0) have++
    close(cases)
    if (!have) print "cd f0" > study
    for (i = have; i < have + n; i++) {
      printf "%s\n", s > (d "/f0/c" i ".inp"); close(d "/f0/c" i ".inp")
      print "korva c" i " /batch" >> study
      print i >> cases
    }
  }'
}

now() { date +%s.%N; }
newest() { find "$1" -name "$2" -printf '%T@\n' | sort -n | tail -1; }
count() { find "$1" -name "$2" | wc -l; }
calc() { awk "BEGIN { printf \"%.2f\", $1 }"; }
