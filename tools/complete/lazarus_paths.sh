# The folders both tools get for Lazarus package units: sourced by the
# benchmark scripts beside it after they set unitDirs and incDirs (folders
# under the Lazarus root). Sets L and F (the Lazarus and Free Pascal roots of
# the corpus under PEERS, default /tmp/inkweaver-peers), exports the peer's
# PEER_UNITPATH, PEER_INCPATH and PEER_TEMPLATE_DIR, and sets rtlArgs: a
# --rtl option per folder for our search path (the packages' unit and include
# folders, then the runtime library's).
P=${PEERS:-/tmp/inkweaver-peers}
L=$(echo "$P"/corpus/usr/lib/lazarus/*)
F=$(echo "$P"/corpus/usr/share/fpcsrc/*)
[ -d "$L/lcl" ] && [ -d "$F/rtl" ] || { echo "corpus not found under $P" >&2; exit 2; }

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
