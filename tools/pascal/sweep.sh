#!/usr/bin/env bash
# Corpus sweep under the sanitizers: lexes or parses every file of the real-world corpus
# (set up by ../shared/bench/parser-peers/setup.sh; not part of the repository).
#   tools/pascal/sweep.sh [lex|parse] [LISTFILE] [-v]
# "failed" counts files that do not reach the end (lex) or that get an error message
# (parse); crashes and hangs show as sanitizer reports or a missing summary line.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
mode=${1:-lex}
list=${2:-${PEERS:-/tmp/inkweaver-peers}/lists/all.txt}
cmake --build "$root/build-test" --target pascal_sweep --parallel "${JOBS:-3}" >/dev/null
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
exec "$root/build-test/tools/pascal/pascal_sweep" "$mode" "$list" "${3:-}"
