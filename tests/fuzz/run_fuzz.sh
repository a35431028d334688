#!/usr/bin/env bash
# Runs a fuzzer for a bounded time over seeds made from the seed maps.
#   run_fuzz.sh FUZZER SECONDS [map|clipboard|merge]
# A merge input is three maps separated by NUL bytes: the seeds are the
# seed maps in threes.
set -euo pipefail
fuzzer=$1
seconds=$2
kind=${3:-map}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ "$kind" = merge ]; then
  maps=("$here"/corpus/*)
  n=${#maps[@]}
  for ((i = 0; i < n; i++)); do
    { cat "${maps[i]}"; printf '\0'; cat "${maps[(i + 1) % n]}"; printf '\0'; cat "${maps[(i + 2) % n]}"; } >"$work/seed-$i"
    { cat "${maps[i]}"; printf '\0'; cat "${maps[i]}"; printf '\0'; cat "${maps[(i + 1) % n]}"; } >"$work/same-$i"
  done
else
  cp "$here"/corpus/* "$work"/
fi
# Crash reproducers go to the work folder too, and are printed on failure.
set +e
"$fuzzer" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 -dict="$here/velmap.dict" \
  -artifact_prefix="$work/" -print_final_stats=1 "$work" 2>&1 | tail -n 25
status=${PIPESTATUS[0]}
set -e
if [ "$status" -ne 0 ]; then
  for f in "$work"/crash-* "$work"/timeout-* "$work"/leak-* "$work"/oom-*; do
    [ -e "$f" ] && { echo "== $f"; base64 "$f"; }
  done
  exit "$status"
fi
echo "fuzzing ($kind): no faults in $seconds s"
