#!/bin/sh
# Shows one logged korva run from start to end, then a small study run by
# ksweep: builds korva (the posix build in build-posix), installs it into an
# installation top under the build folder with the stand-in engine of the
# tests as xeq/ksmain.exe, registers that top in a registry file of its own,
# runs "korva sample /log" on demo/sample.inp in a fresh run folder and
# explains the files it left; then makes thirteen cases in two folders from
# the same sample (two of them fail on purpose), runs them with ksweep,
# shows why two failed, mends one and runs again; last, a parametric study:
# fifteen cases from the sample made a template, run, and one table of
# their answers. The demo folder (build-posix/demo) is removed first and
# made afresh.
#
#   scripts/demo.sh                          build, then run the demo
#   scripts/demo.sh --use-build DIR [DEMO]   run it with an existing posix
#                                            build, in DEMO (a folder not
#                                            there yet) instead of DIR/demo
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)

demo=
if [ "${1:-}" = "--use-build" ] && { [ $# -eq 2 ] || [ $# -eq 3 ]; }; then
  build=$(cd "$2" && pwd)
  if [ $# -eq 3 ]; then
    # A folder named here is made, never removed: one already there is refused.
    if [ -e "$3" ]; then
      echo "demo.sh: $3 is there already; name a folder that is not" >&2
      exit 2
    fi
    mkdir -p "$3"
    demo=$(cd "$3" && pwd)
  fi
elif [ $# -eq 0 ]; then
  build="$root/build-posix"
  jobs=$(nproc 2>/dev/null || echo 2)
  [ "$jobs" -gt 8 ] && jobs=8
  . "$root/scripts/build-folder.sh"
  forget_moved_build "$root" "$build"
  "$root/scripts/setup.sh" demo
  echo "== Building korva in $build"
  cmake -S "$root" -B "$build" -G Ninja >/dev/null
  cmake --build "$build" -j "$jobs" --target installation standin >/dev/null
else
  echo "usage: scripts/demo.sh [--use-build BUILD_DIR [DEMO_DIR]]" >&2
  exit 2
fi
standin="$build/tests/standin"
[ -x "$build/korva" ] && [ -x "$build/ksweep" ] && [ -x "$standin" ] || {
  echo "demo.sh: $build holds no posix build of korva, ksweep and the stand-in engine" >&2
  exit 1
}

if [ -z "$demo" ]; then
  demo="$build/demo"
  rm -rf "$demo"
fi
top="$demo/top"
run="$demo/run"
mkdir -p "$run"

echo "== Installing into $top"
cmake --install "$build" --prefix "$top" >/dev/null
cp "$standin" "$top/xeq/ksmain.exe"
cp "$standin" "$top/xeq/getridof.exe"
printf '* IKS script of the demo installation (read by the engine, not by korva)\n' >"$top/xeq/iks.scp"
# The installation names itself in korva.reg; korva reads it from there.
KORVA_REGISTRY="$top/korva.reg"
export KORVA_REGISTRY
unset KSIM_TOPS xsdf uslb ksini 2>/dev/null || true

cp "$root/demo/sample.inp" "$run/sample.inp"
echo "== Running: korva sample /log   (in $run)"
status=0
(cd "$run" && "$top/xeq/korva" sample /log) || status=$?
echo "   korva ended with exit status $status (0: the run went through its steps)"

explain() {  # file, one line of explanation
  if [ -f "$run/$1" ]; then
    printf '  %-12s %s\n' "$1" "$2"
  fi
}
echo
echo "== Files in the run folder"
for f in $(cd "$run" && ls); do
  case $f in
    sample.inp)   explain "$f" "the input file (the case)" ;;
    sample.cmd)   explain "$f" "the command file: the request as korva received it" ;;
    sample.def)   explain "$f" "the run definition file: what the engine was told (input, runid, installation, libraries)" ;;
    sample.cod)   explain "$f" "the completion-code file: the engine's completion code and run type" ;;
    sample.sta)   explain "$f" "the status file: B while the engine runs, then the final status" ;;
    sample.rep)   explain "$f" "the report the engine wrote" ;;
    sample.log)   explain "$f" "the log: everything korva and the engine wrote to standard output" ;;
    *.args)       explain "$f" "written by the stand-in engine: the arguments it was started with" ;;
    *)            explain "$f" "" ;;
  esac
done

show() {  # file, explanation
  echo
  echo "== $1: $2"
  if [ -f "$run/$1" ]; then sed 's/^/  | /' "$run/$1"; else echo "  (missing)"; fi
}
show sample.sta "the final status by completion code and run type: F for codes 1-4, 3 for 8, 12, 16, 32 (no code), 33"
show sample.cod "what the engine reported: KORCOD is the completion code, KORRTYP the run type"
show sample.log "the logged run: runid, engine start, engine output, engine time, total time"
[ "$status" -eq 0 ] && [ -f "$run/sample.sta" ] && [ -f "$run/sample.log" ] || {
  echo "demo.sh: the sample run did not go through its steps" >&2
  exit 1
}

. "$root/scripts/demo-study.sh"
