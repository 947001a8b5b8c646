#!/bin/bash
# Completion agreement on ten units of Free Pascal packages (configuration
# files, applications, the XML tree and reader, JSON, data sets, images, web
# requests, the registry, containers): agree on each, with the runtime
# library's folders and the packages' source folders on our search path; the
# peer reads the same Free Pascal sources.
#   fpc_set.sh [AGREE OPTIONS...]      e.g. --max 20 --csv /tmp/fpc.csv
# PEERS (default /tmp/inkweaver-peers) holds the unpacked corpus.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
units=(packages/fcl-base/src/inifiles.pp packages/fcl-base/src/custapp.pp packages/fcl-xml/src/dom.pp
       packages/fcl-json/src/jsonparser.pp packages/fcl-db/src/dbase/dbf.pas packages/fcl-image/src/fpimage.pp
       packages/fcl-xml/src/xmlread.pp packages/fcl-web/src/base/httpdefs.pp
       packages/fcl-registry/src/registry.pp packages/fcl-base/src/contnrs.pp)
unitDirs=() incDirs=()
source "$here/lazarus_paths.sh"
extra=(packages/fcl-db/src/base packages/fcl-db/src/dbase packages/fcl-web/src/base packages/fcl-registry/src
       packages/fcl-net/src packages/fcl-passrc/src packages/hash/src)
for d in "${extra[@]}"; do rtlArgs+=(--rtl "$F/$d"); done
files=(); for u in "${units[@]}"; do files+=("$F/$u"); done
exec python3 "$here/agree" "${rtlArgs[@]}" "$@" "${files[@]}"
