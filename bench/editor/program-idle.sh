#!/bin/bash
# CPU share and wake-ups per second of the idle program, in a window on a private X server,
# beside a process that only wakes every 10 ms (the window's idle timer) and polls as many
# descriptors as its loop, as its floor: on a virtual machine the wake-ups alone cost a good
# part of the figure.
#   bench/editor/program-idle.sh build/standalone/Brakmor [seconds]
set -eu
BIN=$1
SECONDS_IDLE=${2:-10}
FLOOR_BIN=$(dirname "$BIN")/../bench/brakmor_wake_floor
export XDG_CONFIG_HOME=$(mktemp -d) XDG_DATA_HOME=$(mktemp -d)
DISPLAY_FILE=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$DISPLAY_FILE" 2>/dev/null &
XVFB=$!
while [ ! -s "$DISPLAY_FILE" ]; do sleep 0.1; done
DISPLAY_NUMBER=$(cat "$DISPLAY_FILE")
DISPLAY=:$DISPLAY_NUMBER "$BIN" >/dev/null 2>&1 &
APP=$!
FLOOR=
if [ -x "$FLOOR_BIN" ]; then
    "$FLOOR_BIN" 10 &
    FLOOR=$!
fi
sleep 5 # start-up and first paint
cpu() { cat /proc/$1/task/*/schedstat | awk '{s += $1} END {print s}'; }
wakes() { cat /proc/$APP/task/*/status | awk '/^voluntary_ctxt_switches/ {s += $2} END {print s}'; }
c0=$(cpu $APP); w0=$(wakes); x0=$(cpu $XVFB); f0=${FLOOR:+$(cpu $FLOOR)}
sleep "$SECONDS_IDLE"
c1=$(cpu $APP); w1=$(wakes); x1=$(cpu $XVFB); f1=${FLOOR:+$(cpu $FLOOR)}
kill $APP ${FLOOR}; wait $APP 2>/dev/null || true
kill $XVFB
python3 -c "print(f'program idle: {($c1-$c0)/1e7/$SECONDS_IDLE:.3f} % of a core, {($w1-$w0)/$SECONDS_IDLE:.0f} wake-ups/s; X server {($x1-$x0)/1e7/$SECONDS_IDLE:.3f} %')"
if [ -n "$FLOOR" ]; then
    python3 -c "print(f'floor, a process waking every 10 ms on three descriptors: {($f1-$f0)/1e7/$SECONDS_IDLE:.3f} % of a core')"
fi
