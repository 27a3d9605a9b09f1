#!/usr/bin/env bash
# Checks the release as people get it. Builds it with scripts/release.sh from a fresh clone of
# the committed tree in a temporary folder, then checks: the files each archive holds, the
# Windows programs from the x64 zip under Wine (alone in their folder, so no DLL beside them),
# the Debian package with lintian and unpacked into a temporary root, the man page rendered with
# every warning on, and that the man page and --help name the same options.
# Ends with a count line and counts each check as a test case (scripts/counts.sh); exits non-zero
# on any failure.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/counts.sh"

"$root/scripts/install-deps.sh" git cmake make g++ g++-mingw-w64-x86-64 g++-mingw-w64-i686 \
  dpkg-dev lintian groff man-db zip unzip file wine wine64 xvfb xauth x11-utils ||
  { echo "could not install the release tools"; exit 1; }

version=$(sed -nE 's/^project\(Zorvane VERSION ([0-9.]+).*/\1/p' "$root/CMakeLists.txt")
work=$(mktemp -d)
export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:-$root/build/release-tests/wineprefix}"
cleanup() {
  wineserver -k 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

passed=0 failed=0
check() {
  local name=$1; shift
  if "$@"; then
    echo "ok    $name"; passed=$((passed + 1))
  else
    echo "FAIL  $name"; failed=$((failed + 1))
  fi
}
# Compares two sorted lists of names and shows the difference.
same_list() {
  local label=$1 expected=$2 actual=$3
  [ "$expected" = "$actual" ] && return 0
  echo "$label: expected and found differ:"
  diff <(echo "$expected") <(echo "$actual")
  return 1
}

# Builds from what is committed: the clone sees neither uncommitted edits nor build folders.
build_release() {
  git clone -q --no-local "$root" "$work/src" || return 1
  (cd "$work/src" && scripts/release.sh) >"$work/release.log" 2>&1 ||
    { tail -n 40 "$work/release.log"; return 1; }
}
check "release.sh builds from a fresh clone" build_release
dist=$work/src/dist
zip64=$dist/Zorvane-$version-windows-x64.zip
zip32=$dist/Zorvane-$version-windows-x86.zip
deb=$dist/zorvane-cli_${version}_amd64.deb
tgz=$dist/zorvane-cli-$version-linux-x86_64.tar.gz

dist_is_complete() {
  same_list "dist/" "$(printf '%s\n' SHA256SUMS "${zip64##*/}" "${zip32##*/}" "${deb##*/}" \
    "${tgz##*/}" | sort)" "$(ls "$dist" | sort)" &&
    (cd "$dist" && sha256sum --quiet -c SHA256SUMS)
}
check "dist/ holds the four packages and their SHA256SUMS" dist_is_complete

# A zip holds the four files at its top, and programs built for its architecture.
zip_holds() {
  local zip=$1 machine=$2
  same_list "${zip##*/}" "$(printf '%s\n' LICENSE.txt README.txt Zorvane.exe zorvane-cli.exe)" \
    "$(unzip -Z1 "$zip" | LC_ALL=C sort)" || return 1
  local dir; dir=$(mktemp -d -p "$work")
  unzip -q "$zip" -d "$dir" || return 1
  for exe in Zorvane.exe zorvane-cli.exe; do
    file -b "$dir/$exe" | grep -q "$machine" || { echo "$exe: $(file -b "$dir/$exe")"; return 1; }
  done
  file -b "$dir/README.txt" | grep -q "CRLF" || { echo "README.txt lacks Windows line ends"; return 1; }
}
check "the x64 zip holds exactly its four files, 64-bit programs" zip_holds "$zip64" "PE32+ .*x86-64"
check "the x86 zip holds exactly its four files, 32-bit programs" zip_holds "$zip32" "PE32 .*Intel 80386"

linux_files() {
  printf '%s\n' "$1bin/zorvane-cli" "$1share/doc/zorvane-cli/changelog.gz" \
    "$1share/doc/zorvane-cli/copyright" "$1share/man/man1/zorvane-cli.1.gz" | LC_ALL=C sort
}
deb_holds() {
  same_list "${deb##*/}" "$(linux_files ./usr/)" \
    "$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | LC_ALL=C sort)"
}
tgz_holds() {
  same_list "${tgz##*/}" "$(linux_files "zorvane-cli-$version-linux-x86_64/")" \
    "$(tar -tzf "$tgz" | grep -v '/$' | LC_ALL=C sort)"
}
check "the .deb holds exactly its four files" deb_holds
check "the .tar.gz holds exactly its four files" tgz_holds

# The Windows programs, run from a folder that holds nothing but what the x64 zip unpacks.
win=$work/win64
unzip -q "$zip64" -d "$win" 2>/dev/null
"$root/cmake/wine-run" wineboot -i >/dev/null 2>&1
cli_version_under_wine() {
  local said; said=$(cd "$win" && "$root/cmake/wine-run" zorvane-cli.exe --version | tr -d '\r')
  [ "$said" = "zorvane-cli $version" ] || { echo "zorvane-cli.exe --version said: $said"; return 1; }
}
check "zorvane-cli.exe --version from the x64 zip runs under Wine" cli_version_under_wine
# Starts the program on a private Xvfb display, waits for its window to be shown, then ends it.
window_starts_under_wine() {
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    "$1" "$2" & pid=$!
    for _ in $(seq 120); do
      for id in $(xwininfo -root -tree 2>/dev/null | sed -nE "s/^ *(0x[0-9a-f]+) \"Zorvane\": .*/\1/p"); do
        if xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable"; then
          kill "$pid"; wineserver -k; exit 0
        fi
      done
      kill -0 "$pid" 2>/dev/null || { echo "Zorvane.exe ended before its window showed"; exit 1; }
      sleep 0.5
    done
    echo "no Zorvane window within 60 s"; kill "$pid"; wineserver -k; exit 1
  ' _ "$root/cmake/wine-run" "$win/Zorvane.exe"
}
check "Zorvane.exe from the x64 zip starts under Wine, its window shown" window_starts_under_wine

# Errors fail the check; warnings and notes are shown.
lintian_has_no_error() {
  lintian --fail-on error "$deb" 2>&1 | grep -v '^running with root privileges'
  return "${PIPESTATUS[0]}"
}
check "lintian finds no error in the .deb" lintian_has_no_error

debroot=$work/debroot
dpkg-deb -x "$deb" "$debroot" 2>/dev/null
deb_cli_runs() {
  local said; said=$("$debroot/usr/bin/zorvane-cli" --version)
  [ "$said" = "zorvane-cli $version" ] || { echo "zorvane-cli --version said: $said"; return 1; }
}
check "zorvane-cli --version runs from the unpacked .deb" deb_cli_runs

page=$debroot/usr/share/man/man1/zorvane-cli.1.gz
man_renders_cleanly() {
  local warnings
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -l "$page" 2>&1 >/dev/null;
    zcat "$page" | LC_ALL=C.UTF-8 groff -ww -man -z 2>&1)
  [ -z "$warnings" ] || { echo "$warnings"; return 1; }
  # The page is read whole before it is searched: grep -q would stop reading at the first match,
  # and man, cut off in mid-write, would fail the pipeline.
  local text; text=$(LC_ALL=C.UTF-8 man -l "$page" 2>/dev/null)
  grep -q "zorvane-cli $version" <<<"$text" || { echo "the page does not name zorvane-cli $version"; return 1; }
}
check "man -l renders the page with no warning" man_renders_cleanly

# The options named in a text: every word that begins with two hyphens.
options_in() { grep -oE -- '--[a-z][a-z-]*' | LC_ALL=C sort -u; }
man_and_help_agree() {
  same_list "options of the man page (expected) against --help (found)" \
    "$(zcat "$page" | sed 's/\\-/-/g; s/\\f[BIRP]//g' | options_in)" \
    "$("$debroot/usr/bin/zorvane-cli" --help | options_in)"
}
check "the man page and --help name the same options" man_and_help_agree

echo "release checks: $passed passed, $failed failed"
count passed "$passed"
count failed "$failed"
[ "$failed" -eq 0 ]
