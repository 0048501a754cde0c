#!/usr/bin/env bash
# cmake --install lays the program out the way it runs, and its desktop entry
# and AppStream metadata pass their validators.
#   check_install.sh BUILD_DIR
set -u
build=$1

missing=()
command -v desktop-file-validate >/dev/null || missing+=("desktop-file-validate (package desktop-file-utils)")
command -v appstreamcli >/dev/null || missing+=("appstreamcli (package appstream)")
if [ ${#missing[@]} -gt 0 ]; then
  echo "SKIPPED: not installed: ${missing[*]}; tools/install-deps.sh installs them"
  exit 77
fi

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

DESTDIR="$stage" cmake --install "$build" --prefix /usr/local >"$stage.log" 2>&1 \
  || { cat "$stage.log"; rm -f "$stage.log"; echo "FAIL cmake --install"; exit 1; }
rm -f "$stage.log"

app="$stage/opt/wordmill"
for file in "$app/wordmill" "$app/Data/N1.dat" "$app/Data/N20.dat" "$app/MDA/OK.mp3" "$app/MDA/no.mp3" \
            "$app/MDA/o'clock.mp3" "$stage/usr/local/bin/wordmill" \
            "$stage/usr/local/share/icons/hicolor/32x32/apps/org.wordmill.Wordmill.png"; do
  [ -e "$file" ] || fail "missing: ${file#$stage}"
done
[ -x "$app/wordmill" ] || fail "the program is not executable"
[ "$(ls "$app/Data" | wc -l)" -eq "$(ls "$build/Data" | grep -c '\.dat$')" ] || fail "Data/ is not the built Data/"
[ "$(ls "$app/MDA" | wc -l)" -eq "$(ls "$build/MDA" | grep -c '\.mp3$')" ] || fail "MDA/ is not the built MDA/"
[ -x "$stage/usr/local/bin/wordmill" ] || fail "the launcher is not executable"
grep -q "exec '/opt/wordmill/wordmill'" "$stage/usr/local/bin/wordmill" || fail "the launcher does not start /opt/wordmill/wordmill"

desktop="$stage/usr/local/share/applications/org.wordmill.Wordmill.desktop"
metainfo="$stage/usr/local/share/metainfo/org.wordmill.Wordmill.metainfo.xml"
if [ -f "$desktop" ]; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate"
  grep -q '^Name\[ja\]=' "$desktop" || fail "no Japanese name in the desktop entry"
  grep -q '^Comment\[ja\]=' "$desktop" || fail "no Japanese comment in the desktop entry"
  grep -q '^Categories=.*Education;' "$desktop" || fail "the desktop entry is not in Education"
  grep -q '^Icon=org.wordmill.Wordmill$' "$desktop" || fail "the desktop entry does not name the icon"
else
  fail "missing: ${desktop#$stage}"
fi
if [ -f "$metainfo" ]; then
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
else
  fail "missing: ${metainfo#$stage}"
fi

[ "$failures" -eq 0 ] && echo "installed layout, desktop entry and AppStream metadata: all well"
[ "$failures" -eq 0 ]
