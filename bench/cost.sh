#!/usr/bin/env bash
# Instructions per output sample (callgrind; not part of CI).
#   bench/cost.sh [--full] [--table-only] [-j N] [build-dir] [cases...]
# First each case measured from the start (blocks 32, 256, 1024), the making of a second
# engine, and the wall time of the chain's median and worst block. Then the table: each of
# the voice, the distortion models and the whole chain, once settled ("steady") and over
# the 2 s after a parameter change ("change"), on the factory pattern and on a fixed
# sixteen-step one, at 130 BPM, 44.1 and 96 kHz, blocks 32, 256 and 1024 (--full: 32, 64,
# 128, 256, 512 and 1024). --table-only prints the table alone; -j runs N counters at once
# (the counts do not depend on the machine's load).
set -euo pipefail
full=0 tableOnly=0 jobs=1
while [ $# -gt 0 ]; do
    case $1 in
    --full) full=1 ;;
    --table-only) tableOnly=1 ;;
    -j) jobs=$2; shift ;;
    -j*) jobs=${1#-j} ;;
    *) break ;;
    esac
    shift
done
dir=${1:-build}; shift || true
cases=${*:-"voice voice-square voice-analytic saw square saw-analytic square-analytic overdrive clip valve crunch bits delay chain"}
bin=$dir/bench/brakmor_cost
[ -x "$bin" ] || { echo "$bin not built (cmake --build $dir --target brakmor_cost)" >&2; exit 2; }

perSample() { # case rate block
    local out ir n
    out=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null --toggle-collect='*measured*' \
          "$bin" "$1" "$2" "$3" 2>&1)
    ir=$(grep -o 'Collected : [0-9]*' <<<"$out" | grep -o '[0-9]*$')
    n=$(grep -o '^samples [0-9]*' <<<"$out" | grep -o '[0-9]*$')
    bc -l <<<"$ir / $n"
}

if [ $tableOnly = 0 ]; then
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
    out=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null --toggle-collect='*measured*' "$bin" engine 2>&1)
    echo "second engine: $(grep -o 'Collected : [0-9]*' <<<"$out" | grep -o '[0-9]*$') instructions"
    for rate in 44100 96000; do
        for block in 32 256 1024; do
            printf 'chain %6s Hz block %4s: %s\n' "$rate" "$block" "$("$bin" chain "$rate" "$block" times)"
        done
    done
    if [ -x "$dir/bench/brakmor_load_time" ]; then
        "$dir/bench/brakmor_load_time" 20
    fi
    if [ -x "$dir/bench/brakmor_instance_memory" ]; then
        "$dir/bench/brakmor_instance_memory" 32
    fi
    echo
fi

# The table's cases: the name brakmor_cost takes, the name printed, what the change moves.
tableCases="saw:voice/table:resonance saw-analytic:voice/plain:resonance overdrive:overdrive:drive
clip:clip-inferno:drive valve:hot-valve:drive crunch:ultracrunch:gain-base bits:bit-reducer:hold-length
chain:chain:drive"
blocks="32 256 1024"
[ $full = 0 ] || blocks="32 64 128 256 512 1024"

# One run measures both: the counts are dumped on leaving measuredSteady (the .1 file),
# the rest (measuredChange) at the end.
split() { # case pattern rate block -> case pattern rate block steady change
    local tmp out ns nc is ic
    tmp=$(mktemp -d)
    out=$(valgrind --tool=callgrind --callgrind-out-file="$tmp/cg" --toggle-collect='*measured*' \
          --dump-after='*measuredSteady*' "$bin" "$1" "$3" "$4" both "$2" 2>&1)
    ns=$(grep -o '^steady samples [0-9]*' <<<"$out" | grep -o '[0-9]*$')
    nc=$(grep -o '^change samples [0-9]*' <<<"$out" | grep -o '[0-9]*$')
    is=$(grep -o '^totals: [0-9]*' "$tmp/cg.1" | grep -o '[0-9]*$')
    ic=$(grep -o '^totals: [0-9]*' "$tmp/cg" | grep -o '[0-9]*$')
    rm -r "$tmp"
    printf '%s %s %s %s %.1f %.1f\n' "$1" "$2" "$3" "$4" "$(bc -l <<<"$is / $ns")" "$(bc -l <<<"$ic / $nc")"
}
export -f split
export bin

started=$(date +%s)
jobList=()
for entry in $tableCases; do
    c=${entry%%:*}
    [[ " $cases " == *" $c "* ]] || continue
    for pattern in factory sixteen; do
        for rate in 44100 96000; do
            for block in $blocks; do
                jobList+=("$c $pattern $rate $block")
            done
        done
    done
done
[ ${#jobList[@]} -gt 0 ] || exit 0
results=$(printf '%s\n' "${jobList[@]}" | xargs -P "$jobs" -L 1 bash -c 'split "$@"' _)

echo "Instructions per output sample, the measured stretch only: steady = two pattern loops once"
echo "everything has settled, change = the 2 s after the parameter named (the first distortion"
echo "knob 0.6 -> 0.9; the voice's resonance 0.92 -> 0.6); 130 BPM, internal clock."
echo "voice = the saw with no effect, from its table or the plain oscillator; a distortion"
echo "model plays that voice (table) through it alone; chain = Hot Valve (4x) and the delay."
echo "'over voice' = steady minus voice/table steady, same pattern, rate and block."
printf '%-13s %-8s %6s %5s %8s %8s %8s %10s  %s\n' case pattern rate block steady change +change "over voice" "changed"
for entry in $tableCases; do
    IFS=: read -r c label param <<<"$entry"
    for pattern in factory sixteen; do
        for rate in 44100 96000; do
            for block in $blocks; do
                line=$(grep "^$c $pattern $rate $block " <<<"$results" || true)
                [ -n "$line" ] || continue
                read -r _ _ _ _ s ch <<<"$line"
                over=""
                v=$(grep "^saw $pattern $rate $block " <<<"$results" | cut -d' ' -f5 || true)
                if [ -n "$v" ] && [ "$c" != saw ] && [ "$c" != saw-analytic ]; then
                    over=$(printf '%.1f' "$(bc -l <<<"$s - $v")")
                fi
                printf '%-13s %-8s %6s %5s %8.1f %8.1f %+8.1f %10s  %s\n' "$label" "$pattern" "$rate" "$block" "$s" "$ch" \
                    "$(bc -l <<<"$ch - $s")" "$over" "$param"
            done
        done
    done
done
echo "table: ${#jobList[@]} runs in $(($(date +%s) - started)) s, $jobs at once"
