#!/usr/bin/env bash
# Builds the planned run's tests, which hold those of the read stage's pool of threads, with
# ThreadSanitizer (clang++-14, every report fatal, warnings as errors) in a build folder of its
# own and runs them, counting their cases (scripts/counts.sh). Fails when a test fails or when
# ThreadSanitizer wrote any report.
#   ZORVANE_TSAN_BUILD  build folder (default build/tsan)
#   ZORVANE_JOBS        parallel build jobs (default 2)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZORVANE_TSAN_BUILD:-$root/build/tsan}
jobs=${ZORVANE_JOBS:-2}
cxx=$(command -v clang++-14) || { echo "thread tests need clang++-14"; exit 1; }
flags="-fsanitize=thread -O1 -g -fno-omit-frame-pointer"

mkdir -p "$build"
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE= \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" \
  -DZORVANE_WERROR=ON >"$build/configure.log" 2>&1 &&
  cmake --build "$build" -j"$jobs" --target planned_tests >"$build/build.log" 2>&1 || {
  echo "thread-sanitized build failed:"
  grep -E "error|Error" "$build/configure.log" "$build/build.log" | head -30
  exit 1
}
tests=$(find "$build" -name planned_tests -type f -perm -u+x | head -n 1)

reports="$build/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:log_path=$reports/tsan"
# ThreadSanitizer of clang 14 cannot map its shadow memory under the address randomisation of
# newer kernels; the tests run with it turned off for their process alone.
run=("$tests")
if command -v setarch >/dev/null && setarch "$(uname -m)" -R true 2>/dev/null; then
  run=(setarch "$(uname -m)" -R "$tests")
fi
. "$root/scripts/counts.sh"
rm -f "$build/tests.xml"
"${run[@]}" --gtest_brief=1 --gtest_output="xml:$build/tests.xml"
rc=$?
count_junit "$build/tests.xml"

if compgen -G "$reports/*" >/dev/null; then
  echo "thread sanitizer reports:"
  for report in "$reports"/*; do
    echo "--- $report"
    head -60 "$report"
  done
  exit 1
fi
[ "$rc" -eq 0 ] && echo "thread-sanitized tests: no report"
exit "$rc"
