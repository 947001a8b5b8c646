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

units=(packager/packagedefs.pas packager/packagesystem.pas ide/project.pp ide/compileroptions.pp
       lcl/grids.pas lcl/comctrls.pp components/codetools/codetoolmanager.pas
       components/ideintf/objectinspector.pp components/synedit/synedithighlighter.pp
       components/tachart/tagraph.pas)
unitDirs=(ide ide/frames packager packager/frames packager/registration designer debugger debugger/frames
          converter lcl lcl/widgetset lcl/forms lcl/nonwin32 components/lazutils components/synedit
          components/ideintf components/buildintf components/codetools components/lazcontrols
          components/debuggerintf components/lazdebuggergdbmi components/tachart)
incDirs=(ide/include ide/include/linux lcl/include components/lazutils components/synedit components/codetools)
source "$here/lazarus_paths.sh"
files=(); for u in "${units[@]}"; do files+=("$L/$u"); done
peer=${PEER_RUN:-}
for p in "$here/../../../shared" "$here/../../../../shared"; do  # beside the checkout, or beside its worktrees
  [ -n "$peer" ] || [ ! -f "$p/bench/completion-peer/run.sh" ] || peer=$p/bench/completion-peer/run.sh
done
exec python3 "$here/first_answer" --peer "$peer" "${rtlArgs[@]}" "$@" "${files[@]}"
