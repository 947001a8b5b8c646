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

units=(lcl/buttons.pp lcl/extctrls.pp
       components/lazutils/laz2_xmlread.pas components/lazutils/laz2_dom.pas
       components/synedit/synedit.pp components/synedit/synedittextbuffer.pp
       components/ideintf/propedits.pp components/ideintf/componenteditors.pas
       components/codetools/codetree.pas components/codetools/linkscanner.pas
       components/lazcontrols/treefilteredit.pas components/buildintf/projectintf.pas)
unitDirs=(lcl lcl/widgetset lcl/forms lcl/nonwin32 components/lazutils components/synedit
          components/ideintf components/buildintf components/codetools components/lazcontrols)
incDirs=(lcl/include components/lazutils components/synedit components/codetools)
source "$here/lazarus_paths.sh"
files=(); for u in "${units[@]}"; do files+=("$L/$u"); done
exec python3 "$here/agree" "${rtlArgs[@]}" "$@" "${files[@]}"
