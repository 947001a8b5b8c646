#!/usr/bin/env bash
# Builds a libFuzzer target with clang (ASan + UBSan) into build-fuzz/ at the
# repository root. Not part of CI: see README.md here.
#   build.sh                  fuzz_parse_text: the parse entry point
#   TARGET=fuzz_used_unit build.sh   a used unit as the completion engine reads it
#   TARGET=fuzz_condition build.sh   the condition of {$IF} on any text
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
out="$root/build-fuzz"
mkdir -p "$out"
CXX=${CXX:-clang++-14}
target=${TARGET:-fuzz_parse_text}
sources=("$root"/src/pascal/*.cpp "$root/src/platform/TextFile.cpp" "$root/src/platform/RegularFile.cpp"
         "$root/src/platform/FileReplace.cpp")
case $target in
  fuzz_parse_text | fuzz_condition) ;;
  fuzz_used_unit) sources+=("$root"/src/completion/*.cpp "$root/src/platform/Paths.cpp") ;;
  *) echo "unknown target $target" >&2; exit 2 ;;
esac
$CXX -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -fsanitize-ignorelist="$(dirname "$0")/ignorelist.txt" \
  -I"$root/src" "${sources[@]}" "$(dirname "$0")/$target.cpp" -o "$out/${OUTNAME:-$target}" -lpugixml -lpthread
echo "$out/${OUTNAME:-$target}"
