#!/usr/bin/env bash
# Makes docs/window.png: builds Zorvane.exe, starts it under Wine in a small virtual desktop on a
# private Xvfb display (no display of your own is needed), photographs the desktop and ends
# everything it started. The window is shown at 20, 20 of a desktop just larger than it.
# `scripts/screenshot.sh 144` shows it on a screen of 144 dpi (150 %) and makes
# docs/window-150.png; any other dpi of 96 and above works the same way.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${ZORVANE_BUILD:-$root/build/win64}"  # the Windows build folder, shared with scripts/test.sh
dpi="${1:-96}"
scale() { echo $(( ($1 * dpi + 48) / 96 )); }  # 96-dpi pixels on this screen, rounded
if [ "$dpi" = 96 ]; then
  out="$root/docs/window.png"
else
  out="$root/docs/window-$(( (dpi * 100 + 48) / 96 )).png"
fi
desktop="$(scale 433)x$(scale 182)"

"$root/scripts/install-deps.sh" cmake make g++-mingw-w64-x86-64 wine wine64 fonts-wine xvfb imagemagick ||
  { echo "could not install the tools" >&2; exit 1; }
(cd "$root" && cmake --preset win64 -B "$build" >/dev/null)
cmake --build "$build" --target Zorvane -j2

work=$(mktemp -d)
xpid="" wpid=""
export WINEPREFIX="$build/screenshot-prefix-$dpi" WINEDEBUG=-all
cleanup() {
  [ -n "$wpid" ] && kill "$wpid" 2>/dev/null
  wineserver -k 2>/dev/null || true
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

cp "$build/app/win32/Zorvane.exe" "$work/"
printf '[SETTINGS]\r\nWindow left=20\r\nWindow top=20\r\n' \
  >"$work/Settings.ini"

display=":$((100 + RANDOM % 400))"
Xvfb "$display" -screen 0 640x480x24 >/dev/null 2>&1 &
xpid=$!
sleep 1
. "$root/cmake/wine-loader.sh"
# A new prefix takes a while to set up; do it before the window is timed.
DISPLAY=$display "$wine_loader" wineboot -i >/dev/null 2>&1 || true
# Wine draws the caption buttons with the Marlett symbol font, and without it shows the letters
# "0 1 r". This Wine loads fonts only from the prefix's C:\windows\Fonts (and fontconfig's
# folders), which wineboot leaves empty here, while Debian's fonts-wine puts Wine's own fonts
# (Marlett, Tahoma, MS Sans Serif, ...) in /usr/share/wine/fonts: they are copied in.
cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
# The screen's resolution, which Wine reads as it starts: set it, then end this prefix's server.
for key in 'HKCU\Control Panel\Desktop' \
  'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
  DISPLAY=$display "$wine_loader" reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
done
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
DISPLAY=$display "$wine_loader" explorer /desktop=Zorvane,"$desktop" "$work/Zorvane.exe" >/dev/null 2>&1 &
wpid=$!
sleep "${SCREENSHOT_WAIT:-6}"
mkdir -p "$(dirname "$out")"
DISPLAY=$display import -window root -crop "$desktop+0+0" +repage "$out"
echo "saved $out"
