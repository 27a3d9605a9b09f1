#!/usr/bin/env bash
# Builds the whole native test suite with AddressSanitizer and UndefinedBehaviorSanitizer (every
# report fatal, warnings as errors) in build/asan and runs it with ctest, whose cases it counts
# (scripts/counts.sh). Fails when a test fails or when any process, test programs and the
# programs they start alike, wrote a sanitizer report.
#   ZORVANE_ASAN_BUILD  build folder (default build/asan)
#   ZORVANE_JOBS        parallel build and test jobs (default 2)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZORVANE_ASAN_BUILD:-$root/build/asan}
jobs=${ZORVANE_JOBS:-2}
cxx=$(command -v clang++-14 || command -v g++)

# The "sanitize" preset (cmake/Sanitize.cmake holds the flags), in the folder asked for.
cd "$root" && cmake --preset sanitize -B "$build" -DCMAKE_CXX_COMPILER="$cxx" >/dev/null &&
  cmake --build "$build" -j"$jobs" >"$build/build.log" 2>&1 || {
  echo "sanitized build failed:"
  grep -E "error|Error" "$build/build.log" | head -30
  exit 1
}

# Reports go to files, so that one from a child process (the console tool that a test starts)
# counts even when the test only looks at the child's exit status.
reports="$build/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:log_path=$reports/asan"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan"
export LSAN_OPTIONS="log_path=$reports/lsan"

. "$root/scripts/counts.sh"
ctest_counted "$build/junit.xml" --test-dir "$build" --output-on-failure -j"$jobs"
rc=$?

# A child that the crash test kills while its leak check runs leaves a report holding nothing
# but the leak checker's note that the threads it stopped are gone: no finding about the code.
for report in "$reports"/*; do
  [ -e "$report" ] || continue
  grep -qv -E '^==[0-9]+==Unable to get registers from thread [0-9]+\.$' "$report" || rm -f "$report"
done

if compgen -G "$reports/*" >/dev/null; then
  echo "sanitizer reports:"
  for report in "$reports"/*; do
    echo "--- $report"
    head -40 "$report"
  done
  exit 1
fi
[ "$rc" -eq 0 ] && echo "sanitized tests: no sanitizer report"
exit "$rc"
