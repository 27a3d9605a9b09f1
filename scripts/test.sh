#!/usr/bin/env bash
# Builds Zorvane natively and for Windows (x86_64 and i686) and runs every test: the native
# suite, the same suite and the window tests under Wine64 on Xvfb, the sanitized suite, the
# hostile-file program and the fuzz targets. Ends with one summary line.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)

"$root/scripts/install-deps.sh" cmake make g++ googletest mingw-w64 g++-mingw-w64-x86-64 \
  g++-mingw-w64-i686 wine wine64 xvfb xauth clang-14 libclang-rt-14-dev libfuzzer-14-dev \
  git lintian groff man-db dpkg-dev zip unzip file x11-utils \
  || { echo "could not install the build tools"; exit 1; }

passed=0 failed=0 failures=()
# Runs one step; a ctest step adds its counts, any other step counts as one test.
step() {
  local name=$1; shift
  echo "=== $name"
  local log; log=$(mktemp)
  "$@" 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  local line; line=$(grep -E "tests passed, [0-9]+ tests failed out of [0-9]+" "$log" | tail -1)
  if [ -n "$line" ]; then
    local total fail
    total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
    fail=$(sed -E 's/.*, ([0-9]+) tests failed.*/\1/' <<<"$line")
    passed=$((passed + total - fail)); failed=$((failed + fail))
    [ "$rc" -ne 0 ] && [ "$fail" -eq 0 ] && failed=$((failed + 1))
  elif [ "$rc" -eq 0 ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
  fi
  [ "$rc" -ne 0 ] && failures+=("$name")
  rm -f "$log"
  return 0
}

native() {
  cmake -S . -B build/native -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
    cmake --build build/native -j"$jobs" &&
    ctest --test-dir build/native --output-on-failure -j"$jobs"
}

export WINEDEBUG=-all
export WINEPREFIX="$root/build/win64/wineprefix"
windows64() {
  cmake -S . -B build/win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release >/dev/null &&
    cmake --build build/win64 -j"$jobs" &&
    { "$root/cmake/wine-run" wineboot -i >/dev/null 2>&1 || true; } &&
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build/win64 --output-on-failure
}

windows32() {
  cmake -S . -B build/win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
    -DCMAKE_BUILD_TYPE=Release -DZORVANE_TESTS=OFF >/dev/null &&
    cmake --build build/win32 -j"$jobs"
}

step "native build and tests" native
step "Windows x86_64 build and tests under Wine64" windows64
wineserver -k 2>/dev/null
step "Windows i686 build" windows32
[ -x scripts/sanitized-tests.sh ] && step "sanitized native tests" scripts/sanitized-tests.sh
[ -x fuzz/run.sh ] && step "fuzz targets" fuzz/run.sh
step "release packages from a fresh clone" scripts/release-tests.sh

echo
[ ${#failures[@]} -gt 0 ] && printf 'failed step: %s\n' "${failures[@]}"
echo "Summary: $passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ ${#failures[@]} -eq 0 ]
