#!/bin/bash
# Instructions of the editor's first open (open, first paint, close), on every thread, at 75,
# 100, 150 and 200 %, how many of them decode the skin's images, and how many are fontconfig's
# own start-up, which a host that already draws text has paid before (callgrind; not part of CI).
# Then the same open in a real window on a private X server (package xvfb), in a host's window
# that grows to the view's size after the first paint, with the paints that covered the whole
# view: what the server's exposures cost on top.
#   bench/editor/first-open.sh [build-dir]
set -eu
BIN=${1:-build}/bench/brakmor_editor_open
[ -x "$BIN" ] || { echo "$BIN not built" >&2; exit 2; }
TMP=$(mktemp -d)
XVFB=
cleanup() {
    [ -n "$XVFB" ] && kill "$XVFB" 2>/dev/null
    rm -rf "$TMP"
}
trap cleanup EXIT
# The screen holds the window whole at 200 %: the server exposes only what lies on it.
if command -v Xvfb >/dev/null; then
    Xvfb -displayfd 3 -screen 0 2048x1536x24 -nolisten tcp 3>"$TMP/display" 2>/dev/null &
    XVFB=$!
    while [ ! -s "$TMP/display" ]; do sleep 0.1; done
fi
count() { # output file, arguments...
    local out=$1
    shift
    valgrind --tool=callgrind --separate-threads=no --callgrind-out-file="$out" "$BIN" "$@" >"$out.txt" 2>/dev/null
    awk '/^summary:/ {print $2}' "$(ls "$out".* | grep -v '\.txt$' | head -1)"
}
inclusive() { # part, pattern
    callgrind_annotate --inclusive=yes --threshold=100 "$1" 2>/dev/null |
        grep -E "$2" | awk '{gsub(",", "", $1); if ($1 + 0 > m) m = $1 + 0} END {print m + 0}'
}
printf '%-5s %14s %14s %14s %14s %7s\n' size instructions decoding fontconfig "in a window" paints
for size in 75 100 150 200; do
    total=$(count "$TMP/cg.$size" first "$size")
    part=$(ls "$TMP"/cg."$size".* | grep -v '\.txt$' | head -1)
    # The decoders' own entries (the most inclusive of them): the PNG reader and the band unpacker.
    decoding=$(inclusive "$part" 'decodePNG|PackedImage::unpackBand')
    fontconfig=$(inclusive "$part" ':FcInit ')
    window=- paints=-
    if [ -n "$XVFB" ]; then
        window=$(DISPLAY=:$(cat "$TMP/display") count "$TMP/window.$size" first "$size" window)
        paints=$(awk '/whole-view paints/ {print $3}' "$TMP/window.$size.txt")
    fi
    printf '%-5s %14d %14d %14d %14s %7s\n' "$size%" "$total" "$decoding" "$fontconfig" "$window" "$paints"
done
