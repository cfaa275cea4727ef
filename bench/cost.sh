#!/usr/bin/env bash
# Instructions per output sample of each case (callgrind; not part of CI), then the wall
# time of the median and the worst block of the whole chain.
#   bench/cost.sh [build-dir] [cases...]
set -euo pipefail
dir=${1:-build}; shift || true
cases=${*:-"voice voice-square voice-analytic saw square saw-analytic square-analytic overdrive clip valve crunch bits delay chain"}
perSample() { # case rate block
    local out ir n
    out=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null --toggle-collect='*measured*' \
          "$dir/bench/brakmor_cost" "$1" "$2" "$3" 2>&1)
    ir=$(grep -o 'Collected : [0-9]*' <<<"$out" | grep -o '[0-9]*$')
    n=$(grep -o '^samples [0-9]*' <<<"$out" | grep -o '[0-9]*$')
    bc -l <<<"$ir / $n"
}
declare -A voice
for c in $cases; do
    for rate in 44100 96000; do
        for block in 32 256 1024; do
            x=$(perSample "$c" "$rate" "$block")
            printf '%-15s %6s Hz block %4s: %7.1f instructions per sample' "$c" "$rate" "$block" "$x"
            case $c in
            saw) voice[$rate/$block]=$x ;;
            overdrive | clip | valve | crunch | bits | delay)
                # These cases play the saw voice through the unit: what the unit adds.
                [ -n "${voice[$rate/$block]:-}" ] || voice[$rate/$block]=$(perSample saw "$rate" "$block")
                printf ', %7.1f on its own' "$(bc -l <<<"$x - ${voice[$rate/$block]}")" ;;
            esac
            echo
        done
    done
done
out=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null --toggle-collect='*measured*' "$dir/bench/brakmor_cost" engine 2>&1)
echo "second engine: $(grep -o 'Collected : [0-9]*' <<<"$out" | grep -o '[0-9]*$') instructions"
for rate in 44100 96000; do
    for block in 32 256 1024; do
        printf 'chain %6s Hz block %4s: %s\n' "$rate" "$block" "$("$dir/bench/brakmor_cost" chain "$rate" "$block" times)"
    done
done
if [ -x "$dir/bench/brakmor_load_time" ]; then
    "$dir/bench/brakmor_load_time" 20
fi
