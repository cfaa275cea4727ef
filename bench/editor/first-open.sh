#!/bin/bash
# Instructions of the editor's first open (open, first paint, close), on every thread, at 100,
# 150 and 200 %, how many of them decode the skin's images, and how many are fontconfig's own
# start-up, which a host that already draws text has paid before (callgrind; not part of CI).
#   bench/editor/first-open.sh [build-dir]
set -eu
BIN=${1:-build}/bench/brakmor_editor_open
[ -x "$BIN" ] || { echo "$BIN not built" >&2; exit 2; }
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
printf '%-5s %14s %14s %14s\n' size instructions decoding fontconfig
for size in 100 150 200; do
    valgrind --tool=callgrind --separate-threads=no --callgrind-out-file="$TMP/cg.$size" "$BIN" first "$size" \
        >/dev/null 2>&1
    part=$(ls "$TMP"/cg."$size".* | head -1)
    total=$(awk '/^summary:/ {print $2}' "$part")
    # The decoders' own entries (the most inclusive of them): the PNG reader and the band unpacker.
    decoding=$(callgrind_annotate --inclusive=yes --threshold=100 "$part" 2>/dev/null |
        grep -E 'decodePNG|PackedImage::unpackBand' | awk '{gsub(",", "", $1); if ($1 + 0 > m) m = $1 + 0} END {print m + 0}')
    fontconfig=$(callgrind_annotate --inclusive=yes --threshold=100 "$part" 2>/dev/null |
        grep -E ':FcInit ' | awk '{gsub(",", "", $1); if ($1 + 0 > m) m = $1 + 0} END {print m + 0}')
    printf '%-5s %14d %14d %14d\n' "$size%" "$total" "$decoding" "$fontconfig"
done
