#!/usr/bin/env bash
# Builds Zorvane.exe (64-bit Windows, with MinGW-w64) and starts it. On Linux it runs under Wine
# and needs a display: a desktop session, or `xvfb-run -a scripts/run-window.sh` to try it
# headless. Arguments are handed to the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${ZORVANE_BUILD:-$root/build/win64}"  # the Windows build folder, shared with scripts/test.sh

"$root/scripts/install-deps.sh" cmake make googletest g++-mingw-w64-x86-64 wine wine64 ||
  { echo "could not install the build tools" >&2; exit 1; }
(cd "$root" && cmake --preset win64 -B "$build" >/dev/null)
cmake --build "$build" --target Zorvane -j2

exe="$build/app/win32/Zorvane.exe"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: Zorvane is a window and needs one to show." >&2
  echo "Run this from a desktop session, or headless as: xvfb-run -a $0" >&2
  echo "(scripts/screenshot.sh makes a picture of the window without a display.)" >&2
  exit 1
fi

echo "Starting $exe (Settings.ini is kept beside it)"
# The user's own Wine prefix unless WINEPREFIX names another; the first start sets it up.
. "$root/cmake/wine-loader.sh"
WINEDEBUG=${WINEDEBUG:--all} exec "$wine_loader" "$exe" "$@"
