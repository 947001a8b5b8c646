#!/usr/bin/env bash
# Runs the fuzz target for SECONDS (default 600) on a corpus seeded from the
# repository's Pascal test inputs and, when given, a list of Pascal files.
# usage: run.sh [SECONDS] [LISTFILE]
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
out="$root/build-fuzz"
secs=${1:-600}
mkdir -p "$out/corpus" "$out/seeds"
if [ -n "${2:-}" ]; then
  # A few hundred small real files as seeds.
  while read -r f; do
    s=$(stat -c %s "$f" 2>/dev/null || echo 999999)
    [ "$s" -lt 20000 ] && cp "$f" "$out/seeds/$(echo "$f" | md5sum | cut -c1-16).pas"
  done < <(shuf -n 600 --random-source=<(yes) "$2")
fi
cd "$out"
ASAN_OPTIONS=detect_leaks=1 ./fuzz_parse_text -max_total_time="$secs" -timeout=10 -rss_limit_mb=4096 \
  -max_len=65536 -print_final_stats=1 corpus seeds
