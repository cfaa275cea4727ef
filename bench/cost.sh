#!/usr/bin/env bash
# Instructions per output sample (callgrind) and time per output sample (not part of CI).
#   bench/cost.sh [--full] [--table-only] [--no-time] [-j N] [--cpu C] [build-dir] [cases...]
#   bench/cost.sh --paired OTHER-BUILD-DIR [-r ROUNDS] [--cpu C] [build-dir] [cases...]
# First each case measured from the start (blocks 32, 256, 1024), the making of a second
# engine, and the wall time of the chain's median and worst block. Then the table: each of
# the voice, the distortion models and the whole chain, once settled ("steady") and over
# the 2 s after a parameter change ("change"), on the factory pattern and on a fixed
# sixteen-step one, at 130 BPM, 44.1, 48, 96 and 192 kHz, blocks 32, 256 and 1024 (--full:
# 32, 64, 128, 256, 512 and 1024), each row also against the same row at 44.1 kHz.
# --table-only prints the table alone; -j runs N counters at once
# (the counts do not depend on the machine's load). Beside the counts of the voice and the
# chain, the same stretches timed without a counter, one run after another on core C (the
# last one by default): each block's median over 9 fresh engines, summed (brakmor_cost ...
# timed); --no-time leaves them out.
# --paired times the cases (default: the voice from its table and plain, and the chain; the
# factory pattern, 44.1 kHz, block 256) from this build and the other one alternately on
# core C, after one discarded run of each: this, other, this, other ... for ROUNDS rounds
# (default 8). Each build's figure is the median of its rounds; the ratio this/other is the
# median of the rounds' own ratios, printed with the lowest and highest of them. A build
# whose brakmor_cost has no "timed" mode has both timed by "times" (the median block from
# the start) instead. The counts of both follow.
set -euo pipefail
full=0 tableOnly=0 timeToo=1 jobs=1 other="" rounds=8 cpu=""
while [ $# -gt 0 ]; do
    case $1 in
    --full) full=1 ;;
    --table-only) tableOnly=1 ;;
    --no-time) timeToo=0 ;;
    --paired) other=$2; shift ;;
    -r) rounds=$2; shift ;;
    --cpu) cpu=$2; shift ;;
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

# The table's cases: the name brakmor_cost takes, the name printed, what the change moves.
tableCases="saw:voice/table:resonance saw-analytic:voice/plain:resonance overdrive:overdrive:drive
clip:clip-inferno:drive valve:hot-valve:drive crunch:ultracrunch:gain-base bits:bit-reducer:hold-length
chain:chain:drive"
# The cases timed as well as counted.
timedCases="saw saw-analytic chain"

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

# Timed runs share one core, the last one this script may use unless --cpu names another.
pin=()
if command -v taskset >/dev/null; then
    [ -n "$cpu" ] || { cpus=$(taskset -pc $$ | sed 's/.*: //'); cpu=${cpus##*[-,]}; }
    pin=(taskset -c "$cpu")
fi
pinned() { [ ${#pin[@]} = 0 ] && echo "not pinned (no taskset)" || echo "on core $cpu"; }

nsPerSample() { # binary case pattern rate block timed|times -> "steady change" ns, or the median block's
    local out
    if [ "$6" = timed ]; then
        out=$("${pin[@]}" "$1" "$2" "$4" "$5" timed "$3" 2>/dev/null) || return 0
        grep -q '^change ns per sample' <<<"$out" || return 0
        echo "$(grep -o '^steady ns per sample [0-9.]*' <<<"$out" | grep -o '[0-9.]*$')" \
            "$(grep -o '^change ns per sample [0-9.]*' <<<"$out" | grep -o '[0-9.]*$')"
    else
        out=$("${pin[@]}" "$1" "$2" "$4" "$5" times 2>/dev/null) || return 0
        bc -l <<<"$(grep -o '^median [0-9.]*' <<<"$out" | grep -o '[0-9.]*$') * 1000 / $5"
    fi
}

labelOf() { # case -> the name the table prints
    local entry
    for entry in $tableCases; do
        [ "${entry%%:*}" != "$1" ] || { entry=${entry#*:}; echo "${entry%%:*}"; return; }
    done
    echo "$1"
}

# Lines "this other" -> the median of each, the median of the ratios this/other, the lowest
# and the highest ratio.
pairStats() {
    awk 'function median(v, n,   i, j, t) {
             for (i = 2; i <= n; ++i)
                 for (j = i; j > 1 && v[j - 1] > v[j]; --j) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
             return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
         }
         NF == 2 { ++n; a[n] = $1; b[n] = $2; q[n] = $1 / $2 }
         END {
             lo = hi = q[1]
             for (i = 2; i <= n; ++i) { if (q[i] < lo) lo = q[i]; if (q[i] > hi) hi = q[i] }
             printf "%.2f %.2f %.3f %.3f %.3f\n", median(a, n), median(b, n), median(q, n), lo, hi
         }'
}

# This build against another, alternately on one core, at the headline rate and block.
paired() {
    local otherBin=$other/bench/brakmor_cost rate=44100 block=256 pattern=factory method c i k a b label runs
    local counts otherCounts stretches stretch ta to q lo hi ci oi ciq
    [ -x "$otherBin" ] || { echo "$otherBin not built (cmake --build $other --target brakmor_cost)" >&2; exit 2; }
    [[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "-r takes a number of rounds" >&2; exit 2; }
    for c in $cases; do
        [[ $c != voice* && $c != engine ]] || { echo "--paired times the engine's cases, not $c" >&2; exit 2; }
    done
    # Both must time the stretches apart, or both are timed by the median block.
    method=timed
    [ -n "$(nsPerSample "$bin" saw $pattern $rate $block timed)" ] &&
        [ -n "$(nsPerSample "$otherBin" saw $pattern $rate $block timed)" ] || method="times"
    echo "This build ($dir) against $other: $rounds rounds, this then other, $(pinned);"
    echo "$pattern pattern, $rate Hz, block $block. ns per output sample, each build's the median"
    if [ $method = timed ]; then
        echo "of its rounds (a round's run: each block's median over 9 fresh engines, summed, as"
        echo "'brakmor_cost ... timed');"
    else
        echo "of its rounds (a round's run: the median block from the start, as 'brakmor_cost ... times',"
        echo "since one of the builds cannot time the stretches apart; the counts are the settled stretch's);"
    fi
    echo "this/other: the median of the rounds' ratios, with the lowest and the highest round;"
    echo "ins: instructions per output sample (callgrind)."
    printf '%-13s %-12s %8s %8s %10s %15s %9s %9s %10s\n' case stretch this other this/other "lowest-highest" \
        "this ins" "other ins" this/other
    for c in $cases; do
        label=$(labelOf "$c")
        nsPerSample "$bin" "$c" $pattern $rate $block $method >/dev/null
        nsPerSample "$otherBin" "$c" $pattern $rate $block $method >/dev/null
        runs=""
        for ((i = 0; i < rounds; ++i)); do
            a=$(nsPerSample "$bin" "$c" $pattern $rate $block $method)
            b=$(nsPerSample "$otherBin" "$c" $pattern $rate $block $method)
            [ -z "$a" ] || [ -z "$b" ] || runs+="$a $b"$'\n'
        done
        [ -n "$runs" ] || { echo "$label: no run timed" >&2; continue; }
        # The counts after the timing, so that they do not disturb it.
        counts=$({ bin=$bin split "$c" $pattern $rate $block 2>/dev/null || true; } | cut -d' ' -f5-)
        otherCounts=$({ bin=$otherBin split "$c" $pattern $rate $block 2>/dev/null || true; } | cut -d' ' -f5-)
        if [ $method = timed ]; then
            stretches="steady change"
        else
            stretches="median-block"
        fi
        k=0
        for stretch in $stretches; do
            k=$((k + 1))
            read -r ta to q lo hi <<<"$(awk -v k=$k '{ print $k, $(k + (NF / 2)) }' <<<"$runs" | pairStats)"
            ci=$(cut -d' ' -f$k <<<"$counts") oi=$(cut -d' ' -f$k <<<"$otherCounts")
            ciq=""
            [ -z "$ci" ] || [ -z "$oi" ] || ciq=$(printf '%.3f' "$(bc -l <<<"$ci / $oi")")
            printf '%-13s %-12s %8s %8s %10s %15s %9s %9s %10s\n' "$label" "$stretch" "$ta" "$to" "$q" \
                "($lo - $hi)" "${ci:--}" "${oi:--}" "${ciq:--}"
        done
    done
}
if [ -n "$other" ]; then
    [ $# -gt 0 ] || cases=$timedCases
    paired
    exit 0
fi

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

blocks="32 256 1024"
[ $full = 0 ] || blocks="32 64 128 256 512 1024"
# 44.1 kHz first: every other rate's row is set against it.
tableRates="44100 48000 96000 192000"

started=$(date +%s)
jobList=()
for entry in $tableCases; do
    c=${entry%%:*}
    [[ " $cases " == *" $c "* ]] || continue
    for pattern in factory sixteen; do
        for rate in $tableRates; do
            for block in $blocks; do
                jobList+=("$c $pattern $rate $block")
            done
        done
    done
done
[ ${#jobList[@]} -gt 0 ] || exit 0
results=$(printf '%s\n' "${jobList[@]}" | xargs -P "$jobs" -L 1 bash -c 'split "$@"' _)
# Timed after the counters have finished, one at a time.
timed=""
if [ $timeToo = 1 ]; then
    for job in "${jobList[@]}"; do
        read -r c pattern rate block <<<"$job"
        [[ " $timedCases " != *" $c "* ]] || timed+="$job $(nsPerSample "$bin" "$c" "$pattern" "$rate" "$block" timed)"$'\n'
    done
fi

echo "Instructions per output sample, the measured stretch only: steady = two pattern loops once"
echo "everything has settled, change = the 2 s after the parameter named (the first distortion"
echo "knob 0.6 -> 0.9; the voice's resonance 0.92 -> 0.6); 130 BPM, internal clock."
echo "voice = the saw with no effect, from its table or the plain oscillator; a distortion"
echo "model plays that voice (table) through it alone; chain = Hot Valve (4x) and the delay."
echo "'over voice' = steady minus voice/table steady, same pattern, rate and block;"
echo "'vs 44.1 kHz' = steady and change against the same case, pattern and block at 44.1 kHz."
if [ -n "$timed" ]; then
    echo "ns = the same stretches' wall time per output sample, without a counter: each block's median"
    echo "over 9 runs on fresh engines, summed ('brakmor_cost ... timed'), $(pinned)."
    printf '%-13s %-8s %6s %5s %8s %8s %8s %10s %13s  %-11s %9s %9s\n' case pattern rate block steady change \
        +change "over voice" "vs 44.1 kHz" "changed" "ns steady" "ns change"
else
    printf '%-13s %-8s %6s %5s %8s %8s %8s %10s %13s  %s\n' case pattern rate block steady change +change \
        "over voice" "vs 44.1 kHz" "changed"
fi
for entry in $tableCases; do
    IFS=: read -r c label param <<<"$entry"
    for pattern in factory sixteen; do
        for rate in $tableRates; do
            for block in $blocks; do
                line=$(grep "^$c $pattern $rate $block " <<<"$results" || true)
                [ -n "$line" ] || continue
                read -r _ _ _ _ s ch <<<"$line"
                over=""
                v=$(grep "^saw $pattern $rate $block " <<<"$results" | cut -d' ' -f5 || true)
                if [ -n "$v" ] && [ "$c" != saw ] && [ "$c" != saw-analytic ]; then
                    over=$(printf '%.1f' "$(bc -l <<<"$s - $v")")
                fi
                against=""
                read -r _ _ _ _ baseSteady baseChange <<<"$(grep "^$c $pattern 44100 $block " <<<"$results" || true)"
                if [ "$rate" != 44100 ] && [ -n "${baseChange:-}" ]; then
                    against=$(printf '%+.1f%% %+.1f%%' "$(bc -l <<<"100 * ($s / $baseSteady - 1)")" \
                        "$(bc -l <<<"100 * ($ch / $baseChange - 1)")")
                fi
                printf '%-13s %-8s %6s %5s %8.1f %8.1f %+8.1f %10s %13s  %s' "$label" "$pattern" "$rate" "$block" "$s" \
                    "$ch" "$(bc -l <<<"$ch - $s")" "$over" "$against" "$param"
                read -r _ _ _ _ ts tc <<<"$(grep "^$c $pattern $rate $block " <<<"$timed" || true)"
                [ -z "${tc:-}" ] || printf '%*s %9s %9s' $((11 - ${#param})) "" "$ts" "$tc"
                echo
            done
        done
    done
done
echo "table: ${#jobList[@]} runs in $(($(date +%s) - started)) s, $jobs at once"
