#!/usr/bin/env bash
# cmake --install puts the programs, their libraries and the desktop files
# under a prefix, and the installed programs run from there.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/MapEditor bin/velmap lib/libVelmorGame.so lib/libzep.so \
         share/applications/velmor-mapeditor.desktop share/mime/packages/velmor-velmap.xml \
         share/icons/hicolor/scalable/apps/velmor-mapeditor.svg \
         share/icons/hicolor/scalable/mimetypes/application-x-velmap.svg; do
  [ -e "$prefix/$f" ] || { echo "FAIL: $f was not installed"; exit 1; }
done
grep -q '^MimeType=application/x-velmap;$' "$prefix/share/applications/velmor-mapeditor.desktop"
grep -q '<glob pattern="\*.velMap"/>' "$prefix/share/mime/packages/velmor-velmap.xml"
# The installed tool finds its libraries beside it, not in the build.
"$prefix/bin/velmap" generate --objects 3 "$prefix/probe.velMap"
"$prefix/bin/velmap" validate "$prefix/probe.velMap"
echo "install: all checks passed"
