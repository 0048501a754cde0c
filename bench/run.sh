#!/usr/bin/env bash
# Every benchmark, each figure beside its baseline measured in the same run.
# Needs the normal build (make build, or cmake -S . -B build && cmake --build
# build) and Xvfb; starts an Xvfb of its own and stops it, on display
# BENCH_DISPLAY (a number, 60 unless given) or the next free one above it.
# Usage: bench/run.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${2:-7}
for tool in wordmill bench/bare_window bench/startup_phases bench/startup_harness bench/bench_class_start bench/bench_switch bench/bench_cue bench/bench_lists; do
  [[ -x $build/$tool ]] || { echo "missing $build/$tool: build first" >&2; exit 1; }
done

number=${BENCH_DISPLAY:-60}
while [[ -e /tmp/.X$number-lock || -e /tmp/.X11-unix/X$number ]]; do number=$((number + 1)); done
Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$number ]] && break; sleep 0.1; done
export DISPLAY=:$number

echo "== Start-up (Xvfb $DISPLAY, load average $(cut -d' ' -f1-3 /proc/loadavg))"
"$build/bench/startup_harness" "$build/wordmill" "$build/bench/bare_window" "$build/bench/startup_phases" "$runs"

echo
echo "== Start with a class roster in the record, against none"
"$build/bench/bench_class_start" "$build/wordmill" "$runs"

echo
echo "== Screen switch"
"$build/bench/bench_switch" "$build" "$runs" 2>/dev/null

echo
echo "== Click to sound"
"$build/bench/bench_cue" "$build/MDA" "$runs" 2>/dev/null

echo
echo "== Loader"
if [[ -x $build/bench/bench_loader ]]; then
  "$build/bench/bench_loader" "$build/Data" --benchmark_min_time=0.2 2>&1
else
  echo "(bench_loader not built: install libbenchmark-dev and configure again)"
  "$build/bench/bench_lessonload" "$build/Data"
fi

echo
echo "== Teachers' lists"
"$build/bench/bench_lists" "$build" "$runs" 2>/dev/null
