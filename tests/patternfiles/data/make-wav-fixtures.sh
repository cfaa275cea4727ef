#!/usr/bin/env bash
# Regenerates the WAV fixtures with sox from a known ramp (run by hand; needs sox and python3).
# ramp16: 1024 signed 16-bit values i * 64 - 32768; the stereo file has the ramp on the
# left and its negation on the right, 1024 frames.
set -euo pipefail
cd "$(dirname "$0")/wav"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 - "$tmp" <<'PY'
import struct, sys
d = sys.argv[1]
ramp = [i * 64 - 32768 for i in range(1024)]
open(d + "/mono.raw", "wb").write(struct.pack("<1024h", *ramp))
stereo = []
for v in ramp:
    stereo += [v, max(-32768, min(32767, -v))]
open(d + "/stereo.raw", "wb").write(struct.pack("<2048h", *stereo))
open(d + "/short.raw", "wb").write(struct.pack("<100h", *ramp[:100]))
PY
raw="-t raw -r 44100 -e signed -b 16 -L"
sox -D $raw -c 1 "$tmp/mono.raw" -t wavpcm -b 8 -e unsigned mono8.wav
sox -D $raw -c 1 "$tmp/mono.raw" -t wavpcm -b 16 mono16.wav
sox -D $raw -c 1 "$tmp/mono.raw" -t wavpcm -b 24 mono24.wav
sox -D $raw -c 1 "$tmp/mono.raw" -t wavpcm -b 32 mono32.wav
sox -D $raw -c 2 "$tmp/stereo.raw" -t wavpcm -b 16 stereo16.wav
sox -D $raw -c 2 "$tmp/stereo.raw" -t wav -b 24 stereo24-extensible.wav
sox -D $raw -c 1 "$tmp/short.raw" -t wavpcm -b 16 short16.wav
sox -D $raw -c 1 "$tmp/mono.raw" -t wav -e floating-point -b 32 float32.wav
