#!/usr/bin/env bash
# cpack -G DEB builds a Debian package that holds the installed layout,
# depends on what the program needs, and whose program starts from the
# package's files and ends on SIGTERM with exit status 0.
#   check_package.sh BUILD_DIR
set -u
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

missing=()
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "SKIPPED: not installed: ${missing[*]} (packages cmake, dpkg-dev); tools/install-deps.sh installs them"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL cpack -G DEB"
  exit 1
fi
deb=$(ls "$work"/out/*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || { cat "$work/cpack.log"; echo "FAIL no .deb was made"; exit 1; }
echo "built $(basename "$deb")"

dpkg-deb --contents "$deb" >"$work/contents"
for path in ./opt/wordmill/wordmill ./opt/wordmill/Data/N1.dat ./opt/wordmill/MDA/OK.mp3 ./usr/bin/wordmill \
            ./usr/share/applications/org.wordmill.Wordmill.desktop \
            ./usr/share/metainfo/org.wordmill.Wordmill.metainfo.xml \
            ./usr/share/icons/hicolor/32x32/apps/org.wordmill.Wordmill.png; do
  grep -q " $path\$" "$work/contents" || fail "the package lacks $path"
done
depends=$(dpkg-deb --field "$deb" Depends)
for package in libqt6widgets6 libsdl2-mixer-2.0-0 libsdl2-2.0-0 qt6-qpa-plugins fonts-ipafont-gothic fonts-ipafont-mincho; do
  [[ "$depends" == *"$package"* ]] || fail "the package does not depend on $package (Depends: $depends)"
done

dpkg-deb --extract "$deb" "$work/root"

# SDL2 and SDL2_mixer are loaded at run time, after the first window, so the
# program must not name them among the libraries it needs at start: the
# Depends line above is what brings them.
if command -v readelf >/dev/null; then
  needed=$(readelf -d "$work/root/opt/wordmill/wordmill" | grep NEEDED)
  if [[ "$needed" == *libSDL2* ]]; then
    fail "the program is linked against SDL: $(grep SDL <<<"$needed")"
  fi
fi

# The program as the package lays it out: it finds its lessons and sounds
# beside itself, starts, and ends on SIGTERM.
QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy "$here/ends_on_signal.sh" "$work/root/opt/wordmill/wordmill" \
  || fail "the packaged program did not start and end"

[ "$failures" -eq 0 ] && echo "the Debian package: all well"
[ "$failures" -eq 0 ]
