#!/bin/sh
# Opens each page that the page tests wrote in headless Chromium and checks
# what it rendered (the document as the browser holds it after its script
# ran) against the test's .expect file beside it:
#   page NAME[#FRAGMENT]   the page to open (the first line)
#   shot FILE              a screenshot of it, into the build folder
#   has TEXT               the rendered document holds TEXT
#   lacks TEXT             it does not
#   count N TEXT           it holds TEXT N times
#   order TEXT<tab>LATER   TEXT comes before LATER
# Any message on the browser's console fails the page. A missing browser
# fails every page: nothing is skipped.
#   sh check_pages.sh PAGES_DIR BUILD_DIR
set -u
pages=$1 build=$2
browser=${KORVA_CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
if [ -z "$browser" ]; then
  echo "check_pages: no chromium on PATH (scripts/setup.sh posix installs it)" >&2
  exit 1
fi
ls "$pages"/*.expect >/dev/null 2>&1 || { echo "check_pages: no pages in $pages" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The flags this machine's closed network needs; --no-sandbox only as root,
# where Chromium will not start without it.
flags="--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
  --disable-component-update --disable-sync --enable-logging=stderr --v=0"
[ "$(id -u)" -ne 0 ] || flags="$flags --no-sandbox"

browse() {  # url, more flags...
  url=$1; shift
  rm -rf "$work/profile"
  # shellcheck disable=SC2086
  timeout 120 "$browser" $flags --user-data-dir="$work/profile" "$@" "$url"
}

failed=0
fail() { echo "FAIL $name: $*"; failed=1 this=1; }

for expect in "$pages"/*.expect; do
  name=$(basename "$expect" .expect) this=0
  page=$(sed -n '1s/^page //p' "$expect")
  url="file://$pages/$page"
  if ! browse "$url" --dump-dom >"$work/dom" 2>"$work/log"; then
    fail "chromium could not open $url"; sed 's/^/  /' "$work/log"; continue
  fi
  if grep -q ':CONSOLE' "$work/log"; then
    fail "the console had messages:"; grep ':CONSOLE' "$work/log" | sed 's/^/  /'
  fi
  grep -q '</html>' "$work/dom" || fail "no document came back"
  tab=$(printf '\t')
  while IFS= read -r line; do
    kind=${line%% *} text=${line#* }
    case $kind in
      page) ;;
      shot)
        browse "$url" --window-size=1200,1500 --hide-scrollbars --screenshot="$build/$text" >/dev/null 2>&1 &&
          [ -s "$build/$text" ] || fail "no screenshot $build/$text" ;;
      has) grep -q -F -- "$text" "$work/dom" || fail "no $text" ;;
      lacks) ! grep -q -F -- "$text" "$work/dom" || fail "holds $text" ;;
      count)
        n=${text%% *} text=${text#* }
        got=$(grep -o -F -- "$text" "$work/dom" | wc -l)
        [ "$got" -eq "$n" ] || fail "$got times, not $n: $text" ;;
      order)
        first=${text%%"$tab"*} later=${text#*"$tab"}
        a=$(grep -b -o -F -- "$first" "$work/dom" | head -1 | cut -d: -f1)
        b=$(grep -b -o -F -- "$later" "$work/dom" | head -1 | cut -d: -f1)
        [ -n "$a" ] && [ -n "$b" ] && [ "$a" -lt "$b" ] || fail "not in order: $first, then $later" ;;
      *) fail "unknown line: $line" ;;
    esac
  done <"$expect"
  [ "$this" -ne 0 ] || echo "ok $name"
done
exit $failed
