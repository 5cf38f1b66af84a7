#!/bin/sh
# Makes sure this machine has what the stages of scripts/test.sh need
# (scripts/setup.sh [all | posix | windows | asan | fuzz | bench]) and
# scripts/demo.sh (scripts/setup.sh demo). As root on
# Debian it installs what is missing; otherwise it prints the commands that
# would, and fails.
set -eu
which=${1:-all}

# One line a package: the stages that need it, then a shell test that holds
# when what the package brings is there. The Slurm packages come with init
# scripts; they are installed apart, with no daemon started (see below).
checks='
demo,posix,asan,windows,fuzz,bench cmake                       command -v cmake
demo,posix,asan,windows,fuzz,bench ninja-build                 command -v ninja
demo,posix,bench                   g++                         command -v g++
demo,posix,asan                    libgtest-dev                test -f /usr/include/gtest/gtest.h
demo,posix,asan,windows,fuzz,bench libboost-dev                test -f /usr/include/boost/random/sobol.hpp
posix,windows                      python3-scipy               test -f /usr/lib/python3/dist-packages/scipy/stats/_qmc.py
windows                            googletest                  test -d /usr/src/googletest
windows                            g++-mingw-w64-x86-64-posix  command -v x86_64-w64-mingw32-g++-posix
windows                            wine64                      command -v wine
windows                            wine                        command -v wine
asan,fuzz                          clang                       command -v clang++
fuzz                               libclang-rt-dev             ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a
bench                              time                        test -x /usr/bin/time
bench                              hyperfine                   command -v hyperfine
bench                              valgrind                    command -v valgrind
bench                              parallel                    parallel --version 2>/dev/null | grep -q "GNU parallel"
posix,bench                        slurmctld                   test -x /usr/sbin/slurmctld
posix,bench                        slurmd                      test -x /usr/sbin/slurmd
posix,bench                        slurm-client                command -v sbatch
posix,bench                        munge                       test -x /usr/sbin/munged
posix,windows                      chromium                    command -v chromium
'

missing=$(printf '%s\n' "$checks" | while read -r stages package check; do
  [ -n "$stages" ] || continue
  case ",$stages,$which" in  # the line names the stage, or the stage is all
    *",$which,"* | *,all) eval "$check" </dev/null >/dev/null 2>&1 || echo "$package" ;;
  esac
done)
plain='' slurm=''
for package in $missing; do
  case $package in
    slurm* | munge) slurm="$slurm $package" ;;
    *) plain="$plain $package" ;;
  esac
done
[ -n "$plain$slurm" ] || exit 0

policy=/usr/sbin/policy-rc.d
if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
  {
    echo "setup.sh: Debian packages are missing; as root, run scripts/setup.sh $which, or:"
    echo "  apt-get update"
    [ -z "$plain" ] || echo "  apt-get install -y$plain"
    if [ -n "$slurm" ]; then
      echo "  printf '#!/bin/sh\\nexit 101\\n' >$policy && chmod +x $policy"
      echo "  apt-get install -y --no-install-recommends$slurm"
      echo "  rm $policy"
    fi
  } >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update
[ -z "$plain" ] || apt-get install -y $plain
if [ -n "$slurm" ]; then
  # A policy that refuses every service start keeps the packages' init
  # scripts from starting system-wide daemons; the tests start their own.
  # One already there is the machine's own and is left as it is.
  if [ ! -e "$policy" ]; then
    trap 'rm -f "$policy"' EXIT
    trap 'exit 1' INT TERM
    printf '#!/bin/sh\nexit 101\n' >"$policy"
    chmod +x "$policy"
  fi
  apt-get install -y --no-install-recommends $slurm
fi
