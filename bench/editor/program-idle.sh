#!/bin/bash
# CPU share and wake-ups per second of the idle program, in a window on a private X server.
#   bench/editor/program-idle.sh build/standalone/Brakmor [seconds]
set -eu
BIN=$1
SECONDS_IDLE=${2:-10}
export XDG_CONFIG_HOME=$(mktemp -d) XDG_DATA_HOME=$(mktemp -d)
DISPLAY_FILE=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$DISPLAY_FILE" 2>/dev/null &
XVFB=$!
while [ ! -s "$DISPLAY_FILE" ]; do sleep 0.1; done
DISPLAY_NUMBER=$(cat "$DISPLAY_FILE")
DISPLAY=:$DISPLAY_NUMBER "$BIN" >/dev/null 2>&1 &
APP=$!
sleep 5 # start-up and first paint
cpu() { cat /proc/$APP/task/*/schedstat | awk '{s += $1} END {print s}'; }
wakes() { cat /proc/$APP/task/*/status | awk '/^voluntary_ctxt_switches/ {s += $2} END {print s}'; }
c0=$(cpu); w0=$(wakes); x0=$(awk '{print $1}' /proc/$XVFB/schedstat)
sleep "$SECONDS_IDLE"
c1=$(cpu); w1=$(wakes); x1=$(awk '{print $1}' /proc/$XVFB/schedstat)
kill $APP; wait $APP 2>/dev/null || true
kill $XVFB
python3 -c "print(f'program idle: {($c1-$c0)/1e7/$SECONDS_IDLE:.3f} % of a core, {($w1-$w0)/$SECONDS_IDLE:.0f} wake-ups/s; X server {($x1-$x0)/1e7/$SECONDS_IDLE:.3f} %')"
