#!/usr/bin/env bash
# The rename benchmark. Builds zorvane-cli (Release) and the benchmark's own programs, makes a
# folder of camera-like photos, then in one run and taking turns renames a fresh copy of it with
# zorvane-cli, jhead, exiv2 and the floor program, and times zorvane-cli tags against exiv2 -pa.
# Prints the medians, the ratios and whether the speed targets are met.
#
# usage: bench/run.sh [--photos N] [--rounds R] [--tag-rounds T]
#        bench/run.sh --scale
#   --photos N      photos in the folder (default 10000)
#   --rounds R      rounds of rename turns (default 5, at least 3)
#   --tag-rounds T  rounds of tags turns (default 3, at least 3)
#   --scale         instead: the rename of 1,000, 10,000 and 100,000 header-sized photos, its
#                   time per photo at each size and its peak memory at 100,000
# Environment: BENCH_DATA, the folder for the photos and copies (default build/bench-data).
# The results are also written to BENCH_DATA/results.txt (scale-results.txt for --scale).
set -euo pipefail
export LC_ALL=C

PHOTOS=10000
ROUNDS=5
TAG_ROUNDS=3
SCALE=0
while [ $# -gt 0 ]; do
  case $1 in
    -n | --photos) PHOTOS=${2:?}; shift 2 ;;
    -r | --rounds) ROUNDS=${2:?}; shift 2 ;;
    -t | --tag-rounds) TAG_ROUNDS=${2:?}; shift 2 ;;
    --scale) SCALE=1; shift ;;
    -h | --help) sed -n '2,16s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "unknown option $1 (try --help)" >&2; exit 2 ;;
  esac
done
if ! [[ $PHOTOS =~ ^[1-9][0-9]*$ ]] || ((PHOTOS > 99999)); then
  echo "--photos takes 1 to 99999" >&2; exit 2
fi
for rounds in "$ROUNDS" "$TAG_ROUNDS"; do
  if ! [[ $rounds =~ ^[0-9]+$ ]] || ((rounds < 3)); then
    echo "--rounds and --tag-rounds take 3 or more" >&2; exit 2
  fi
done

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
CLI_BUILD=$ROOT/build/bench
TOOLS_BUILD=$ROOT/build/bench-tools
DATA=${BENCH_DATA:-$ROOT/build/bench-data}
MASTER=$DATA/photos-$PHOTOS
EXPECTED=$DATA/photos-$PHOTOS.expected
WORK=$DATA/work
LOG=$DATA/log
DATE_NAME='^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}-[0-9]{2}-[0-9]{2}\.jpg$'
MEMORY_LIMIT_KIB=$((16 * 1024))
problems=0

say() { printf '%s\n' "$*"; }
fail() { printf 'bench: %s\n' "$*" >&2; exit 1; }

# --- tools ---------------------------------------------------------------------------------
"$ROOT/scripts/install-deps.sh" jhead exiv2 time || fail "could not install jhead, exiv2 and time"

mkdir -p "$DATA"
say "building zorvane-cli (Release) in $CLI_BUILD"
{
  cmake -S "$ROOT" -B "$CLI_BUILD" -DCMAKE_BUILD_TYPE=Release -DZORVANE_TESTS=OFF &&
    cmake --build "$CLI_BUILD" -j2 --target zorvane-cli
} >"$LOG" 2>&1 || { cat "$LOG" >&2; fail "zorvane-cli build failed"; }
say "building the benchmark programs in $TOOLS_BUILD"
{
  cmake -S "$ROOT/bench" -B "$TOOLS_BUILD" -DCMAKE_BUILD_TYPE=Release &&
    cmake --build "$TOOLS_BUILD" -j2
} >"$LOG" 2>&1 || { cat "$LOG" >&2; fail "benchmark programs build failed"; }
CLI=$(find "$CLI_BUILD" -name zorvane-cli -type f -perm -u+x | head -n 1)
FLOOR=$TOOLS_BUILD/floor
[ -n "$CLI" ] || fail "zorvane-cli not found in $CLI_BUILD"

# Each rename works on a fresh copy: a new folder of hard links to the photos. Nothing renames
# file contents, only folder entries, so a linked copy costs the tools exactly what a full copy
# does, while making and removing it takes a fraction of a second instead of many (this disk
# discards freed blocks at once). Every tool reads the same pages, all in the page cache.
fresh_copy() {
  rm -rf "$WORK"
  cp -al "$MASTER" "$WORK"
  sync
}

# Runs a command line in a folder, output discarded, the shell expanding its "*.jpg" there;
# sets SECONDS_TAKEN (wall time), CPU_TAKEN (user and system time of the command) and STATUS.
# Other work on the machine stretches wall times; CPU times show the tools' own cost.
timed() {
  local folder=$1 command=$2 start end
  start=$EPOCHREALTIME
  STATUS=0
  (cd "$folder" && eval "$command"; status=$?; times >&3; exit $status) \
    >/dev/null 2>"$LOG" 3>"$LOG.cpu" || STATUS=$?
  end=$EPOCHREALTIME
  SECONDS_TAKEN=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }')
  # The second line of "times" holds the children's user and system time, as 0m1.234s.
  CPU_TAKEN=$(awk 'function sec(t, p) { sub(/s$/, "", t); split(t, p, "m"); return p[1] * 60 + p[2] }
    NR == 2 { printf "%.3f", sec($1) + sec($2) }' "$LOG.cpu")
}

# jhead and exiv2 get the folder's photos from the shell's "*.jpg", as a user would run them.
rename_with() {
  case $1 in
    floor) timed "$WORK" '"$FLOOR" .' ;;
    zorvane) timed "$WORK" '"$CLI" rename --yes .' ;;
    planned) timed "$WORK" '"$CLI" rename --yes --same-second number .' ;;
    jhead) timed "$WORK" 'jhead -n"%Y-%m-%d %H-%M-%S" *.jpg' ;;
    exiv2) timed "$WORK" 'exiv2 -r "%Y-%m-%d %H-%M-%S" mv *.jpg' ;;
  esac
}

entries() { find "$1" -mindepth 1 -maxdepth 1 -printf '%f\n'; }

median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END {
  printf "%.3f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
verdict() { if awk "BEGIN { exit !($1) }"; then echo "met"; else echo "NOT met"; fi; }

machine() {
  local cpu fs
  cpu=$(awk -F': *' '/^model name/ { print $2; exit }' /proc/cpuinfo)
  fs=$(df -T "$DATA" | awk 'NR == 2 { print $2 }')
  say "Machine: ${cpu:-unknown CPU}, $(nproc) cores," \
    "$(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo)," \
    "Linux $(uname -r), $fs; load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)."
}

# Peak resident memory (KiB) of zorvane-cli rename --yes over the folder in WORK.
peak_memory() {
  (cd "$WORK" && /usr/bin/time -v "$CLI" rename --yes . >/dev/null 2>"$LOG.time") ||
    fail "zorvane-cli rename failed under /usr/bin/time"
  PEAK_KIB=$(awk -F': *' '/Maximum resident set size/ { print $2 }' "$LOG.time")
  PEAK_RENAMED=$(entries "$WORK" | grep -cE "$DATE_NAME" || true)
}

# --- scale ---------------------------------------------------------------------------------
# The rename of 1,000, 10,000 and 100,000 photos cut after their Exif segment (all a rename
# reads of a photo; 100,000 whole photos would take 8 GB of disk), the sizes taking turns.
# Folders of the smaller sizes are the first photos of the largest. All are removed at the end.
if ((SCALE)); then
  SIZES=(1000 10000 100000)
  SCALE_ROUNDS=5
  HEADERS=$DATA/headers-100000
  rm -rf "$WORK" "$HEADERS" "$DATA"/scale-*
  say "making 100000 header-sized photos in $HEADERS"
  "$TOOLS_BUILD/make-photos" --headers "$HEADERS" 100000 "$HEADERS.expected"
  mapfile -t ALL < <(entries "$HEADERS" | sort)
  for n in "${SIZES[@]}"; do
    mkdir "$DATA/scale-$n"
    (cd "$HEADERS" && printf '%s\0' "${ALL[@]:0:n}" | xargs -0 ln -t "$DATA/scale-$n")
  done
  sync
  declare -A STIMES SCHECK
  for ((round = 0; round < SCALE_ROUNDS; round++)); do
    say "scale round $((round + 1)) of $SCALE_ROUNDS"
    for ((k = 0; k < ${#SIZES[@]}; k++)); do
      n=${SIZES[(round + k) % ${#SIZES[@]}]}
      MASTER=$DATA/scale-$n
      fresh_copy
      timed "$WORK" '"$CLI" rename --yes .'
      STIMES[$n]+="$SECONDS_TAKEN "
      count=$(entries "$WORK" | grep -cE "$DATE_NAME" || true)
      if ((STATUS != 0 || count != n)) ||
        [ -n "$(entries "$WORK" | sort | comm -23 - "$HEADERS.expected")" ]; then
        problems=$((problems + 1))
        SCHECK[$n]="renamed $count of $n, exit $STATUS"
      fi
    done
  done
  say "peak memory of zorvane-cli rename at 100000 photos"
  MASTER=$DATA/scale-100000
  fresh_copy
  peak_memory
  scale_peak=$PEAK_KIB
  say "removing the scale folders"
  rm -rf "$WORK" "$HEADERS" "$HEADERS.expected" "$DATA"/scale-[0-9]*
  declare -A PER_PHOTO
  {
    machine
    say "Photos: camera-like JPEGs cut after the Exif segment (24 to 44 KiB); page cache warm."
    say ""
    say "Rename by folder size, median of $SCALE_ROUNDS rounds (wall time):"
    printf '%-10s %10s %14s  %s\n' "photos" "wall s" "us per photo" "wall s of each round"
    for n in "${SIZES[@]}"; do
      m=$(median <<<"${STIMES[$n]}")
      PER_PHOTO[$n]=$(awk -v m="$m" -v n="$n" 'BEGIN { printf "%.2f", m / n * 1e6 }')
      printf '%-10s %10s %14s  %s%s\n' "$n" "$m" "${PER_PHOTO[$n]}" "${STIMES[$n]}" \
        "${SCHECK[$n]:+  (${SCHECK[$n]})}"
    done
    growth=$(awk -v a="${PER_PHOTO[100000]}" -v b="${PER_PHOTO[1000]}" \
      'BEGIN { printf "%+.1f", (a / b - 1) * 100 }')
    say ""
    say "Targets:"
    say "  time per photo grows at most 15 % from 1,000 to 100,000:  $growth %   $(verdict "${PER_PHOTO[100000]} <= 1.15 * ${PER_PHOTO[1000]}")"
    say "  peak memory under 16 MiB at 100,000:                     $(awk -v k="$scale_peak" 'BEGIN { printf "%.1f", k / 1024 }') MiB   $(verdict "$scale_peak < $MEMORY_LIMIT_KIB")"
  } | tee "$DATA/scale-results.txt"
  ((problems == 0)) || fail "$problems scale run(s) did not do their work in full"
  exit 0
fi

# --- photos --------------------------------------------------------------------------------
# The photos of an earlier run with the same count and the same generator are used again:
# removing 10,000 files takes this disk over ten seconds. Folders of other counts go.
STAMP=$DATA/photos-$PHOTOS.md5
rm -rf "$WORK"
for old in "$DATA"/photos-*; do
  case $old in "$MASTER" | "$EXPECTED" | "$STAMP") ;; *) rm -rf "$old" ;; esac
done
if [ -f "$STAMP" ] && [ "$STAMP" -nt "$TOOLS_BUILD/make-photos" ] && [ -f "$EXPECTED" ] &&
  [ "$(cat "$MASTER"/*.jpg 2>/dev/null | md5sum)" = "$(cat "$STAMP")" ]; then
  say "using the $PHOTOS photos made before in $MASTER"
else
  say "making $PHOTOS photos in $MASTER"
  rm -rf "$MASTER" "$STAMP"
  "$TOOLS_BUILD/make-photos" "$MASTER" "$PHOTOS" "$EXPECTED"
  cat "$MASTER"/*.jpg | md5sum >"$STAMP"
fi
sync
master_sum=$(cat "$STAMP")

# --- renames -------------------------------------------------------------------------------
# The planned run of the console renamer, where this build has it: a usage error (exit 2) for
# its option on an empty folder means it has not.
mkdir -p "$DATA/empty"
PLANNED=1
"$CLI" rename --same-second number --dry-run "$DATA/empty" >/dev/null 2>&1 || (($? != 2)) ||
  PLANNED=0
rmdir "$DATA/empty"
TOOLS=(floor zorvane jhead exiv2)
((PLANNED)) && TOOLS=(floor zorvane planned jhead exiv2)
declare -A LABEL=(
  [floor]="floor (list, open, read 64 KiB, close, rename)"
  [zorvane]="zorvane-cli rename --yes"
  [planned]="zorvane-cli rename --yes --same-second number"
  [jhead]="jhead -n\"%Y-%m-%d %H-%M-%S\""
  [exiv2]="exiv2 -r \"%Y-%m-%d %H-%M-%S\" mv"
)
declare -A TIMES CPUS RENAMED CHECK
for ((round = 0; round < ROUNDS; round++)); do
  # Each round starts with the next tool, so that no tool always follows the same one.
  order=()
  for ((k = 0; k < ${#TOOLS[@]}; k++)); do order+=("${TOOLS[(round + k) % ${#TOOLS[@]}]}"); done
  say "rename round $((round + 1)) of $ROUNDS: ${order[*]}"
  for tool in "${order[@]}"; do
    fresh_copy
    rename_with "$tool"
    TIMES[$tool]+="$SECONDS_TAKEN "
    CPUS[$tool]+="$CPU_TAKEN "
    count=$(entries "$WORK" | grep -cE "$DATE_NAME" || true)
    check=ok
    if ((STATUS != 0)); then
      check="exit $STATUS"
    elif ((count != PHOTOS)) || (($(entries "$WORK" | wc -l) != PHOTOS)); then
      check="renamed $count of $PHOTOS"
    elif [ "$tool" != floor ] && ! entries "$WORK" | sort | cmp -s - "$EXPECTED"; then
      check="names differ from the dates"
    fi
    if [ "$check" != ok ]; then
      problems=$((problems + 1))
      say "  $tool: $check"
      sed -n '1,5p' "$LOG"
    fi
    # The count reported is the lowest of the rounds; the check the first problem seen.
    if [ -z "${RENAMED[$tool]:-}" ] || ((count < RENAMED[$tool])); then RENAMED[$tool]=$count; fi
    [ "${CHECK[$tool]:-ok}" != ok ] || CHECK[$tool]=$check
  done
done
rm -rf "$WORK"

# --- tags ----------------------------------------------------------------------------------
TAG_TOOLS=(zorvane exiv2)
declare -A TAG_LABEL=([zorvane]="zorvane-cli tags *.jpg" [exiv2]="exiv2 -pa *.jpg")
declare -A TAG_TIMES TAG_CPUS TAG_CHECK
for ((round = 0; round < TAG_ROUNDS; round++)); do
  say "tags round $((round + 1)) of $TAG_ROUNDS"
  for ((k = 0; k < ${#TAG_TOOLS[@]}; k++)); do
    tool=${TAG_TOOLS[(round + k) % ${#TAG_TOOLS[@]}]}
    case $tool in
      zorvane) timed "$MASTER" '"$CLI" tags *.jpg' ;;
      exiv2) timed "$MASTER" 'exiv2 -pa *.jpg' ;;
    esac
    TAG_TIMES[$tool]+="$SECONDS_TAKEN "
    TAG_CPUS[$tool]+="$CPU_TAKEN "
    if ((STATUS != 0)) && [ -z "${TAG_CHECK[$tool]:-}" ]; then
      TAG_CHECK[$tool]="exit $STATUS"
      problems=$((problems + 1))
    fi
  done
done

# --- memory --------------------------------------------------------------------------------
# Peak resident memory of a rename of the whole folder and of a tenth of it: the difference is
# what grows with the number of files.
say "peak memory of zorvane-cli rename"
fresh_copy
peak_memory
peak_kib=$PEAK_KIB memory_renamed=$PEAK_RENAMED
tenth=$(((PHOTOS + 9) / 10))
rm -rf "$WORK"
mkdir "$WORK"
for ((i = 1; i <= tenth; i++)); do printf -v name 'DSC%05d.jpg' "$i"; ln "$MASTER/$name" "$WORK/"; done
peak_memory
tenth_kib=$PEAK_KIB
rm -rf "$WORK"

[ "$(cat "$MASTER"/*.jpg | md5sum)" = "$master_sum" ] || {
  problems=$((problems + 1)); say "the photos changed during the run"; }

# --- report --------------------------------------------------------------------------------
declare -A MEDIAN CPU TAG_MEDIAN TAG_CPU
for tool in "${TOOLS[@]}"; do
  MEDIAN[$tool]=$(median <<<"${TIMES[$tool]}")
  CPU[$tool]=$(median <<<"${CPUS[$tool]}")
done
for tool in "${TAG_TOOLS[@]}"; do
  TAG_MEDIAN[$tool]=$(median <<<"${TAG_TIMES[$tool]}")
  TAG_CPU[$tool]=$(median <<<"${TAG_CPUS[$tool]}")
done

report() {
  local tool z=${MEDIAN[zorvane]}
  say "Run of $(date -u '+%Y-%m-%d %H:%M UTC')."
  machine
  say "Photos: $PHOTOS camera-like JPEGs, $(du -sh "$MASTER" | cut -f1) in all; page cache warm."
  say "Tools: $(jhead -V 2>&1 | head -n 1); $(exiv2 --version 2>&1 | head -n 1)."
  say ""
  say "Rename, median of $ROUNDS rounds (wall time; CPU = user + system time):"
  printf '%-48s %8s %8s %8s %8s %9s  %s\n' "tool" "wall s" "x floor" "CPU s" "x floor" \
    "renamed" "wall s of each round"
  for tool in "${TOOLS[@]}"; do
    printf '%-48s %8s %8s %8s %8s %9s  %s%s\n' "${LABEL[$tool]}" "${MEDIAN[$tool]}" \
      "$(ratio "${MEDIAN[$tool]}" "${MEDIAN[floor]}")" "${CPU[$tool]}" \
      "$(ratio "${CPU[$tool]}" "${CPU[floor]}")" "${RENAMED[$tool]}" "${TIMES[$tool]}" \
      "$([ "${CHECK[$tool]}" = ok ] || printf '  (%s)' "${CHECK[$tool]}")"
  done
  say ""
  say "Tags over the same folder, median of $TAG_ROUNDS rounds:"
  printf '%-48s %8s %8s %8s %8s  %s\n' "tool" "wall s" "x zorv." "CPU s" "x zorv." \
    "wall s of each round"
  for tool in "${TAG_TOOLS[@]}"; do
    printf '%-48s %8s %8s %8s %8s  %s%s\n' "${TAG_LABEL[$tool]}" "${TAG_MEDIAN[$tool]}" \
      "$(ratio "${TAG_MEDIAN[$tool]}" "${TAG_MEDIAN[zorvane]}")" "${TAG_CPU[$tool]}" \
      "$(ratio "${TAG_CPU[$tool]}" "${TAG_CPU[zorvane]}")" "${TAG_TIMES[$tool]}" \
      "${TAG_CHECK[$tool]:+  (${TAG_CHECK[$tool]})}"
  done
  say ""
  say "Peak memory of zorvane-cli rename: $peak_kib KiB for $PHOTOS photos ($memory_renamed" \
    "renamed), $tenth_kib KiB for $tenth."
  say ""
  say "Targets (wall-time medians of this run):"
  say "  rename at most 1.15 x the floor:          $(ratio "$z" "${MEDIAN[floor]}") x   $(verdict "$z <= 1.15 * ${MEDIAN[floor]}")"
  say "  rename at least 2.2 x faster than jhead:  $(ratio "${MEDIAN[jhead]}" "$z") x   $(verdict "${MEDIAN[jhead]} >= 2.2 * $z")"
  if ((PLANNED)); then
    say "  planned run within 1.2 x the plain run:   $(ratio "${MEDIAN[planned]}" "$z") x   $(verdict "${MEDIAN[planned]} <= 1.2 * $z")"
  else
    say "  planned run within 1.2 x the plain run:   planned run: not available in this build"
  fi
  say "  tags at least 10 x faster than exiv2:     $(ratio "${TAG_MEDIAN[exiv2]}" "${TAG_MEDIAN[zorvane]}") x   $(verdict "${TAG_MEDIAN[exiv2]} >= 10 * ${TAG_MEDIAN[zorvane]}")"
  say "  peak memory under 16 MiB, $PHOTOS photos: $(awk -v k="$peak_kib" 'BEGIN { printf "%.1f", k / 1024 }') MiB   $(verdict "$peak_kib < $MEMORY_LIMIT_KIB")" \
    "(at 100,000: bench/run.sh --scale)"
}
say ""
report | tee "$DATA/results.txt"
if ((problems > 0)); then
  say ""
  fail "$problems run(s) did not do their work in full (see above)"
fi
