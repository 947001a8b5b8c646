#!/bin/bash
# The first-answer benchmark on Lazarus code: agree on twelve units of eight
# Lazarus packages, with the packages' unit and include folders and the
# runtime-library folders of the Free Pascal sources on both tools' paths
# (ours through --path, as the window's runtime-library setting gives them;
# the peer through PEER_UNITPATH and PEER_INCPATH).
#   lazarus_set.sh [AGREE OPTIONS...]      e.g. --max 20 --csv /tmp/set.csv
# PEERS (default /tmp/inkweaver-peers) holds the unpacked corpus.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
P=${PEERS:-/tmp/inkweaver-peers}
L=$(echo "$P"/corpus/usr/lib/lazarus/*)
F=$(echo "$P"/corpus/usr/share/fpcsrc/*)
[ -d "$L/lcl" ] && [ -d "$F/rtl" ] || { echo "corpus not found under $P" >&2; exit 2; }

units=(lcl/buttons.pp lcl/extctrls.pp
       components/lazutils/laz2_xmlread.pas components/lazutils/laz2_dom.pas
       components/synedit/synedit.pp components/synedit/synedittextbuffer.pp
       components/ideintf/propedits.pp components/ideintf/componenteditors.pas
       components/codetools/codetree.pas components/codetools/linkscanner.pas
       components/lazcontrols/treefilteredit.pas components/buildintf/projectintf.pas)
unitDirs=(lcl lcl/widgetset lcl/forms lcl/nonwin32 components/lazutils components/synedit
          components/ideintf components/buildintf components/codetools components/lazcontrols)
incDirs=(lcl/include components/lazutils components/synedit components/codetools)
# The runtime library of this system (x86_64 Linux) and the packages the units use.
# Units are found in sub-folders too; include files only in the folders named,
# hence the include folders (rtl/linux/x86_64, rtl/objpas/sysutils, ...).
rtlDirs=(rtl/linux rtl/unix rtl/objpas rtl/inc rtl/x86_64
         rtl/linux/x86_64 rtl/objpas/sysutils rtl/objpas/classes
         packages/rtl-objpas/src packages/fcl-base/src packages/fcl-process/src packages/fcl-process/src/unix
         packages/fcl-xml/src packages/fcl-json/src packages/paszlib/src packages/fcl-image/src
         packages/rtl-extra/src packages/fcl-res/src packages/rtl-generics/src)

join() { local IFS=';'; echo "$*"; }
unitPath=(); for d in "${unitDirs[@]}"; do unitPath+=("$L/$d"); done
incPath=(); for d in "${incDirs[@]}"; do incPath+=("$L/$d"); done
rtlPath=(); for d in "${rtlDirs[@]}"; do rtlPath+=("$F/$d"); done
export PEER_UNITPATH=$(join "${unitPath[@]}") PEER_INCPATH=$(join "${incPath[@]}") PEER_TEMPLATE_DIR=$L
rtlArgs=(); for d in "${unitPath[@]}" "${incPath[@]}" "${rtlPath[@]}"; do rtlArgs+=(--rtl "$d"); done
files=(); for u in "${units[@]}"; do files+=("$L/$u"); done
exec python3 "$here/agree" "${rtlArgs[@]}" "$@" "${files[@]}"
