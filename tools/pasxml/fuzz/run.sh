#!/usr/bin/env bash
# Runs a fuzz target (TARGET, default fuzz_parse_text; see build.sh) for SECONDS
# (default 600) on its corpus, seeded with small files of LISTFILE when given.
# usage: [TARGET=fuzz_used_unit] [JOBS=N] run.sh [SECONDS] [LISTFILE]
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
out="$root/build-fuzz"
target=${TARGET:-fuzz_parse_text}
secs=${1:-600}
corpus=corpus
[ "$target" = fuzz_parse_text ] || corpus=corpus-$target
mkdir -p "$out/$corpus" "$out/seeds"
if [ -n "${2:-}" ]; then
  # A few hundred small real files as seeds.
  while read -r f; do
    s=$(stat -c %s "$f" 2>/dev/null || echo 999999)
    [ "$s" -lt 20000 ] && cp "$f" "$out/seeds/$(echo "$f" | md5sum | cut -c1-16).pas"
  done < <(shuf -n 600 --random-source=<(yes) "$2")
fi
cd "$out"
# The parse may nest as deep as its limit allows: a parser stack's room.
ulimit -s 1048576 2>/dev/null || true
jobs=()
[ -n "${JOBS:-}" ] && jobs=(-jobs="$JOBS" -workers="$JOBS")
ASAN_OPTIONS=detect_leaks=1 ./"$target" -max_total_time="$secs" -timeout=10 -rss_limit_mb=4096 \
  -max_len=65536 -print_final_stats=1 "${jobs[@]}" "$corpus" seeds
