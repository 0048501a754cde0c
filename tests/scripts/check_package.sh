#!/usr/bin/env bash
# A release build of the program alone, as a user makes it, and cpack -G DEB
# from it: the package that holds the installed layout under
# /usr and nothing outside it, depends on what the program needs, passes
# lintian (but for the maintainer's missing address, below) and
# appstreamcli's strict validation, whose program starts from the package's
# files and ends on SIGTERM with exit status 0, and whose removal leaves
# nothing under /usr.
#   check_package.sh SOURCE_DIR
set -u
source=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

missing=()
for tool in cpack dpkg-deb dpkg-shlibdeps lintian appstreamcli; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "SKIPPED: not installed: ${missing[*]} (packages cmake, dpkg-dev, lintian, appstream); tools/install-deps.sh installs them"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# Release, without the tests: the package's own targets and nothing else.
build="$work/build"
if ! cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release -DWORDMILL_TESTS=OFF >"$work/build.log" 2>&1 \
   || ! cmake --build "$build" -j"$(nproc)" >>"$work/build.log" 2>&1; then
  tail -n 40 "$work/build.log"
  echo "FAIL the release build of the program"
  exit 1
fi

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL cpack -G DEB"
  exit 1
fi
deb=$(ls "$work"/out/*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || { cat "$work/cpack.log"; echo "FAIL no .deb was made"; exit 1; }
echo "built $(basename "$deb")"

dpkg-deb --contents "$deb" >"$work/contents"
for path in ./usr/lib/wordmill/wordmill ./usr/lib/wordmill/Data/N1.dat ./usr/lib/wordmill/Data/N22.dat \
            ./usr/lib/wordmill/MDA/OK.mp3 ./usr/lib/wordmill/MDA/no.mp3 ./usr/bin/wordmill ./usr/bin/wordmill-lesson ./usr/bin/wordmill-class \
            ./usr/lib/wordmill/modules/libwordmill_{chart,zip}.so \
            ./usr/share/applications/org.wordmill.Wordmill.desktop \
            ./usr/share/metainfo/org.wordmill.Wordmill.metainfo.xml \
            ./usr/share/icons/hicolor/{32x32,48x48,64x64,128x128,256x256}/apps/org.wordmill.Wordmill.png \
            ./usr/share/man/man1/wordmill.1.gz ./usr/share/man/man1/wordmill-{lesson,class}.1.gz \
            ./usr/share/doc/wordmill/copyright ./usr/share/doc/wordmill/changelog.gz; do
  grep -q " $path\$" "$work/contents" || fail "the package lacks $path"
done
outside=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '^\./$' | grep -v '^\./usr/' | head -5)
[ -z "$outside" ] || fail "the package has files outside /usr: $outside"
maintainer=$(dpkg-deb --field "$deb" Maintainer)
[ -n "$maintainer" ] || fail "the package has no Maintainer field"
depends=$(dpkg-deb --field "$deb" Depends)
for package in libqt6widgets6 libsdl2-mixer-2.0-0 libsdl2-2.0-0 qt6-qpa-plugins fonts-ipafont-gothic fonts-ipafont-mincho \
  libqt6sql6-sqlite qt6-translations-l10n libquazip1-qt6; do
  [[ "$depends" == *"$package"* ]] || fail "the package does not depend on $package (Depends: $depends)"
done
# The voice for an own list's new words is recommended, not required.
recommends=$(dpkg-deb --field "$deb" Recommends)
for package in flite sox lame; do
  [[ "$recommends" == *"$package"* ]] || fail "the package does not recommend $package (Recommends: $recommends)"
done

dpkg-deb --extract "$deb" "$work/root"

# SDL2 and SDL2_mixer are loaded at run time, after the first window, so the
# program must not name them among the libraries it needs at start: the
# Depends line above is what brings them.
if command -v readelf >/dev/null; then
  needed=$(readelf -d "$work/root/usr/lib/wordmill/wordmill" | grep NEEDED)
  if [[ "$needed" == *libSDL2* ]]; then
    fail "the program is linked against SDL: $(grep SDL <<<"$needed")"
  fi
fi

# The program as the package lays it out: it finds its lessons and sounds
# beside itself, starts, and ends on SIGTERM.
QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy "$here/ends_on_signal.sh" "$work/root/usr/lib/wordmill/wordmill" \
  || fail "the packaged program did not start and end"

desktop="$work/root/usr/share/applications/org.wordmill.Wordmill.desktop"
grep -qx 'Exec=/usr/bin/wordmill %f' "$desktop" || fail "the menu entry does not run /usr/bin/wordmill: $(grep '^Exec=' "$desktop")"
grep -qx 'TryExec=/usr/bin/wordmill' "$desktop" || fail "the menu entry does not try /usr/bin/wordmill"
grep -qxF "exec '/usr/lib/wordmill/wordmill' \"\$@\"" "$work/root/usr/bin/wordmill" \
  || fail "the launcher does not start /usr/lib/wordmill/wordmill: $(tail -n1 "$work/root/usr/bin/wordmill")"
appstreamcli validate --no-net --strict "$work/root/usr/share/metainfo/org.wordmill.Wordmill.metainfo.xml" \
  || fail "appstreamcli validate --no-net --strict"

# lintian: no error and no warning but these, which all come from the one
# thing the package cannot give: the project has no address for its
# maintainer, and Debian's form for the Maintainer field and for a
# changelog entry's closing line is "Name <address>".
#   E malformed-contact                 the Maintainer field is a name alone
#   W syntax-error-in-debian-changelog  the changelog entry's closing line
#                                       has no address, so it does not
#                                       parse as one (and the entry then
#                                       runs to the end of the file)
lintian --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1
echo "lintian:"
sed 's/^/  /' "$work/lintian"
unexplained=$(grep -E '^[EW]: ' "$work/lintian" \
  | grep -vE '^E: wordmill: malformed-contact Maintainer ' \
  | grep -vE '^W: wordmill: syntax-error-in-debian-changelog "(badly formatted trailer line|found eof where expected more change data or trailer)" \[usr/share/doc/wordmill/changelog.gz:[0-9]+\]$')
[ -z "$unexplained" ] || fail "lintian: $unexplained"

# Installed into a root of its own by dpkg and removed again: nothing is
# left under /usr.
dpkg_root="$work/dpkg-root"
mkdir -p "$dpkg_root/var/lib/dpkg/info" "$dpkg_root/var/lib/dpkg/updates"
touch "$dpkg_root/var/lib/dpkg/status"
if ! dpkg --root="$dpkg_root" --force-depends --force-not-root -i "$deb" >"$work/dpkg.log" 2>&1; then
  cat "$work/dpkg.log"
  fail "dpkg -i into a root of its own"
elif [ ! -x "$dpkg_root/usr/lib/wordmill/wordmill" ]; then
  fail "dpkg -i did not install the program"
elif ! dpkg --root="$dpkg_root" --force-not-root -r wordmill >"$work/dpkg.log" 2>&1; then
  cat "$work/dpkg.log"
  fail "dpkg -r"
else
  left=$(cd "$dpkg_root" && find usr 2>/dev/null | head -5)
  [ -z "$left" ] || fail "left under /usr after dpkg -r: $left"
fi

[ "$failures" -eq 0 ] && echo "the Debian package: all well"
[ "$failures" -eq 0 ]
