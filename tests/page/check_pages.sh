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
#   link HREF<tab>TEXT     the page links to HREF, and the link, resolved by
#                          the browser against the page and followed, opens
#                          a document that holds TEXT (any, when TEXT is
#                          empty); an error page holds none
#   shown N SELECTOR       N of the elements that the CSS selector matches
#                          are laid out (not hidden) once the page's script
#                          ran
# Any message on the browser's console fails the page. A missing browser
# fails every page: nothing is skipped. The browser runs in a network
# namespace of its own with no network in it: a page test reaches nothing,
# whatever Chromium would ask its makers' servers.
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

# As root an empty network namespace is unshare's alone; otherwise it is
# made inside a user namespace of the user's own. The browser is root in
# either, and as root Chromium will not start without --no-sandbox.
if [ "$(id -u)" -eq 0 ]; then isolate="unshare --net"; else isolate="unshare --user --map-root-user --net"; fi
# shellcheck disable=SC2086
if ! $isolate true; then
  echo "check_pages: cannot make a network namespace for the browser ($isolate)" >&2
  exit 1
fi
flags="--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
  --disable-component-update --disable-sync --enable-logging=stderr --v=0 --no-sandbox"
mkdir "$work/home"

browse() {  # url, more flags...
  target=$1; shift
  rm -rf "$work/profile"
  # A home of its own: whatever the browser keeps or downloads stays here.
  # shellcheck disable=SC2086
  HOME="$work/home" timeout 120 $isolate "$browser" $flags --user-data-dir="$work/profile" "$@" "$target" </dev/null
}

# Each link of the page in dom as the browser resolves it against url: a
# line "HREF<tab>URL" each.
resolve_links() {  # url, dom
  {
    printf '<!DOCTYPE html><html><head><base href="%s"></head><body>\n' "$1"
    grep -o '<a href="[^"]*"' "$2" | sed 's/$/><\/a>/'
    printf '%s\n' "<pre id=\"links\"></pre><script>var o='';for(var a of document.querySelectorAll('a'))" \
      "o+=a.getAttribute('href')+'\\t'+a.href+'\\n';document.getElementById('links').textContent=o</script>" \
      '</body></html>'
  } >"$work/links.html"
  browse "file://$work/links.html" --dump-dom 2>/dev/null |
    sed -n '/<pre id="links">/,/<\/pre>/{s/.*<pre id="links">//;s/<\/pre>.*//;/./p}'
}

# How many elements that selector matches the browser lays out on the page
# at url once its script ran: counted by a page of the check's own that
# holds it in a frame (a file URL reads another's document only with
# --allow-file-access-from-files).
shown_count() {  # url, selector
  attr() { printf '%s' "$1" | sed 's/&/\&amp;/g;s/"/\&quot;/g;s/</\&lt;/g'; }
  printf '%s\n' '<!DOCTYPE html><html><body><pre id="n"></pre>' \
    "<iframe style=\"width:1200px;height:900px\" data-selector=\"$(attr "$2")\" src=\"$(attr "$1")\"" \
    " onload=\"var n=0;this.contentDocument.querySelectorAll(this.dataset.selector).forEach(function(e){" \
    "if(e.getClientRects().length)n++});document.getElementById('n').textContent='shown '+n\"></iframe>" \
    '</body></html>' >"$work/shown.html"
  browse "file://$work/shown.html" --allow-file-access-from-files --dump-dom 2>/dev/null |
    sed -n 's/.*<pre id="n">shown \([0-9]*\)<.*/\1/p'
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
  # The browser's own pages (chrome://) log to the console too, as their
  # fonts find no network: only the page's messages count.
  grep ':CONSOLE' "$work/log" | grep -v 'source: chrome://' >"$work/console"
  if [ -s "$work/console" ]; then
    fail "the console had messages:"; sed 's/^/  /' "$work/console"
  fi
  grep -q '</html>' "$work/dom" || fail "no document came back"
  tab=$(printf '\t')
  resolved=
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
      link)
        href=${text%%"$tab"*} shows=${text#*"$tab"}
        grep -q -F -- "<a href=\"$href\"" "$work/dom" || { fail "no link to $href"; continue; }
        [ -n "$resolved" ] || resolved=$(resolve_links "$url" "$work/dom")
        target=$(printf '%s\n' "$resolved" | awk -F '\t' -v h="$href" '$1 == h { print $2; exit }')
        if [ -z "$target" ]; then fail "the browser resolved no $href"; continue; fi
        browse "$target" --dump-dom >"$work/target" 2>/dev/null
        grep -q '</html>' "$work/target" || { fail "the link $href ($target) does not open"; continue; }
        grep -q -F -- "$shows" "$work/target" || fail "the link $href opens without $shows" ;;
      shown)
        n=${text%% *} selector=${text#* }
        got=$(shown_count "$url" "$selector")
        [ "$got" = "$n" ] || fail "${got:-none} shown, not $n: $selector" ;;
      *) fail "unknown line: $line" ;;
    esac
  done <"$expect"
  [ "$this" -ne 0 ] || echo "ok $name"
done
exit $failed
