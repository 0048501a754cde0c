#!/usr/bin/env bash
# Runs the acceptance suite in a private X server with its own session bus and
# accessibility bus, so it needs no desktop and disturbs none.
#   run.sh BUILD_DIR [SCENARIO ...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export NO_AT_BRIDGE=0
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  bash -c '/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
           launcher=$!
           trap "kill $launcher 2>/dev/null" EXIT
           /usr/bin/python3 "$0" "$@"' "$here/acceptance.py" "$@"
