#!/usr/bin/env bash
# cmake --install lays the program out the way it runs, every file under the
# prefix it is given, with a desktop entry and AppStream metadata that pass
# their validators. Then as a learner without root: a user who owns a copy
# of the build installs it under a home folder of their own, the install
# step writes nothing outside that prefix (and the manifest in the build),
# the menu entry's command starts the installed program under that user's
# own X server, 終了(&E) ends it with status 0, and cmake_uninstall.cmake
# leaves no file under the prefix.
#   check_install.sh BUILD_DIR
set -u
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

missing=()
command -v desktop-file-validate >/dev/null || missing+=("desktop-file-validate (package desktop-file-utils)")
command -v appstreamcli >/dev/null || missing+=("appstreamcli (package appstream)")
for tool in Xvfb xdotool setpriv; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "SKIPPED: not installed: ${missing[*]}; tools/install-deps.sh installs them"
  exit 77
fi

work=$(mktemp -d)
chmod 755 "$work"
xvfb=""
program=""
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# Every file the build says it installs, relative to the prefix.
expected_files() {
  echo "lib/wordmill/wordmill"
  echo "lib/wordmill/modules/libwordmill_chart.so"
  echo "lib/wordmill/modules/libwordmill_zip.so"
  echo "lib/wordmill/say_word.sh"
  (cd "$build" && ls Data/*.dat MDA/*.mp3) | sed 's|^|lib/wordmill/|'
  cat <<'EOF'
bin/wordmill
bin/wordmill-lesson
bin/wordmill-class
share/applications/org.wordmill.Wordmill.desktop
share/metainfo/org.wordmill.Wordmill.metainfo.xml
share/icons/hicolor/32x32/apps/org.wordmill.Wordmill.png
share/icons/hicolor/48x48/apps/org.wordmill.Wordmill.png
share/icons/hicolor/64x64/apps/org.wordmill.Wordmill.png
share/icons/hicolor/128x128/apps/org.wordmill.Wordmill.png
share/icons/hicolor/256x256/apps/org.wordmill.Wordmill.png
share/man/man1/wordmill.1.gz
share/man/man1/wordmill-lesson.1.gz
share/man/man1/wordmill-class.1.gz
share/doc/wordmill/copyright
share/doc/wordmill/changelog.gz
EOF
}

# Checks an installed tree: $1 the folder the prefix $2 lies in (a DESTDIR
# or /), $3 what to call it in messages.
check_tree() {
  local root=$1 prefix=$2 what=$3 file
  local top="$root$prefix"
  expected_files | sort >"$work/expected"
  (cd "$top" && find . -type f -o -type l | sed 's|^\./||' | sort) >"$work/found"
  if ! cmp -s "$work/expected" "$work/found"; then
    fail "$what: the installed files are not the expected ones (< expected, > found):"
    diff "$work/expected" "$work/found" | grep '^[<>]' | head -20
  fi
  [ -x "$top/lib/wordmill/wordmill" ] || fail "$what: the program is not executable"
  [ -x "$top/bin/wordmill-lesson" ] || fail "$what: wordmill-lesson is not executable"
  [ -x "$top/bin/wordmill-class" ] || fail "$what: wordmill-class is not executable"
  local launcher="$top/bin/wordmill"
  [ -x "$launcher" ] || fail "$what: the launcher is not executable"
  local quoted=${prefix//\'/\'\\\'\'}
  grep -qxF "exec '$quoted/lib/wordmill/wordmill' \"\$@\"" "$launcher" \
    || fail "$what: the launcher does not start $prefix/lib/wordmill/wordmill with its arguments: $(tail -n1 "$launcher")"
  sh -n "$launcher" || fail "$what: the launcher is not a valid shell script"

  local desktop="$top/share/applications/org.wordmill.Wordmill.desktop"
  if [ -f "$desktop" ]; then
    desktop-file-validate "$desktop" || fail "$what: desktop-file-validate"
    grep -q '^Name\[ja\]=' "$desktop" || fail "$what: no Japanese name in the desktop entry"
    grep -q '^Comment\[ja\]=' "$desktop" || fail "$what: no Japanese comment in the desktop entry"
    grep -q '^Categories=.*Education;' "$desktop" || fail "$what: the desktop entry is not in Education"
    grep -q '^Icon=org.wordmill.Wordmill$' "$desktop" || fail "$what: the desktop entry does not name the icon"
    grep -q '^MimeType=' "$desktop" && fail "$what: the desktop entry claims file types"
    grep -qxF "TryExec=$(sed 's/\\/\\\\/g' <<<"$prefix/bin/wordmill")" "$desktop" \
      || fail "$what: TryExec= is not the launcher: $(grep '^TryExec=' "$desktop")"
    [ "$(exec_command "$desktop")" = "$prefix/bin/wordmill" ] \
      || fail "$what: Exec= does not run the launcher: $(grep '^Exec=' "$desktop")"
    grep -q '^Exec=.* %f$' "$desktop" || fail "$what: Exec= does not take a file: $(grep '^Exec=' "$desktop")"
  fi
  local metainfo="$top/share/metainfo/org.wordmill.Wordmill.metainfo.xml"
  [ -f "$metainfo" ] && { appstreamcli validate --no-net --strict "$metainfo" || fail "$what: appstreamcli validate --strict"; }
  for size in 32 48 64 128 256; do
    file="$top/share/icons/hicolor/${size}x${size}/apps/org.wordmill.Wordmill.png"
    [ -f "$file" ] && [ "$(png_size "$file")" != "${size}x$size" ] \
      && fail "$what: the ${size}x$size icon is $(png_size "$file")"
  done
}

# A PNG's size as WxH, from its header.
png_size() {
  python3 -c 'import struct, sys
d = open(sys.argv[1], "rb").read(24)
print("%dx%d" % struct.unpack(">II", d[16:24]) if d[:8] == b"\x89PNG\r\n\x1a\n" else "not a PNG")' "$1"
}

# The program a desktop entry's Exec= runs, its quoting and escapes undone
# (the entry's file-format escapes first, then the command line's).
exec_command() {
  python3 - "$1" <<'EOF'
import sys, shlex
for line in open(sys.argv[1], encoding="utf-8"):
    if line.startswith("Exec="):
        value = line[5:].rstrip("\n").replace("\\\\", "\\")
        print(shlex.split(value.replace("%%", "%"))[0])
        break
EOF
}

# 1. A packager's staged install under /usr/local, and a prefix with a blank
#    and a quote in it, as a learner's home folder may have.
for prefix in /usr/local "/home/Ann O'Neil/apps"; do
  stage="$work/stage"
  rm -rf "$stage"
  if ! DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    fail "cmake --install --prefix $prefix"
    continue
  fi
  outside=$(cd "$stage" && find . -type f -o -type l | sed 's|^\.||' | grep -vF "$prefix/" | head -5)
  [ -z "$outside" ] && [ ! -e "$stage/opt" ] || fail "prefix $prefix: files outside the prefix: $outside"
  check_tree "$stage" "$prefix" "prefix $prefix"
done

# 2. A learner without root. As root, the test runs as the unprivileged
#    user nobody through setpriv (a user the password database knows, as the
#    session bus wants); otherwise as the user it is.
learner=()
uid=$(id -u)
gid=$(id -g)
if [ "$uid" -eq 0 ]; then
  uid=$(id -u nobody) && gid=$(id -g nobody) || { echo "SKIPPED: no user nobody to install as"; exit 77; }
  learner=(setpriv --reuid="$uid" --regid="$gid" --clear-groups --)
  # Where X servers put their sockets; root makes it as the system would.
  mkdir -p /tmp/.X11-unix && chmod 1777 /tmp/.X11-unix
fi
home="$work/home"
copy="$work/build"
mkdir -p "$home" "$copy" "$work/run"
chmod 700 "$work/run"
# A build of their own: the build folder copied without its object files,
# its install scripts pointed at the copy, then handed to the user (cmake
# --install writes its manifest into the build folder).
tar -C "$build" --exclude=CMakeFiles --exclude='*_autogen' --exclude=Testing --exclude='test_*' -cf - . \
  | tar -C "$copy" -xf -
rm -f "$copy/install_manifest.txt"
find "$copy" -name '*.cmake' -exec sed -i "s|$build/|$copy/|g; s|$build\"|$copy\"|g" {} +
chown -R "$uid:$gid" "$home" "$copy" "$work/run"
# The learner's own environment: nothing of the test's but the sanitizer's
# options.
learner+=(env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$work/run" TMPDIR="$home/tmp"
          LANG=C.UTF-8 ASAN_OPTIONS="${ASAN_OPTIONS:-}")
as_learner() { "${learner[@]}" "$@"; }
as_learner mkdir -p "$home/tmp"
touch "$work/before"
sleep 1
if ! as_learner cmake --install "$copy" --prefix "$home/.local" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  fail "cmake --install --prefix ~/.local as user $uid"
else
  check_tree "" "$home/.local" "~/.local"
  # What the install step wrote: under the prefix, and the manifest.
  written=$( { find "$work" -newer "$work/before" -user "$uid" \( -type f -o -type l \) ; \
               find /tmp /var/tmp /dev/shm -xdev -user "$uid" -newer "$work/before" 2>/dev/null | grep -v "^$work"; } \
             | grep -v "^$home/.local/" | grep -vxF "$copy/install_manifest.txt")
  [ -z "$written" ] || fail "the install step wrote outside the prefix: $(head -5 <<<"$written")"
  [ "$(stat -c %u "$home/.local/lib/wordmill/wordmill")" = "$uid" ] || fail "the installed program is not the learner's"
  # The installed lesson tool finds the program's folder from bin/: it reads
  # a workbook through the program's module, makes a recording only for the
  # word the program has none of, and stores the list in the learner's data.
  if as_learner python3 -c 'import openpyxl' 2>/dev/null; then
    as_learner python3 -c 'import sys, openpyxl
book = openpyxl.Workbook()
for row in (("dog", "犬"), ("walrus", "セイウチ")):
    book.active.append(row)
book.save(sys.argv[1])' "$home/tmp/animals.xlsx"
    if ! as_learner "$home/.local/bin/wordmill-lesson" import "$home/tmp/animals.xlsx" >"$work/import.log" 2>&1; then
      fail "the installed wordmill-lesson refused a workbook: $(tr '\n' ' ' <"$work/import.log")"
    else
      grep -q '2 word(s) found' "$work/import.log" || fail "the installed wordmill-lesson did not read both words"
      if grep -q 'install the Debian package' "$work/import.log"; then
        grep -q 'no recording for: walrus$' "$work/import.log" \
          || fail "without the speech tools, the installed wordmill-lesson names other words: $(tr '\n' ' ' <"$work/import.log")"
      else
        grep -q ', 1 new recording(s)$' "$work/import.log" \
          || fail "the installed wordmill-lesson did not record walrus alone: $(tr '\n' ' ' <"$work/import.log")"
      fi
      [ -f "$home/.local/share/Wordmill/lists/index.json" ] || fail "the imported list is not in the learner's data"
    fi
  fi
fi

# 3. The menu entry's command under the learner's own X server and session
#    bus; 終了(&E) on the menu ends it with status 0.
desktop="$home/.local/share/applications/org.wordmill.Wordmill.desktop"
if [ -f "$desktop" ]; then
  command=$(exec_command "$desktop")
  "${learner[@]}" Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
  done
  display=":$(cat "$work/display")"
  "${learner[@]}" DISPLAY="$display" SDL_AUDIODRIVER=dummy dbus-run-session -- "$command" >"$work/program.log" 2>&1 &
  program=$!
  menu=""
  for _ in $(seq 300); do
    menu=$(DISPLAY="$display" xdotool search --onlyvisible --class Wordmill 2>/dev/null | head -n1)
    [ -n "$menu" ] && break
    sleep 0.05
  done
  if [ -z "$menu" ]; then
    fail "the installed program showed no window: $(cat "$work/program.log")"
  else
    exe=$(readlink "/proc/$(pgrep -u "$uid" -x wordmill | head -n1)/exe" 2>/dev/null)
    [ "$exe" = "$home/.local/lib/wordmill/wordmill" ] || fail "the window is not the installed program's (runs $exe)"
    [ "$(DISPLAY="$display" xdotool getwindowname "$menu")" = "Wordmill" ] || fail "the window is not the menu"
    # 終了(&E) is the first item of the menu bar, above the 437-pixel client area.
    height=$(DISPLAY="$display" xdotool getwindowgeometry --shell "$menu" | awk -F= '/^HEIGHT=/ {print $2}')
    DISPLAY="$display" xdotool mousemove --window "$menu" 20 $(( (height - 437) / 2 )) click 1
    status=""
    for _ in $(seq 100); do
      if ! kill -0 "$program" 2>/dev/null; then
        wait "$program"
        status=$?
        break
      fi
      sleep 0.05
    done
    program_pid=$program
    program=""
    if [ -z "$status" ]; then
      fail "終了(&E) did not end the installed program within 5 s"
      kill "$program_pid" 2>/dev/null
    elif [ "$status" -ne 0 ]; then
      fail "the installed program ended with status $status: $(cat "$work/program.log")"
    else
      echo "the installed program started from its menu entry as user $uid and ended on 終了(&E)"
    fi
  fi
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  xvfb=""
fi

# 4. Removal: no file left under the prefix, no folder of the program's own.
if [ -f "$copy/install_manifest.txt" ]; then
  as_learner cmake -P "$copy/cmake_uninstall.cmake" >"$work/uninstall.log" 2>&1 \
    || { cat "$work/uninstall.log"; fail "cmake_uninstall.cmake"; }
  # The learner's record stays: it is their own data, kept in the same
  # share/ folder as the installed files when installing into ~/.local.
  left=$(find "$home/.local" \( -type f -o -type l \) -not -path "$home/.local/share/Wordmill/*")
  [ -z "$left" ] || fail "files left after removal: $(head -5 <<<"$left")"
  for folder in lib/wordmill share/doc/wordmill; do
    [ -e "$home/.local/$folder" ] && fail "left after removal: ~/.local/$folder"
  done
fi

[ "$failures" -eq 0 ] && echo "installed layout, desktop entry, AppStream metadata, a learner's own install and its removal: all well"
[ "$failures" -eq 0 ]
