# Sourced by the test scripts: the counts of test cases that one step of scripts/test.sh reports.
# The step's counts file is named by ZORVANE_COUNTS, one line per report, "passed N" or
# "failed N"; scripts/test.sh adds them up. Without ZORVANE_COUNTS nothing is written.

# count passed|failed N: adds N cases that passed or failed.
count() {
  [ -n "${ZORVANE_COUNTS:-}" ] && echo "$1 $2" >>"$ZORVANE_COUNTS"
  return 0
}

# count_junit REPORT: adds the cases of a CTest JUnit report (ctest --output-junit), from its
# testsuite's tests and failures; a skipped case counts as passed, as in CTest's own summary.
count_junit() {
  [ -f "$1" ] || return 0
  local tests failures
  tests=$(grep -m1 -oE '\btests="[0-9]+"' "$1" | grep -oE '[0-9]+')
  failures=$(grep -m1 -oE '\bfailures="[0-9]+"' "$1" | grep -oE '[0-9]+')
  count passed $((${tests:-0} - ${failures:-0}))
  count failed "${failures:-0}"
}

# sum_counts FILE: prints the passed and the failed cases of a counts file, "PASSED FAILED".
sum_counts() {
  awk '$1 == "passed" { p += $2 } $1 == "failed" { f += $2 } END { print p + 0, f + 0 }' "$1"
}

# ctest_counted REPORT ARGUMENTS...: runs ctest with the arguments and its JUnit report written to
# REPORT, counts the report's cases and returns ctest's status.
ctest_counted() {
  local report=$1
  shift
  rm -f "$report"
  ctest "$@" --output-junit "$report"
  local status=$?
  count_junit "$report"
  return "$status"
}
