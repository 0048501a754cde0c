#!/usr/bin/env bash
# The real program ends on SIGTERM, SIGINT and SIGHUP with exit status 0
# within a second, at the menu and with a list's preview open (started with
# the list's file); a list not taken in leaves nothing in the lists' store.
# Runs it on whatever platform QT_QPA_PLATFORM names.
#   ends_on_signal.sh PROGRAM
set -u
program=$1
. "$(dirname "$0")/signal_end.sh"

# True once the process catches all three signals (its SigCgt mask in /proc):
# from then on a signal is queued for the event loop, not lost.
catches_signals() {
  local mask
  mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$1/status" 2>/dev/null) || return 1
  [ -n "$mask" ] || return 1
  local bits=$((16#$mask))
  (( (bits >> 0) & 1 && (bits >> 1) & 1 && (bits >> 14) & 1 ))
}

# The program's record goes into a folder of this run's own.
XDG_DATA_HOME=$(mktemp -d)
export XDG_DATA_HOME
trap 'rm -rf "$XDG_DATA_HOME"' EXIT

list=$XDG_DATA_HOME/unit.csv
printf 'walrus,セイウチ\r\nkettle,やかん\r\n' >"$list"

failures=0
for run in "TERM" "INT" "HUP" "TERM list" "INT list" "HUP list"; do
  read -r signal with <<<"$run"
  if [ -n "$with" ]; then
    "$program" "$list" &
    label="with the list's preview open"
  else
    "$program" &
    label="at the menu"
  fi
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
  expect_signal_end "$pid" "$signal" "$label" || failures=$((failures + 1))
  left=$(ls -A "$XDG_DATA_HOME/Wordmill/lists" 2>/dev/null | grep -v '^index\.json$')
  if [ -n "$left" ]; then
    echo "FAIL SIG$signal $label: left in the lists' store: $left"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ]
