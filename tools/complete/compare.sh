#!/bin/bash
# Times the complete tool against the completion peer of ../shared/bench/completion-peer
# on one unit, alternating the two programs, cold and warm, and prints the best of ROUNDS:
# the first list after opening the unit and the mean of the later lists (REPEAT passes).
#   compare.sh ROUNDS REPEAT FILE LINE:COL [LINE:COL ...]
# Our search path is FILE's folder, then OURS_PATH (";"-separated, as --path takes it; give
# the peer the same folders through PEER_UNITPATH/PEER_INCPATH); our cache lives in a
# temporary folder (removed for a cold run); the peer's cold run forgets its scan of the
# runtime-library sources.
# The peer's first list is its start-up ("init") plus its first answer.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
tool=${COMPLETE:-$root/build/tools/complete/complete}
peer=${PEER_RUN:-}
for p in "$root/../shared" "$root/../../shared"; do  # beside the checkout, or beside its worktrees
  [ -n "$peer" ] || [ ! -f "$p/bench/completion-peer/run.sh" ] || peer=$p/bench/completion-peer/run.sh
done
[ -n "$peer" ] || { echo "completion peer not found: set PEER_RUN" >&2; exit 2; }
[ -x "$tool" ] || { echo "build Release first: $tool" >&2; exit 2; }
[ $# -ge 4 ] || { echo "usage: compare.sh ROUNDS REPEAT FILE LINE:COL ..." >&2; exit 2; }
rounds=$1 repeat=$2 file=$(realpath "$3"); shift 3
peerQueries=(); for q in "$@"; do peerQueries+=("I:${q#*:}:${q%%:*}"); done
cache=$(mktemp -d); trap 'rm -rf "$cache"' EXIT

# "first later items" of one run of ours / of the peer.
ours() { "$tool" --path "$(dirname "$file")${OURS_PATH:+;$OURS_PATH}" --cache "$cache" --repeat "$repeat" "$file" "$@" |
  awk '{split($3,i,"=");split($4,t,"="); if(NR==1){f=t[2];n=i[2]} else {s+=t[2];c++}}
       END{printf "%.2f %.3f %d\n", f, (c?s/c:0), n}'; }
theirs() { bash "$peer" $1 "$file" "$repeat" "${peerQueries[@]}" |
  awk '/^init/{init=$(NF-1)} /^pass/{for(k=1;k<=NF;k++){if($k ~ /^items=/){split($k,i,"=")}} ms=$(NF-1);
       if(!seen){f=init+ms;n=i[2];seen=1} else {s+=ms;c++}}
       END{printf "%.2f %.3f %d\n", f, (c?s/c:0), n}'; }

best() { sort -n -k"$1" | head -1 | cut -d' ' -f"$1"; }
declare -A runs
for ((r = 0; r < rounds; r++)); do
  rm -rf "$cache"/*; runs[ours_cold]+="$(ours "$@")"$'\n'
  runs[peer_cold]+="$(theirs --cold)"$'\n'
  runs[ours_warm]+="$(ours "$@")"$'\n'
  runs[peer_warm]+="$(theirs "")"$'\n'
done
printf "%-6s %-5s %12s %12s %10s\n" who cache first_ms later_ms items_1st
for k in ours_cold peer_cold ours_warm peer_warm; do
  first=$(printf "%s" "${runs[$k]}" | best 1); later=$(printf "%s" "${runs[$k]}" | best 2)
  items=$(printf "%s" "${runs[$k]}" | head -1 | cut -d' ' -f3)
  printf "%-6s %-5s %12s %12s %10s\n" "${k%_*}" "${k#*_}" "$first" "$later" "$items"
done
