#!/usr/bin/env bash
# The real program ends on SIGTERM, SIGINT and SIGHUP with exit status 0
# within a second. Runs it on whatever platform QT_QPA_PLATFORM names.
#   ends_on_signal.sh PROGRAM
set -u
program=$1

# True once the process catches all three signals (its SigCgt mask in /proc):
# from then on a signal is queued for the event loop, not lost.
catches_signals() {
  local mask
  mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$1/status" 2>/dev/null) || return 1
  [ -n "$mask" ] || return 1
  local bits=$((16#$mask))
  (( (bits >> 0) & 1 && (bits >> 1) & 1 && (bits >> 14) & 1 ))
}

failures=0
for signal in TERM INT HUP; do
  "$program" &
  pid=$!
  for _ in $(seq 200); do
    catches_signals "$pid" && break
    sleep 0.05
  done
  if ! catches_signals "$pid"; then
    echo "FAIL SIG$signal: the program does not handle the signal"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    failures=$((failures + 1))
    continue
  fi
  sleep 0.5
  start=$(date +%s%N)
  kill "-$signal" "$pid"
  for _ in $(seq 60); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.02
  done
  kill -0 "$pid" 2>/dev/null && kill -KILL "$pid"
  wait "$pid"
  status=$?
  elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
  if [ "$status" -ne 0 ] || [ "$elapsed_ms" -gt 1000 ]; then
    echo "FAIL SIG$signal: exit status $status after $elapsed_ms ms"
    failures=$((failures + 1))
  else
    echo "ok   SIG$signal: exit status 0 after $elapsed_ms ms"
  fi
done
[ "$failures" -eq 0 ]
