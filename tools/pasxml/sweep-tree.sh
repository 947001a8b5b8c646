#!/usr/bin/env bash
# Parses every unit of a source tree with pasxml, include folders on its --path, and
# prints how many units are accepted and rejected, then the rejected ones grouped by
# the cause of their first error (the message without its place).
#
# usage: sweep-tree.sh lazarus LAZARUS_DIR      units under lcl, components, ide, packager
#        sweep-tree.sh rtl FPC_SOURCE_DIR       units under rtl/inc, rtl/objpas, rtl/unix, rtl/linux
#        sweep-tree.sh packages FPC_SOURCE_DIR  units under packages (2,706 in 3.2.2), mode fpc
#        sweep-tree.sh list LISTFILE [DIR;DIR...]  the files of LISTFILE (one a line)
# Environment: PASXML (default build/tools/pasxml/pasxml, a Release build), JOBS (default 4),
#   NOPATH=1 to leave --path and --mode off (for a pasxml without them), KEEP=DIR to keep the
#   lists and each unit's first error there, MODE to give the mode of units without {$mode}
#   (the runtime library's default: fpc, its compiler's own; otherwise the other dialect's), DEFINE the
#   platform define (default LINUX: the lists are this system's units), XMLDIR=DIR to keep the
#   XML of every accepted unit there (ID.xml, with index.tsv naming each ID's file), to compare
#   two builds' trees.
#
# The Lazarus list leaves out examples, tests and the folders of other platforms and widget
# sets (a path element such as win32, cocoa, qt5, gtk3, customdrawn, android, bsd); its path
# is lcl/include, then every other folder of the kept part of the tree that holds .inc files.
# The runtime library's path is the folders a Linux x86-64 build reads its includes from. The
# packages' list leaves out examples and tests; their path is every folder of packages that
# holds .inc files (other platforms' left out), then the runtime library's.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
PASXML=${PASXML:-$root/build/tools/pasxml/pasxml}
JOBS=${JOBS:-4}
work=${KEEP:-$(mktemp -d)}
mkdir -p "$work"

other_platforms='/(examples?|tests?|win|win32|win64|wince|windows|cocoa|carbon|darwin|macos|qt|qt5|qt6|gtk|gtk3|fpgui|customdrawn|mui|android|amiga|morphos|aros|haiku|os2|freebsd|bsd)/'

case ${1:-} in
  lazarus)
    [ $# -eq 2 ] || { echo "usage: $0 lazarus LAZARUS_DIR" >&2; exit 2; }
    dir=$(cd "$2" && pwd)
    (cd "$dir" && find lcl components ide packager -type f \( -name '*.pas' -o -name '*.pp' \)) \
      | grep -viE "$other_platforms" | LC_ALL=C sort | sed "s|^|$dir/|" > "$work/list.txt"
    incs=$( (echo "$dir/lcl/include"
             cd "$dir" && find lcl components ide packager -type f -name '*.inc' -printf '/%h/\n' \
               | grep -viE "$other_platforms" | sed 's|^/||; s|/$||' | LC_ALL=C sort -u \
               | grep -vx 'lcl/include' | sed "s|^|$dir/|") | paste -sd ';')
    list=$work/list.txt ;;
  rtl|packages)
    [ $# -eq 2 ] || { echo "usage: $0 $1 FPC_SOURCE_DIR" >&2; exit 2; }
    dir=$(cd "$2" && pwd)
    rtlincs=$(for d in rtl/linux rtl/linux/x86_64 rtl/unix rtl/x86_64 rtl/inc rtl/objpas \
                       rtl/objpas/sysutils rtl/objpas/classes rtl/objpas/fgl; do
                [ -d "$dir/$d" ] && echo "$dir/$d"; done | paste -sd ';')
    if [ "$1" = rtl ]; then
      (cd "$dir" && find rtl/inc rtl/objpas rtl/unix rtl/linux -type f \( -name '*.pas' -o -name '*.pp' \)) \
        | grep -vE '^rtl/linux/[^/]+/' | LC_ALL=C sort | sed "s|^|$dir/|" > "$work/list.txt"
      incs=$rtlincs
    else
      (cd "$dir" && find packages -type f \( -name '*.pas' -o -name '*.pp' \)) \
        | grep -viE '/(examples?|tests?)/' | LC_ALL=C sort | sed "s|^|$dir/|" > "$work/list.txt"
      incs=$( (cd "$dir" && find packages -type f -name '*.inc' -printf '/%h/\n' \
                 | grep -viE "$other_platforms" | sed 's|^/||; s|/$||' | LC_ALL=C sort -u \
                 | sed "s|^|$dir/|"; echo "$rtlincs" | tr ';' '\n') | paste -sd ';')
    fi
    list=$work/list.txt; MODE=${MODE:-fpc} ;;
  list)
    [ $# -ge 2 ] && [ $# -le 3 ] || { echo "usage: $0 list LISTFILE [DIR;DIR...]" >&2; exit 2; }
    list=$2; incs=${3:-} ;;
  *)
    sed -n '2,21p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
esac

[ -x "$PASXML" ] || { echo "no pasxml at $PASXML (build Release into build/)" >&2; exit 2; }
export PASXML OUT="$work/out" INCS="$incs" NOPATH=${NOPATH:-} MODE=${MODE:-} DEFINE=${DEFINE-LINUX} \
  XMLDIR=${XMLDIR:-}
mkdir -p "$OUT"
[ -n "$XMLDIR" ] && mkdir -p "$XMLDIR" && : > "$XMLDIR/index.tsv"
one() {
  f=$1; id=$(printf '%s' "$f" | md5sum | cut -c1-16)
  opts=()
  [ -z "$NOPATH" ] && [ -n "$INCS" ] && opts+=(--path "$INCS")
  [ -z "$NOPATH" ] && [ -n "$MODE" ] && opts+=(--mode "$MODE")
  xml=/dev/null
  [ -n "$XMLDIR" ] && xml="$XMLDIR/$id.xml"
  timeout 120 "$PASXML" "${opts[@]}" "$f" ${DEFINE:+"$DEFINE"} > "$xml" 2> "$OUT/$id.err"; rc=$?
  if [ $rc -eq 0 ]; then
    echo "ok	$f"; rm -f "$OUT/$id.err"
    [ -n "$XMLDIR" ] && printf '%s\t%s\n' "$id" "$f" >> "$XMLDIR/index.tsv"
    return
  fi
  [ -n "$XMLDIR" ] && rm -f "$xml"
  # The first line that is not a warning; without the file name and place in front.
  msg=$(grep -v '): warning: ' "$OUT/$id.err" | head -1)
  [ $rc -eq 124 ] && msg="timeout"
  [ -z "$msg" ] && msg="exit code $rc"
  printf 'fail\t%s\t%s\n' "$f" "$msg"
}
export -f one
xargs -d '\n' -P "$JOBS" -I{} bash -c 'one "$@"' _ {} < "$list" | LC_ALL=C sort -k2 > "$work/results.tsv"

total=$(wc -l < "$work/results.tsv")
fails=$(grep -c '^fail' "$work/results.tsv")
awk -v t="$total" -v f="$fails" 'BEGIN {
  printf "units %d  accepted %d  rejected %d  (%.2f %% accepted)\n", t, t - f, f, t ? 100 * (t - f) / t : 0 }'
[ -n "$incs" ] && [ -z "$NOPATH" ] && echo "path: $(echo "$incs" | tr ';' '\n' | wc -l) folders${MODE:+, mode $MODE}${DEFINE:+, define $DEFINE}"
[ "$fails" -eq 0 ] && exit 0
echo "rejected, by cause:"
# Cause: the message after "FILE(LINE,COL): ", with the place inside an included file
# (" in FILE(LINE,COL)") cut off.
grep '^fail' "$work/results.tsv" | awk -F'\t' '{
    m = $3; sub(/^.*\([0-9]+,[0-9]+\): /, "", m); sub(/ in [^ ]+\([0-9]+,[0-9]+\)$/, "", m)
    cause[NR] = m; line[NR] = index($3, $2) == 1 ? $3 : $2 ": " $3; n[m]++ }
  END { for (i = 1; i <= NR; i++) printf "%06d\t%s\t%s\n", n[cause[i]], cause[i], line[i] }' \
  | LC_ALL=C sort -t$'\t' -k1,1r -k2,2 -k3,3 \
  | awk -F'\t' '$2 != last { printf "%4d  %s\n", $1, $2; last = $2 } { print "      " $3 }'
echo "details: $work/results.tsv"
