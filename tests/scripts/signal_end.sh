# Sourced by the scripts that end the real program by a signal.

# Sends signal $2 to process $1 and expects it to end with exit status 0
# within a second; says so as "ok   SIG$2 $3 ..." or "FAIL SIG$2 $3 ...",
# and returns 1 on a failure. A process still there after two seconds is
# killed, so the caller never hangs.
expect_signal_end() {
  local pid=$1 signal=$2 label=$3 start status elapsed_ms
  start=$(date +%s%N)
  kill "-$signal" "$pid"
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.02
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "ALIVE windows: $(xdotool search --onlyvisible --class Wordmill 2>/dev/null | while read i; do xdotool getwindowname $i; done | tr '\n' '|')"
    gdb -p "$pid" -batch -ex "thread apply all bt 15" 2>/dev/null | grep -E "^Thread|^#" | head -90
    kill -KILL "$pid"
  fi
  wait "$pid"
  status=$?
  elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
  if [ "$status" -ne 0 ] || [ "$elapsed_ms" -gt 1000 ]; then
    echo "FAIL SIG$signal $label: exit status $status after $elapsed_ms ms"
    return 1
  fi
  echo "ok   SIG$signal $label: exit status 0 after $elapsed_ms ms"
}
