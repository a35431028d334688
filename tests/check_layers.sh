#!/bin/sh
# Fails when a folder includes a layer above it. Each layer may include
# itself and the layers listed after it.
root=${1:-.}
status=0
check() {
    layer=$1; shift
    allowed="$*"
    [ -d "$root/$layer" ] || return 0
    bad=$(grep -rhoE '#include "[a-z]+/' "$root/$layer" 2>/dev/null | sed 's/#include "//; s|/||' | sort -u |
        while read -r used; do
            case " $layer $allowed " in *" $used "*) ;; *) echo "$used" ;; esac
        done)
    if [ -n "$bad" ]; then
        echo "$layer/ includes layers above it: $bad"
        status=1
    fi
}
check foundation
check platform
check engine foundation platform
check game engine foundation platform
check script engine foundation platform
check tools script game engine foundation platform
check app script engine foundation platform res
check frame app script engine foundation platform res
check panes frame app script engine foundation platform res
# The composition root: main puts every layer together.
check editor panes frame app script engine foundation platform res
# The frame and the panes get what they need handed in (EditorContext, the
# document): never the application object or its main window.
for layer in frame panes; do
    [ -d "$root/$layer" ] || continue
    global=$(grep -rlE 'theApp|GetMainWnd\(|app/MapEditorApp\.h' "$root/$layer" 2>/dev/null)
    if [ -n "$global" ]; then
        echo "$layer/ reaches for the application object: $global"
        status=1
    fi
done
exit $status
