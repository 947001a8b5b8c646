#!/bin/bash
# The first-answer benchmark on Lazarus package units, cold and warm, against
# the completion peer (first_answer): ten units of the IDE, the packager, the
# component library and four component packages, with the packages' unit and
# include folders and the runtime-library folders of the Free Pascal sources on
# both tools' paths (ours through --path, the peer through PEER_UNITPATH and
# PEER_INCPATH).
#   lazarus_first.sh [FIRST_ANSWER OPTIONS...]      e.g. --rounds 5
# PEERS (default /tmp/inkweaver-peers) holds the unpacked corpus.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
P=${PEERS:-/tmp/inkweaver-peers}
L=$(echo "$P"/corpus/usr/lib/lazarus/*)
F=$(echo "$P"/corpus/usr/share/fpcsrc/*)
[ -d "$L/lcl" ] && [ -d "$F/rtl" ] || { echo "corpus not found under $P" >&2; exit 2; }

units=(packager/packagedefs.pas packager/packagesystem.pas ide/project.pp ide/compileroptions.pp
       lcl/grids.pas lcl/comctrls.pp components/codetools/codetoolmanager.pas
       components/ideintf/objectinspector.pp components/synedit/synedithighlighter.pp
       components/tachart/tagraph.pas)
unitDirs=(ide ide/frames packager packager/frames packager/registration designer debugger debugger/frames
          converter lcl lcl/widgetset lcl/forms lcl/nonwin32 components/lazutils components/synedit
          components/ideintf components/buildintf components/codetools components/lazcontrols
          components/debuggerintf components/lazdebuggergdbmi components/tachart)
incDirs=(ide/include ide/include/linux lcl/include components/lazutils components/synedit components/codetools)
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
peer=${PEER_RUN:-}
for p in "$here/../../../shared" "$here/../../../../shared"; do  # beside the checkout, or beside its worktrees
  [ -n "$peer" ] || [ ! -f "$p/bench/completion-peer/run.sh" ] || peer=$p/bench/completion-peer/run.sh
done
exec python3 "$here/first_answer" --peer "$peer" "${rtlArgs[@]}" "$@" "${files[@]}"
