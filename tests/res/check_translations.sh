#!/bin/sh
# Fails when a text of the editor has no translation: lupdate brings a copy
# of each .ts file in step with the sources, and no message of the copy may
# be left unfinished.
#   check_translations.sh SOURCE_ROOT LUPDATE
root=$1
lupdate=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for ts in "$root"/res/translations/*.ts; do
    copy="$work/$(basename "$ts")"
    cp "$ts" "$copy"
    (cd "$root" && "$lupdate" app frame panes -ts "$copy" -no-obsolete -locations none) > "$work/lupdate.txt" 2>&1 ||
        { cat "$work/lupdate.txt"; exit 1; }
    unfinished=$(grep -c 'type="unfinished"' "$copy")
    if [ "$unfinished" -ne 0 ]; then
        echo "$(basename "$ts"): $unfinished texts without a translation:"
        grep -B2 'type="unfinished"' "$copy" | grep '<source>' | sed 's/ *<source>/  /; s/<\/source>//'
        status=1
    fi
done
exit $status
