#!/bin/sh
# Runs the examples of README.md and docs/*.md on the demo installation and
# checks that each prints what the page shows. An example is a fenced block
# marked "console": a line "$ COMMAND" is a command, the lines after it are
# what it prints (standard output and error, as a terminal shows them). In
# what it prints, a line "..." stands for any lines (none too), and "..."
# within a line for any text. Other blocks are not run.
#
# It checks too that the usage a page shows of a ksweep command (an
# indented line "ksweep NAME ..." outside the fenced blocks, with the lines
# indented further under it) is the one "ksweep help NAME" prints, blanks
# and line ends aside; that every command ksweep lists has its usage on a
# page; and that each command's example in its help is on a page.
#
# The README's examples are its tour: they run in order in one shell, which
# starts plain (the tour points it at the demo installation itself). Each
# example of a docs page runs in a shell of its own, pointed at the demo
# installation, as those pages say. Either starts in a folder that stands
# for the source tree, holding a demo made afresh by scripts/demo.sh in
# build-posix/demo; every command's standard input is empty.
#
#   scripts/check-docs.sh [BUILD_DIR]   (default build-posix, built)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-posix}" && pwd) || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
tab=$(printf '\t')

# The page's console blocks as shell scripts, SCRIPTS.S for session S (the
# page's one, or one per block), each writing what command N prints to
# $CHECK_DOCS_OUT/N; COMMANDS holds "S<tab>file:line: command" for each
# command N, and EXPECT/N what it is to print.
extract() {  # page, one session (1 or 0), scripts, commands, expect folder
  awk -v one="$2" -v scripts="$3" -v commands="$4" -v expect="$5" '
    /^ *```console[ \t]*$/ {
      block = 1; indent = index($0, "`") - 1; file = ""
      if (!one || !session) session++
      next
    }
    block && /^ *```/ { block = 0; next }
    !block { next }
    { $0 = substr($0, indent + 1) }  # a block in a list item is indented
    /^\$ / {
      n++
      printf "{ %s\n} >\"$CHECK_DOCS_OUT/%d\" 2>&1 </dev/null\n", substr($0, 3), n >>(scripts "." session)
      close(scripts "." session)
      printf "%d\t%s:%d: %s\n", session, FILENAME, FNR, substr($0, 3) >commands
      file = expect "/" n
      printf "" >file
      close(file)
      next
    }
    file == "" { printf "FAIL %s:%d: output before any command of its block\n", FILENAME, FNR; bad = 1; next }
    { print >>file; close(file) }
    END { exit bad }
  ' "$1"
}

# Whether ACTUAL is what EXPECTED shows, "..." as above; trailing blanks and
# blank lines at the end do not count.
matches() {  # expected, actual
  awk '
    function trim(s) { sub(/[ \t\r]+$/, "", s); return s }
    function line_ok(pat, s,   parts, m, k, pos, p) {
      if (!index(pat, "...")) return pat == s
      m = split(pat, parts, /\.\.\./)
      if (substr(s, 1, length(parts[1])) != parts[1]) return 0
      pos = length(parts[1]) + 1
      for (k = 2; k < m; k++) {
        if (parts[k] == "") continue
        p = index(substr(s, pos), parts[k])
        if (!p) return 0
        pos += p - 1 + length(parts[k])
      }
      return length(s) - pos + 1 >= length(parts[m]) && substr(s, length(s) - length(parts[m]) + 1) == parts[m]
    }
    function from(i, j,   k, r, key) {
      key = i SUBSEP j
      if (key in memo) return memo[key]
      if (i > ne) r = j > na
      else if (e[i] ~ /^[ \t]*\.\.\.$/) { r = 0; for (k = j; k <= na + 1 && !r; k++) r = from(i + 1, k) }
      else r = j <= na && line_ok(e[i], a[j]) && from(i + 1, j + 1)
      return memo[key] = r
    }
    FILENAME == ARGV[1] { e[++ne] = trim($0); next }
    { a[++na] = trim($0) }
    END {
      while (ne && e[ne] == "") ne--
      while (na && a[na] == "") na--
      exit !from(1, 1)
    }
  ' "$1" "$2"
}

show_lines() {  # title, file
  echo "  $1"
  sed -n '1,60s/^/    | /p' "$2"
  [ "$(wc -l <"$2")" -le 60 ] || echo "    | (and more)"
}

check_page() {  # page
  page=$1 name=${1#"$root"/} here="$work/page"
  rm -rf "$here"
  mkdir -p "$here/expect" "$here/out"
  : >"$here/commands"
  case $name in README.md) one=1 ;; *) one=0 ;; esac
  (cd "$root" && extract "$name" "$one" "$here/script" "$here/commands" "$here/expect") || {
    failed=1
    return
  }
  [ -s "$here/commands" ] || return 0
  sessions=$(cut -f1 "$here/commands" | sort -un)
  for session in $sessions; do
    tree="$here/tree.$session"
    if ! "$root/scripts/demo.sh" --use-build "$build" "$tree/build-posix/demo" >"$here/demo.log" 2>&1 </dev/null; then
      echo "FAIL $name: the demo did not run"
      sed 's/^/    | /' "$here/demo.log"
      failed=1
      return
    fi
    top="$tree/build-posix/demo/top"
    if [ "$one" -eq 1 ]; then set -- PATH="$PATH"; else set -- PATH="$top/xeq:$PATH" KORVA_REGISTRY="$top/korva.reg"; fi
    mkdir "$here/home.$session"
    (cd "$tree" && env -i HOME="$here/home.$session" LC_ALL=C CHECK_DOCS_OUT="$here/out" "$@" sh "$here/script.$session")
  done
  n=0 bad=0
  while IFS="$tab" read -r _ where; do
    n=$((n + 1))
    [ -f "$here/out/$n" ] || : >"$here/out/$n"
    if ! matches "$here/expect/$n" "$here/out/$n"; then
      echo "FAIL $where"
      show_lines "the page shows:" "$here/expect/$n"
      show_lines "it printed:" "$here/out/$n"
      bad=1
    fi
  done <"$here/commands"
  if [ "$bad" -eq 0 ]; then echo "ok $name: $n commands"; else failed=1; fi
}

# The usages a page shows: "NAME<tab>file:line<tab>usage" on one line.
usages() {  # page
  awk -v tab="$tab" '
    function flush() { if (usage != "") print command tab where tab usage; usage = "" }
    /^ *```/ { flush(); fenced = !fenced; next }
    fenced { next }
    /^    ksweep [a-z]+( |$)/ {
      flush(); command = $2; where = FILENAME ":" FNR; usage = $0
      sub(/^ +/, "", usage)
      next
    }
    usage != "" && /^     +[^ ]/ { line = $0; sub(/^ +/, "", line); usage = usage " " line; next }
    { flush() }
    END { flush() }
  ' "$1" | sed "s/  */ /g"
}

# The synopsis of "ksweep help NAME", on one line.
printed_usage() {  # command
  "$build/ksweep" help "$1" 2>&1 | awk 'NR == 1 { sub(/^Usage: /, "") } /^$/ { exit } { sub(/^ +/, ""); print }' |
    tr '\n' ' ' | sed 's/  */ /g; s/ $//'
}

for page in "$root/README.md" "$root"/docs/*.md; do
  check_page "$page"
  (cd "$root" && usages "${page#"$root"/}") >>"$work/usages"
done

while IFS="$tab" read -r command where usage; do
  printed=$(printed_usage "$command")
  if [ "$printed" != "$usage" ]; then
    echo "FAIL $where: the usage of ksweep $command"
    echo "  the page shows: $usage"
    echo "  ksweep prints:  $printed"
    failed=1
  fi
done <"$work/usages"
# The commands are the lines of the list after its first blank line that
# begin with a name.
for command in $("$build/ksweep" | awk '!NF { blank++; next } blank == 1 && /^[a-z]/ { print $1 }'); do
  if ! cut -f1 "$work/usages" | grep -qx "$command"; then
    echo "FAIL no page shows the usage of ksweep $command"
    failed=1
  fi
  example=$("$build/ksweep" help "$command" | sed -n '/^Example:$/{n;s/^  //;p;}')
  if [ -n "$example" ] && ! grep -qF -- "$example" "$root/README.md" "$root"/docs/*.md; then
    echo "FAIL the example of ksweep help $command is on no page: $example"
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "ok the usage of every ksweep command, as ksweep prints it"
exit $failed
