#!/usr/bin/env bash
# Runs the map reader fuzzer for a bounded time over the seed maps.
#   run_fuzz.sh FUZZER SECONDS
set -euo pipefail
fuzzer=$1
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here"/corpus/* "$work"/
# Crash reproducers go to the work folder too, and are printed on failure.
set +e
"$fuzzer" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 -dict="$here/velmap.dict" \
  -artifact_prefix="$work/" -print_final_stats=1 "$work" 2>&1 | tail -n 25
status=${PIPESTATUS[0]}
set -e
if [ "$status" -ne 0 ]; then
  for f in "$work"/crash-* "$work"/timeout-* "$work"/leak-* "$work"/oom-*; do
    [ -e "$f" ] && { echo "== $f"; base64 "$f"; }
  done
  exit "$status"
fi
echo "fuzzing the map reader: no faults in $seconds s"
