#!/usr/bin/env bash
# Builds Zorvane natively and for Windows (x86_64 and i686) through the presets of
# CMakePresets.json, warnings as errors, and runs every check: the format of the tracked sources,
# the native suite, the same suite and the window tests under Wine64 on Xvfb, the sanitized
# suite, the thread-sanitized planned run, the hostile-file program, the fuzz targets and the
# release packages. Counts test cases apart from steps, each step's from the counts its programs
# write, and ends with one closing line, "Summary: N passed, N failed".
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)

"$root/scripts/install-deps.sh" cmake make g++ googletest mingw-w64 g++-mingw-w64-x86-64 \
  g++-mingw-w64-i686 wine wine64 xvfb xauth clang-14 clang-format-14 libclang-rt-14-dev \
  libfuzzer-14-dev git lintian groff man-db dpkg-dev zip unzip file x11-utils || { echo "could not install the build tools"; exit 1; }

. "$root/scripts/counts.sh"

tests_passed=0 tests_failed=0 steps=0 failures=() failed_without_test=0 timings=()
# Runs one step. The step's programs write the counts of their test cases to the file that
# ZORVANE_COUNTS names (scripts/counts.sh): CTest's JUnit reports (under Wine a CTest test is a
# whole program, run once), the release checks, and whatever else reports there. The step fails
# when its command does, a command that cannot be started (a lost run bit) included.
step() {
  local name=$1
  shift
  echo "=== $name"
  steps=$((steps + 1))
  local started=$SECONDS
  ZORVANE_COUNTS=$(mktemp)
  export ZORVANE_COUNTS
  "$@"
  local rc=$?
  local pass fail
  read -r pass fail < <(sum_counts "$ZORVANE_COUNTS")
  rm -f "$ZORVANE_COUNTS"
  unset ZORVANE_COUNTS
  tests_passed=$((tests_passed + pass)) tests_failed=$((tests_failed + fail))
  if [ "$rc" -ne 0 ]; then
    failures+=("$name (exit $rc)")
    [ "$fail" -eq 0 ] && failed_without_test=$((failed_without_test + 1))
  fi
  timings+=("$(printf '%5d s  %s' $((SECONDS - started)) "$name")")
  return 0
}

# Every tracked C++ source as the tree's .clang-format lays it out, and no path or name through
# the lenient text conversion.
format() {
  git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format-14 --dry-run -Werror &&
    echo "format: $(git ls-files -- '*.cpp' '*.h' | wc -l) files as .clang-format lays them out" &&
    scripts/check-text-conversions.sh
}

native() {
  cmake --preset native >/dev/null &&
    cmake --build --preset native -j"$jobs" &&
    ctest_counted "$root/build/native/junit.xml" --preset native -j"$jobs"
}

export WINEDEBUG=-all
export WINEPREFIX="$root/build/win64/wineprefix"
# The tests labelled "window" drive the program's window with synthetic clicks and keys, which
# Wine now and then drops on a loaded machine: a window test that fails is run once more, and a
# real fault fails both times. Every other test runs once.
windows64() {
  cmake --preset win64 >/dev/null &&
    cmake --build --preset win64 -j"$jobs" &&
    { "$root/cmake/wine-run" wineboot -i >/dev/null 2>&1 || true; } &&
    xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
      . scripts/counts.sh
      ctest_counted "$1/junit.xml" --preset win64 -LE window -j"$2"
      others=$?
      ctest_counted "$1/junit-window.xml" --preset win64 -L window --repeat until-pass:2
      window=$?
      [ "$others" -eq 0 ] && [ "$window" -eq 0 ]' _ "$root/build/win64" "$jobs"
}

windows32() {
  cmake --preset win32 >/dev/null && cmake --build --preset win32 -j"$jobs"
}

step "format of the tracked sources" format
step "native build and tests" native
step "Windows x86_64 build and tests under Wine64" windows64
wineserver -k 2>/dev/null
step "Windows i686 build" windows32
step "sanitized native tests" scripts/sanitized-tests.sh
step "thread-sanitized planned run" scripts/thread-tests.sh
step "fuzz targets" fuzz/run.sh
step "release packages from a fresh clone" scripts/release-tests.sh

# A step that failed counts as a failure in the closing line even when no test case did (a
# build, the format), so that line never reads "0 failed" for a failed run.
echo
printf '%s\n' "${timings[@]}"
[ ${#failures[@]} -gt 0 ] && printf 'failed step: %s\n' "${failures[@]}"
echo "$tests_passed tests passed, $tests_failed failed; ${#failures[@]} of $steps steps failed"
echo "Summary: $tests_passed passed, $((tests_failed + failed_without_test)) failed"
[ "$tests_failed" -eq 0 ] && [ ${#failures[@]} -eq 0 ]
