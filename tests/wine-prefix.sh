#!/bin/sh
# Makes a fresh Wine prefix and starts a persistent wine server (setup), or
# stops that server again (cleanup).
set -e
action=$1
prefix=$2
export WINEPREFIX="$prefix" WINEDEBUG=-all
case $action in
  setup)
    command -v wine >/dev/null || { echo "wine is not installed" >&2; exit 1; }
    wineserver -k 2>/dev/null || true
    rm -rf "$prefix"
    mkdir -p "$prefix"
    # The persistent server first, so that wineboot and every test use it.
    wineserver -p </dev/null >/dev/null 2>&1
    wineboot -i </dev/null >/dev/null 2>&1
    wine cmd /c exit </dev/null >/dev/null 2>&1
    echo "wine prefix ready: $prefix"
    ;;
  cleanup)
    wineserver -k 2>/dev/null || true
    ;;
esac
