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
