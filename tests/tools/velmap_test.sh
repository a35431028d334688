#!/usr/bin/env bash
# velmap's exit statuses and outputs: 0 on success, 1 for a bad map, 2 for
# bad arguments (with the usage text).
#   velmap_test.sh VELMAP
set -uo pipefail
velmap=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

expect() { # STATUS DESCRIPTION COMMAND...
  local want=$1 what=$2
  shift 2
  "$@" >"$work/out" 2>"$work/err"
  local got=$?
  if [ "$got" -ne "$want" ]; then
    echo "FAIL: $what: exit $got, expected $want"; cat "$work/out" "$work/err"
    failures=$((failures + 1))
  fi
}

contains() { # FILE TEXT DESCRIPTION
  if ! grep -qF -- "$2" "$1"; then
    echo "FAIL: $3: no '$2' in"; cat "$1"
    failures=$((failures + 1))
  fi
}

# Bad arguments.
expect 2 "no command" "$velmap"
contains "$work/err" "usage: velmap info FILE [--json]" "usage on no command"
expect 2 "unknown command" "$velmap" frobnicate
expect 2 "info without a file" "$velmap" info
expect 2 "info with two files" "$velmap" info a b
expect 2 "validate without files" "$velmap" validate
expect 2 "generate without --objects" "$velmap" generate "$work/x.velMap"
expect 2 "generate with a bad count" "$velmap" generate --objects 12x "$work/x.velMap"
expect 2 "generate without a file" "$velmap" generate --objects 3
expect 0 "help" "$velmap" --help

# Generate is reproducible and its maps are valid.
expect 0 "generate" "$velmap" generate --objects 40 --waypoints 5 --seed 9 "$work/a.velMap"
expect 0 "generate again" "$velmap" generate --objects 40 --waypoints 5 --seed 9 "$work/b.velMap"
cmp -s "$work/a.velMap" "$work/b.velMap" || { echo "FAIL: the same seed gave different maps"; failures=$((failures + 1)); }
expect 0 "validate a good map" "$velmap" validate "$work/a.velMap"

expect 0 "info" "$velmap" info "$work/a.velMap"
contains "$work/out" "40 objects" "info counts objects"
contains "$work/out" "5 waypoints, 1 paths" "info counts traces"
expect 0 "info --json" "$velmap" info --json "$work/a.velMap"
contains "$work/out" '"paths": [{"nodes": [1, 2, 3, 4, 5]}]' "json paths"
contains "$work/out" '{"number": 5, "position": [' "json waypoints"
contains "$work/out" '"id": 40, "kind": "' "json objects"

# Render: a PNG of the requested size; bad sizes and cameras are argument errors.
expect 0 "render" "$velmap" render "$work/a.velMap" -o "$work/a.png" --size 120x90 --camera 4
if [ "$(head -c 8 "$work/a.png" | od -An -tx1 | tr -d ' \n')" != "89504e470d0a1a0a" ]; then
  echo "FAIL: render did not write a PNG"; failures=$((failures + 1))
fi
# Width and height stand in the header at bytes 17 to 24.
[ "$(od -An -tu1 -j16 -N8 "$work/a.png" | tr -s ' ')" = " 0 0 0 120 0 0 0 90" ] ||
  { echo "FAIL: render wrote the wrong size"; failures=$((failures + 1)); }
expect 2 "render without -o" "$velmap" render "$work/a.velMap"
expect 2 "render with a bad size" "$velmap" render "$work/a.velMap" -o "$work/b.png" --size 12x
expect 2 "render with a bad camera" "$velmap" render "$work/a.velMap" -o "$work/b.png" --camera 2
printf '{"format": "velMap", "version": 1,\n"objects": [}' >"$work/bad.velMap"
expect 1 "render a bad map" "$velmap" render "$work/bad.velMap" -o "$work/b.png"

# A bad map: one line per error, FILE:LINE:COLUMN: message, status 1.
printf '{"format": "velMap", "version": 1,\n"objects": [}' >"$work/bad.velMap"
expect 1 "validate a bad map" "$velmap" validate "$work/a.velMap" "$work/bad.velMap"
contains "$work/out" "$work/bad.velMap:2:13: Invalid value" "validate message"
[ "$(wc -l <"$work/out")" -eq 1 ] || { echo "FAIL: validate printed more than the bad file"; failures=$((failures + 1)); }
expect 1 "validate a missing file" "$velmap" validate "$work/missing.velMap"
cat > "$work/props.velMap" <<'MAP'
{"format": "velMap", "version": 3, "objects": [
{"id": 1, "kind": "Props/Crate", "position": [0, 0, 0], "properties": {"team": ["int", 1], "key": ["string", "gold"]}},
{"id": 2, "kind": "Props/Crate", "position": [0, 0, 0], "properties": {"team": ["int", 2]}}],
"waypoints": [], "paths": []}
MAP
expect 0 "info on a map with properties" "$velmap" info "$work/props.velMap"
contains "$work/out" '2 property names' "info counts property names"
contains "$work/out" '"team": 2 objects' "info counts objects per property name"
echo '{"format": "velProperties", "kinds": {"Props/Crate": {"team": ["string", "red"]}}}' > "$work/defs.json"
expect 1 "validate against definitions" "$velmap" validate --definitions "$work/defs.json" "$work/props.velMap"
contains "$work/out" 'object 1: "team" is declared string for Props/Crate, not int' "validate names the object and the declared type"
echo '{"format": "velProperties", "kinds": {"Props/Crate": {"team": ["int", 0]}}}' > "$work/defs.json"
expect 0 "validate against fitting definitions" "$velmap" validate --definitions "$work/defs.json" "$work/props.velMap"
expect 1 "info on a bad map" "$velmap" info "$work/bad.velMap"
expect 1 "generate into a missing folder" "$velmap" generate --objects 1 "$work/no/such/x.velMap"

# A folder named like a map is refused, never read.
mkdir "$work/folder.velMap"
expect 1 "info on a folder" "$velmap" info "$work/folder.velMap"
contains "$work/err" "is a folder, not a map file" "folder message"

# Format: the writer's own form, in place or into another file, and only
# when the map reads; what opens also saves and reopens the same.
printf '\xEF\xBB\xBF{"version": 1, "format": "velMap", "objects": [\n  {"kind": "Props/Crate", "id": 3,\n"position": [1.50, 2e0, -0.0], "rotation": [0, 0, 0, 2]}]}\n' >"$work/hand.velMap"
expect 0 "format into another file" "$velmap" format "$work/hand.velMap" -o "$work/neat.velMap"
contains "$work/neat.velMap" '{"id": 3, "kind": "Props/Crate", "name": "", "position": [1.5, 2, 0], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1]}' "formatted object"
expect 0 "format in place" "$velmap" format "$work/hand.velMap"
cmp -s "$work/hand.velMap" "$work/neat.velMap" || { echo "FAIL: format in place differs"; failures=$((failures + 1)); }
expect 0 "format again" "$velmap" format "$work/neat.velMap"
cmp -s "$work/hand.velMap" "$work/neat.velMap" || { echo "FAIL: format is not stable"; failures=$((failures + 1)); }
cp "$work/bad.velMap" "$work/bad-copy.velMap"
expect 1 "format a bad map" "$velmap" format "$work/bad.velMap"
cmp -s "$work/bad.velMap" "$work/bad-copy.velMap" || { echo "FAIL: format changed a bad map"; failures=$((failures + 1)); }
expect 2 "format without a file" "$velmap" format
chmod 444 "$work/neat.velMap"
expect 1 "format a read-only map" "$velmap" format "$work/neat.velMap"
contains "$work/err" "is read-only" "read-only message"
expect 0 "format a read-only map with --force" "$velmap" format "$work/neat.velMap" --force

# velmap writes no log file, neither beside itself nor where it runs.
rm -f "$(dirname "$velmap")/appLog.txt"
(cd "$work" && "$velmap" info "$work/bad.velMap" >/dev/null 2>&1)
for log in "$(dirname "$velmap")/appLog.txt" "$work/appLog.txt"; do
  [ ! -e "$log" ] || { echo "FAIL: velmap wrote $log"; failures=$((failures + 1)); }
done

# Diff: 0 equal, 1 different (one line per change), 2 for a bad file.
"$velmap" generate --objects 5 --waypoints 2 --seed 3 "$work/d1.velMap" >/dev/null
sed 's/"name": "\([A-Za-z]*\) 2"/"name": "Renamed"/' "$work/d1.velMap" >"$work/d2.velMap"
expect 0 "diff of a map with itself" "$velmap" diff "$work/d1.velMap" "$work/d1.velMap"
expect 1 "diff of two maps" "$velmap" diff "$work/d1.velMap" "$work/d2.velMap"
contains "$work/out" ' 2" to "Renamed"' "diff names the rename, old and new"
expect 1 "diff --stat" "$velmap" diff --stat "$work/d1.velMap" "$work/d2.velMap"
contains "$work/out" "objects: 0 added, 0 removed, 1 changed" "diff counts"
contains "$work/out" "  of which 1 renamed" "diff counts by what changed"
expect 2 "diff of a bad map" "$velmap" diff "$work/d1.velMap" "$work/bad.velMap"
contains "$work/err" "$work/bad.velMap: line 2, column 13" "diff names the bad place"
expect 2 "diff with one file" "$velmap" diff "$work/d1.velMap"

# Merge: conflicts listed and recorded in the result with ours in the
# fields, exit 1; the commands that read maps say so; --ours and --theirs
# settle them; a bad input writes nothing.
cp "$work/d1.velMap" "$work/ours.velMap"
sed 's/"name": "\([A-Za-z]*\) 2"/"name": "Theirs"/' "$work/d1.velMap" >"$work/theirs.velMap"
cp "$work/d2.velMap" "$work/ours.velMap"
expect 1 "merge with a conflict" "$velmap" merge "$work/d1.velMap" "$work/ours.velMap" "$work/theirs.velMap" -o "$work/merged.velMap"
contains "$work/err" '"Renamed" name: base "' "conflict listed"
contains "$work/err" ', ours "Renamed", theirs "Theirs"' "conflict listed with both sides"
contains "$work/merged.velMap" '"conflicts": [' "the conflict is recorded in the map"
contains "$work/merged.velMap" '"on": "object", "id": ' "the recorded conflict names the object"
expect 0 "info of a conflicted map" "$velmap" info "$work/merged.velMap"
contains "$work/out" "1 unresolved conflict (velmap conflicts" "info counts the conflicts"
expect 1 "validate of a conflicted map" "$velmap" validate "$work/merged.velMap"
contains "$work/out" "merged.velMap: 1 unresolved conflict" "validate refuses the conflicted map"
expect 1 "conflicts of a conflicted map" "$velmap" conflicts "$work/merged.velMap"
contains "$work/out" '  1. object ' "conflicts lists each"
expect 0 "conflicts of a plain map" "$velmap" conflicts "$work/d1.velMap"
expect 1 "diff shows what is left to settle" "$velmap" diff "$work/ours.velMap" "$work/merged.velMap"
contains "$work/out" "1 unresolved conflict:" "diff lists the conflicts"
expect 2 "merge over a conflicted map" "$velmap" merge "$work/d1.velMap" "$work/merged.velMap" "$work/theirs.velMap" -o "$work/again.velMap"
contains "$work/err" "settle them first" "merging over conflicts is refused"
for side in ours theirs; do
  expect 0 "merge --$side" "$velmap" merge --$side "$work/d1.velMap" "$work/ours.velMap" "$work/theirs.velMap" -o "$work/settled-$side.velMap"
  expect 0 "the --$side result is a plain map" "$velmap" validate "$work/settled-$side.velMap"
done
contains "$work/settled-ours.velMap" '"Renamed"' "--ours takes ours"
contains "$work/settled-theirs.velMap" '"Theirs"' "--theirs takes theirs"
cmp -s "$work/settled-ours.velMap" "$work/ours.velMap" || { echo "FAIL: --ours is not ours"; failures=$((failures + 1)); }
cp "$work/ours.velMap" "$work/ours-before.velMap"
expect 2 "merge with a bad map" "$velmap" merge "$work/d1.velMap" "$work/ours.velMap" "$work/bad.velMap"
cmp -s "$work/ours.velMap" "$work/ours-before.velMap" || { echo "FAIL: a failed merge wrote"; failures=$((failures + 1)); }

# Devices and pipes get the map streamed and stay what they are; a folder
# is never replaced.
if [ -w /dev/null ]; then
  expect 0 "format into /dev/null" "$velmap" format "$work/a.velMap" -o /dev/null
  expect 0 "generate into /dev/null" "$velmap" generate --objects 3 /dev/null
  [ -c /dev/null ] || { echo "FAIL: /dev/null is no longer a device"; failures=$((failures + 1)); }
fi
mkfifo "$work/pipe"
cat "$work/pipe" >"$work/piped" &
expect 0 "format into a pipe" "$velmap" format "$work/a.velMap" -o "$work/pipe"
wait
[ -p "$work/pipe" ] || { echo "FAIL: the pipe was replaced"; failures=$((failures + 1)); }
"$velmap" validate "$work/piped" >/dev/null 2>&1 || { echo "FAIL: the piped map is not valid"; failures=$((failures + 1)); }
mkdir -p "$work/folder.velMap/inside"
expect 1 "format into a folder" "$velmap" format "$work/a.velMap" -o "$work/folder.velMap"
contains "$work/err" "is a folder" "a folder is refused by name"
[ -d "$work/folder.velMap/inside" ] || { echo "FAIL: the folder was replaced"; failures=$((failures + 1)); }

# As git's drivers: two branches change different objects of one map (on
# neighbouring lines, which a line merge cannot take) and merge cleanly.
if command -v git >/dev/null; then
  repo="$work/repo"
  mkdir "$repo"
  (
    set -e
    cd "$repo"
    git init -q -b main
    git config user.email t@example.com
    git config user.name Test
    git config merge.velmap.driver "$velmap merge %O %A %B"
    git config diff.velmap.command "$velmap diff"
    echo '*.velMap merge=velmap diff=velmap' >.gitattributes
    cp "$work/d1.velMap" level.velMap
    git add . && git commit -qm base
    git checkout -qb other
    sed -i 's/"name": "\([A-Za-z]*\) 2"/"name": "Second"/' level.velMap
    git commit -qam "rename the second object"
    git checkout -q main
    sed -i 's/"name": "\([A-Za-z]*\) 3"/"name": "Third"/' level.velMap
    git commit -qam "rename the third object"
    git merge -q --no-edit other
    grep -q '"Second"' level.velMap && grep -q '"Third"' level.velMap
    git diff HEAD~1 -- level.velMap | grep -q 'renamed from ".* 2" to "Second"'
    # A real conflict: git stops with the file conflicted; the conflict is
    # in the file and git diff shows it; settled, the commit goes through.
    git checkout -qb left
    sed -i 's/"name": "Ramp 1"/"name": "Left"/' level.velMap
    git commit -qam "left names the fourth"
    git checkout -q main
    sed -i 's/"name": "Ramp 1"/"name": "Right"/' level.velMap
    git commit -qam "main names the fourth"
    if git merge -q --no-edit left; then exit 1; fi
    git status --porcelain | grep -q '^UU level.velMap'
    grep -q '"conflicts": \[' level.velMap
    git diff HEAD -- level.velMap | grep -q '1 unresolved conflict:'
    git show :1:level.velMap >base.tmp && git show :2:level.velMap >ours.tmp && git show :3:level.velMap >theirs.tmp
    "$velmap" merge --theirs base.tmp ours.tmp theirs.tmp -o level.velMap
    rm base.tmp ours.tmp theirs.tmp
    grep -q '"Left"' level.velMap
    git add level.velMap && git commit -qm "merge left, taking theirs"
    "$velmap" validate level.velMap
  ) >"$work/git.log" 2>&1 || { echo "FAIL: git merge with the driver"; cat "$work/git.log"; failures=$((failures + 1)); }
fi

# Scripts without a window: velmap run and export.
examples=$(cd "$(dirname "$0")/../../examples/extensions" && pwd)
"$velmap" generate --objects 5 --waypoints 2 --seed 9 "$work/s.velMap" >/dev/null
cat >"$work/lift.js" <<'JS'
transaction("Lift", () => { for (const o of map.objects) o.position = {x: o.position.x, y: 3, z: o.position.z}; });
map.addObject("Props/Crate", {name: script.args[0]});
print(map.objectCount, script.args.join("+"));
JS
expect 0 "run a script and save" "$velmap" run "$work/lift.js" "$work/s.velMap" -o "$work/lifted.velMap" Boxy -- --two
contains "$work/out" "6 Boxy+--two" "run prints and sees its arguments"
contains "$work/lifted.velMap" '"name": "Boxy"' "run saves what the script made"
expect 0 "a script's map validates" "$velmap" validate "$work/lifted.velMap"
expect 0 "run on a new map" "$velmap" run "$work/lift.js" --new -o "$work/new.velMap" Only
contains "$work/out" "1 Only" "a new map starts empty"
printf 'print("fine")\nmap.object(1).scale = 0\n' >"$work/bad.js"
cp "$work/s.velMap" "$work/kept.velMap"
expect 1 "a script error" "$velmap" run "$work/bad.js" "$work/s.velMap" -o "$work/kept.velMap"
contains "$work/err" "bad.js:2: a scale needs three finite numbers above 0" "the error names file and line"
cmp -s "$work/s.velMap" "$work/kept.velMap" || { echo "FAIL: a failed script wrote its output"; failures=$((failures + 1)); }
expect 1 "a missing script" "$velmap" run "$work/none.js" "$work/s.velMap"
printf '{"format": "velMap", "version": 1, "objects": [' >"$work/broken.velMap"
expect 1 "a broken map" "$velmap" run "$work/lift.js" "$work/broken.velMap"
contains "$work/err" "broken.velMap" "the broken map is named"
expect 2 "run without a map" "$velmap" run "$work/lift.js"
expect 2 "run with an unknown option" "$velmap" run "$work/lift.js" "$work/s.velMap" --frob
expect 0 "export with an extension's format" "$velmap" export --format csv "$work/s.velMap" "$work/s.csv" --extensions "$examples"
contains "$work/s.csv" "id,kind,name,x,y,z,yaw,pitch,roll" "the CSV's header"
[ "$(wc -l <"$work/s.csv")" -eq 6 ] || { echo "FAIL: the CSV has a line per object"; failures=$((failures + 1)); }
expect 2 "export in an unknown format" "$velmap" export --format nope "$work/s.velMap" "$work/s.txt" --extensions "$examples"
contains "$work/err" 'no map format "nope"' "the unknown format is named"
contains "$work/err" "there are: csv" "the known formats are listed"
expect 2 "export without OUT" "$velmap" export --format csv "$work/s.velMap"

[ "$failures" -eq 0 ] && echo "velmap: all checks passed"
exit $((failures > 0))
