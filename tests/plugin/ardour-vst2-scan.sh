#!/bin/sh
# Ardour's Linux VST 2 scanner must load Brakmor.so and index one instrument "Brakmor" from
# "Veldrinax" with no audio input, two outputs, MIDI in and MIDI out, and an editor.
scanner=$1
module=$2
home=$3
rm -rf "$home" && mkdir -p "$home" || exit 1
out=$(HOME="$home" XDG_CACHE_HOME="$home/.cache" LD_LIBRARY_PATH="$(dirname "$scanner")" "$scanner" -f -v "$module" 2>&1)
status=$?
echo "$out"
[ "$status" -eq 0 ] || { echo "scanner exit status $status"; exit 1; }
[ "$(echo "$out" | grep -c '<VST2Info ')" -eq 1 ] || { echo "expected exactly one plug-in"; exit 1; }
echo "$out" | grep -q "Found Plugin: '3mkb' Brakmor" || { echo "ID bkm3 not found"; exit 1; }
echo "$out" | grep -q '<VST2Info [^>]*name="Brakmor" creator="Veldrinax" category="Instrument"' ||
    { echo "Brakmor from Veldrinax not indexed as an instrument"; exit 1; }
echo "$out" | grep -q 'n_inputs="0" n_outputs="2" n_midi_inputs="1" n_midi_outputs="1" is_instrument="1" can_process_replace="1" has_editor="1"' ||
    { echo "wrong buses or flags"; exit 1; }
