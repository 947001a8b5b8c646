#!/usr/bin/env bash
# Builds the lexer/grammar fuzz target with clang's libFuzzer and runs it.
#   tools/pascal/fuzz.sh [SECONDS] [CORPUS_DIR...]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${FUZZ_OUT:-/tmp/inkweaver-pascal-fuzz}
mkdir -p "$out/corpus"
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -I"$root/src" \
  "$root/tools/pascal/fuzz_parser.cpp" "$root"/src/pascal/*.cpp "$root/src/platform/TextFile.cpp" "$root/src/platform/RegularFile.cpp" "$root/src/platform/FileReplace.cpp" \
  -o "$out/fuzz_parser" -lpthread
seconds=${1:-60}
shift || true
exec "$out/fuzz_parser" -max_total_time="$seconds" -timeout=10 -max_len=4096 "$out/corpus" "$@"
