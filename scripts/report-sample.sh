#!/bin/sh
# Makes docs/report-sample.png again: the page of the demo's study, as
# scripts/demo.sh leaves it, in headless Chromium. The demo is made apart,
# in a scratch folder (build-posix/demo stays as it is), from a posix build
# that scripts/demo.sh or scripts/test.sh posix has built.
#
#   scripts/report-sample.sh [BUILD_DIR]   (default build-posix)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-posix}" && pwd)
browser=${KORVA_CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
[ -n "$browser" ] || { echo "report-sample.sh: no chromium on PATH (scripts/setup.sh posix installs it)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$root/scripts/demo.sh" --use-build "$build" "$work/demo" </dev/null >"$work/demo.log" 2>&1 || {
  cat "$work/demo.log" >&2
  exit 1
}
page="$work/demo/study/study.txt.sweep/report.html"

# No network for the browser (a network namespace with none in it, made
# inside a user namespace when not root), a profile and a home of its own.
# The browser is root in either namespace, and as root Chromium will not
# start without --no-sandbox.
if [ "$(id -u)" -eq 0 ]; then isolate="unshare --net"; else isolate="unshare --user --map-root-user --net"; fi
mkdir "$work/home"
# shellcheck disable=SC2086
HOME="$work/home" timeout 120 $isolate "$browser" --headless --disable-gpu --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync --no-sandbox \
  --user-data-dir="$work/profile" --window-size=1200,1300 --hide-scrollbars \
  --screenshot="$work/page.png" "file://$page" </dev/null >"$work/browser.log" 2>&1 || true
[ -s "$work/page.png" ] || {
  echo "report-sample.sh: chromium took no picture of $page" >&2
  cat "$work/browser.log" >&2
  exit 1
}
cp "$work/page.png" "$root/docs/report-sample.png"
echo "$root/docs/report-sample.png: the page of the demo's study"
