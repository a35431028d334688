#!/usr/bin/env bash
# Takes pictures of the editor with a generated map open, on a virtual X
# server, for the README: the whole editor, each of the three tabbed panes
# in front, and the History and Layers panes. The kinds' pictures are drawn by the first
# start into a cache the later ones share, so every picture shows them.
#   tools/screenshot.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/release}
out=${2:-$here/docs}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
mkdir -p "$out"
"$build/bin/velmap" generate --objects 400 --waypoints 8 --seed 3 "$work/Demo.velMap"
shoot() { # PICTURE [PANE]
  # A home of its own: the pictures show the first-start layout, and the
  # user's settings stay untouched.
  local pane=()
  [ -n "${2:-}" ] && pane=(--show-pane "$2")
  HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime" \
    xvfb-run -a -s "-screen 0 1280x900x24" "$build/bin/MapEditor" "$work/Demo.velMap" \
    --screenshot "$out/$1" "${pane[@]}"
  echo "wrote $out/$1"
}
shoot editor.png # draws the previews into the shared cache
shoot editor.png
shoot class-view.png class-view
shoot file-view.png file-view
shoot trace-view.png trace-view
shoot history.png history
shoot layers.png layers
