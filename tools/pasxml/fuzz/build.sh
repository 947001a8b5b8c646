#!/usr/bin/env bash
# Builds the libFuzzer target for ParseTextToXml with clang (ASan + UBSan) into
# build-fuzz/ at the repository root. Not part of CI: see README.md here.
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
out="$root/build-fuzz"
mkdir -p "$out"
CXX=${CXX:-clang++-14}
$CXX -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/src" "$root"/src/pascal/*.cpp "$root/src/platform/TextFile.cpp" "$root/src/platform/RegularFile.cpp" "$root/src/platform/FileReplace.cpp" \
  "$(dirname "$0")/fuzz_parse_text.cpp" -o "$out/${OUTNAME:-fuzz_parse_text}" -lpugixml -lpthread
echo "$out/${OUTNAME:-fuzz_parse_text}"
