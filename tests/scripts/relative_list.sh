#!/usr/bin/env bash
# The real program started with a list's file named relative to the folder
# it is started in ("wordmill unit.csv" in the list's folder) reads that
# file, though the program then works in its own folder. The list holds no
# Japanese, so the import refuses it for its content and says so in the log:
# proof that the file was opened.
#   relative_list.sh PROGRAM
set -u
program=$(realpath "$1")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data
mkdir -p "$work/lists/sub"
printf 'english,german\r\ndog,Hund\r\ncat,Katze\r\n' >"$work/lists/sub/unit.csv"

failures=0
for run in "unit.csv|$work/lists/sub" "sub/unit.csv|$work/lists" "./sub/../sub/unit.csv|$work/lists"; do
  IFS='|' read -r argument folder <<<"$run"
  log=$work/log
  (cd "$folder" && QT_LOGGING_RULES='wordmill.lists.info=true' exec "$program" "$argument") 2>"$log" &
  pid=$!
  for _ in $(seq 100); do
    grep -q 'refused' "$log" && break
    sleep 0.1
  done
  kill -TERM "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  if grep -q 'cannot open the list' "$log" \
    || ! grep -q "\"$work/lists/sub/unit.csv\" refused: 1 problem(s), the first \"found no column of Japanese" "$log"; then
    echo "FAIL $argument in $folder: the list was not read from the folder the program was started in:"
    cat "$log"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ]
