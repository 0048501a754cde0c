#!/usr/bin/env bash
# The real program in a real X window (Xvfb, driven by xdotool): the menu's
# title is the program's name alone, a screen's title is exactly its caption,
# a message box is titled with the program's name, the menu and a screen
# hand the window system the icon in the window sizes, and a signal ends the
# program with exit status 0 within a second while a box is open or an
# exercise is on screen. With a class roster read in by the class tool
# beside the program, the learner's chooser opens over the menu; once a
# learner is chosen, the menu is titled with their name and every other
# window with its own title, " − " and the name.
#   window_titles.sh PROGRAM
set -u
program=$1

# A session bus of its own: without one, the sound library's first use asks
# the bus library to launch one for the X display, which can take seconds on
# a busy machine, and ending the program waits for the device being opened.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null; then
  exec dbus-run-session -- bash "$0" "$@"
fi
. "$(dirname "$0")/signal_end.sh"

for tool in Xvfb xdotool xprop; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed (tools/install-deps.sh installs it)"
    exit 77
  fi
done

work=$(mktemp -d)
# The program's record goes into the work folder.
export XDG_DATA_HOME="$work/data-home"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
export DISPLAY=":$(cat "$work/display")"
unset QT_QPA_PLATFORM

failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# Waits up to 10 s for at least ${2:-1} visible windows of the program whose
# title is exactly $1 and prints their ids.
windows_named() {
  local ids id
  for _ in $(seq 200); do
    ids=""
    for id in $(xdotool search --onlyvisible --class Wordmill 2>/dev/null); do
      [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ] && ids="$ids$id"$'\n'
    done
    if [ "$(printf '%s' "$ids" | grep -c .)" -ge "${2:-1}" ]; then
      printf '%s' "$ids"
      return 0
    fi
    sleep 0.05
  done
  return 1
}

titles() {
  local id
  for id in $(xdotool search --onlyvisible --class Wordmill 2>/dev/null); do
    printf '"%s" ' "$(xdotool getwindowname "$id" 2>/dev/null)"
  done
}

# The sizes of the icon pictures window $1 hands the window system, in the
# order given. The menu takes the icon just after it first shows, so wait a
# little for it.
icon_sizes() {
  local sizes
  for _ in $(seq 40); do
    sizes=$(xprop -id "$1" -notype -f _NET_WM_ICON 32c '=$0+\n' _NET_WM_ICON 2>/dev/null |
      sed -n 's/^_NET_WM_ICON=//p' | tr -d ' ' |
      awk -F, '{ i = 1; while (i < NF) { w = $i; h = $(i + 1); printf "%dx%d ", w, h; i += 2 + w * h } }')
    [ -n "$sizes" ] && break
    sleep 0.05
  done
  echo "$sizes"
}
window_icon_sizes="32x32 48x48 64x64 "

# Clicks at a point of the menu's client area, given in pixels from the top
# left of the area under the menu bar (437 pixels high).
menu_click() {
  local geometry height
  geometry=$(xdotool getwindowgeometry --shell "$menu")
  height=$(echo "$geometry" | awk -F= '/^HEIGHT=/ {print $2}')
  xdotool mousemove --window "$menu" "$1" $(( $2 + height - 437 )) click 1
  sleep 0.3
}

# Sends signal $1 and expects exit status 0 within a second.
end_with() {
  expect_signal_end "$pid" "$1" "$2" || failures=$((failures + 1))
}

# 1. The menu is titled "Wordmill"; Start with no lesson chosen opens a box
#    titled "Wordmill"; SIGTERM ends the program with the box open.
"$program" &
pid=$!
if menu=$(windows_named Wordmill | head -n1); then
  echo "ok   the menu is titled \"Wordmill\""
  sizes=$(icon_sizes "$menu")
  [ "$sizes" = "$window_icon_sizes" ] && echo "ok   the menu has the icon in the window sizes" \
    || fail "the menu's icon sizes are \"$sizes\""
  menu_click 260 368   # "start"
  menu_click 256 400   # "Start", no lesson chosen
  if windows_named Wordmill 2 >/dev/null; then
    echo "ok   the message box is titled \"Wordmill\""
  else
    fail "no message box titled \"Wordmill\" (titles: $(titles))"
  fi
  end_with TERM "with a message box open"
else
  fail "no menu window titled \"Wordmill\""
  kill -KILL "$pid"; wait "$pid"
fi

# 2. The quiz is titled "Quiz", nothing appended; SIGINT ends it there.
"$program" &
pid=$!
if menu=$(windows_named Wordmill | head -n1); then
  menu_click 248 200   # "虫　食　い"
  menu_click 260 368   # "start"
  menu_click 156 44    # lesson 1
  menu_click 256 400   # "Start"
  if quiz=$(windows_named Quiz | head -n1); then
    echo "ok   the quiz is titled \"Quiz\""
    sizes=$(icon_sizes "$quiz")
    [ "$sizes" = "$window_icon_sizes" ] && echo "ok   the quiz has the icon in the window sizes" \
      || fail "the quiz's icon sizes are \"$sizes\""
  else
    fail "no window titled exactly \"Quiz\" (titles: $(titles))"
  fi
  end_with INT "on the quiz"
else
  fail "no menu window titled \"Wordmill\""
  kill -KILL "$pid"; wait "$pid"
fi

# 3. A roster in the record: the chooser "学習者の選択" opens over the menu;
#    the learner types their number and Enter. The menu (no caption of its
#    own) is then titled with the name alone, a message box and the quiz
#    with theirs, " − " and the name; SIGHUP ends it on the quiz.
class_tool="$(dirname "$program")/wordmill-class"
name="𠮷田　花子"
printf 'sensei-pass-1\n' >"$work/password"
printf '組,番号,氏名,ふりがな\n1,1,髙橋　太郎,たかはし　たろう\n1,2,%s,よしだ　はなこ\n' "$name" >"$work/roster.csv"
if "$class_tool" teacher-password --new-password-file "$work/password" >/dev/null &&
  "$class_tool" roster "$work/roster.csv" --yes --password-file "$work/password" >/dev/null; then
  "$program" &
  pid=$!
  if chooser=$(windows_named "学習者の選択" | head -n1); then
    echo "ok   the chooser is titled \"学習者の選択\""
    xdotool windowfocus --sync "$chooser"
    xdotool key 2 Return
    if menu=$(windows_named "$name" | head -n1); then
      echo "ok   the menu is titled \"$name\""
      menu_click 248 200   # "虫　食　い"
      menu_click 260 368   # "start"
      menu_click 256 400   # "Start", no lesson chosen
      if box=$(windows_named "Wordmill − $name" | head -n1); then
        echo "ok   the message box is titled \"Wordmill − $name\""
        xdotool windowfocus --sync "$box"
        xdotool key Return
        sleep 0.3
      else
        fail "no message box titled \"Wordmill − $name\" (titles: $(titles))"
      fi
      menu_click 156 44    # lesson 1
      menu_click 256 400   # "Start"
      if windows_named "Quiz − $name" >/dev/null; then
        echo "ok   the quiz is titled \"Quiz − $name\""
      else
        fail "no window titled \"Quiz − $name\" (titles: $(titles))"
      fi
    else
      fail "no menu titled \"$name\" once chosen (titles: $(titles))"
    fi
  else
    fail "no chooser titled \"学習者の選択\" (titles: $(titles))"
  fi
  end_with HUP "with a learner chosen"
else
  fail "the class tool could not read the roster in"
fi

[ "$failures" -eq 0 ]
