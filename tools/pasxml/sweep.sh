#!/usr/bin/env bash
# Runs every file of a list through pasxml built with the sanitizers and checks
# each result: no crash, no sanitizer report, no hang, and every successful parse
# gives XML that pugixml loads. Not part of CI. A file may take 120 s: a sanitizer
# build is some 15 times slower, and the largest corpus file (5.7 MB) takes 31 s.
# usage: sweep.sh LISTFILE [BUILD_DIR] [JOBS]   (BUILD_DIR: a sanitizer build, default build-test)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
list=$1
build=${2:-$root/build-test}
jobs=${3:-4}
out=$(mktemp -d)
export PASXML="$build/tools/pasxml/pasxml" CHECK="$build/tools/pasxml/pasxml_xmlcheck" OUT="$out"
export ASAN_OPTIONS="detect_leaks=1:exitcode=86" UBSAN_OPTIONS="halt_on_error=1:exitcode=87:print_stacktrace=1"
one() {
  f=$1; id=$(echo "$f" | md5sum | cut -c1-16)
  timeout 120 "$PASXML" "$f" > "$OUT/$id.xml" 2> "$OUT/$id.err"; rc=$?
  case $rc in
    0) if "$CHECK" "$OUT/$id.xml" > /dev/null; then echo "ok $f"; else echo "BADXML $f"; fi ;;
    1) if grep -q "Sanitizer\|runtime error" "$OUT/$id.err"; then echo "CRASH $f"; else echo "fail $f"; fi ;;
    124) echo "HANG $f" ;;
    *) echo "CRASH($rc) $f" ;;
  esac
  case $rc in 0|1) rm -f "$OUT/$id.xml" "$OUT/$id.err" ;; esac
}
export -f one
xargs -d '\n' -P "$jobs" -I{} bash -c 'one "$@"' _ {} < "$list" > "$out/results.txt"
cut -d' ' -f1 "$out/results.txt" | sort | uniq -c
grep -v '^ok \|^fail ' "$out/results.txt" | head -50
echo "details: $out"
