#!/usr/bin/env bash
# Takes a picture of the editor with a generated map open, on a virtual X
# server, for the README.
#   tools/screenshot.sh [BUILD_DIR] [OUT.png]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/release}
out=${2:-$here/docs/editor.png}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
"$build/bin/velmap" generate --objects 400 --waypoints 8 --seed 3 "$work/Demo.velMap"
# A home of its own: the picture shows the first-start layout, and the
# user's settings stay untouched.
HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
  xvfb-run -a -s "-screen 0 1280x900x24" "$build/bin/MapEditor" "$work/Demo.velMap" --screenshot "$out"
echo "wrote $out"
