#!/bin/sh
# Ardour's VST3 scanner must load the bundle and index one instrument "Brakmor" from "Veldrinax".
scanner=$1
bundle=$2
home=$3
rm -rf "$home" && mkdir -p "$home" || exit 1
out=$(HOME="$home" XDG_CACHE_HOME="$home/.cache" LD_LIBRARY_PATH="$(dirname "$scanner")" "$scanner" -v -f "$bundle" 2>&1)
status=$?
echo "$out"
[ "$status" -eq 0 ] || { echo "scanner exit status $status"; exit 1; }
[ "$(echo "$out" | grep -c '<VST3Info ')" -eq 1 ] || { echo "expected exactly one plug-in"; exit 1; }
echo "$out" | grep -q '<VST3Info [^>]*name="Brakmor" vendor="Veldrinax" category="Instrument|Synth"' ||
    { echo "Brakmor from Veldrinax not indexed"; exit 1; }
